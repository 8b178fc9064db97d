/*
 * Turns the parsed JSON of a manifest or a capability file into typed values. Both entry points
 * create one Problem, read through Fields that share it, and look at it once at the end, so the
 * values in between may be fallbacks and are only handed out when no problem was recorded. The
 * order of the reads decides which of several mistakes is reported. Each object is closed with
 * refuse_unknown_keys after its last read, so a new key has to be read before that call.
 */
#include "manifest_reader.hpp"

#include "json_fields.hpp"
#include "value_checks.hpp"

namespace casement::context_reading {
namespace checks = casement::context_checks;
using nlohmann::json;

namespace {

// Puts what a value is not in front of the reason a check gives:
// `is not a URL pattern: it has no host`.
TextCheck described(std::string what, Result<void> (*check)(std::string_view)) {
  // `what` is moved into the closure because the returned check outlives this call. Fields puts
  // the quoted value in front, which gives: "a b" is not a capability identifier, followed by the
  // reason.
  return [what = std::move(what), check](std::string_view text) -> Result<void> {
    Result<void> result = check(text);
    if (result) return {};
    return make_error("is not " + what + ": " + result.error().message);
  };
}

Result<void> check_version(std::string_view text) {
  if (!SemVer::parse(text)) return make_error("is not a semantic version");
  return {};
}

Result<void> check_not_empty(std::string_view text) {
  if (text.empty()) return make_error("is empty");
  return {};
}

SemVer read_version(Fields& fields, std::string_view key) {
  std::string text = fields.text(key, check_version);
  // The text is parsed a second time because the check only says whether it is valid. For refused
  // text the default SemVer stands in, and the problem already recorded keeps it from being
  // returned.
  return SemVer::parse(text).value_or(SemVer{});
}

std::vector<WindowConfig> read_windows(Fields& app) {
  std::vector<WindowConfig> windows;
  // The reference is not const because every read adds to the window's set of known keys.
  for (Fields& window : app.objects("windows")) {
    WindowConfig config;
    config.label = window.text("label", check_not_empty);
    config.url = window.optional_text("url", "index.html");
    config.title = window.optional_text("title", "");
    window.refuse_unknown_keys();
    windows.push_back(std::move(config));
  }
  return windows;
}

std::map<std::string, json> read_plugins(Fields& top) {
  std::map<std::string, json> plugins;
  // Read as raw JSON, since the contents of a section are not examined here: only its name and
  // that it is an object. Each section is copied, so the result doesn't depend on the document.
  const json* sections = top.raw("plugins");
  if (!sections) return plugins;
  if (!sections->is_object()) {
    top.fail("plugins", "expected an object of plug-in sections");
    return plugins;
  }
  for (const auto& [name, section] : sections->items()) {
    if (!checks::check_name(name)) {
      top.fail("plugins", json_quoted(name) + " is not a plug-in name");
      break;
    }
    if (!section.is_object()) {
      top.fail("plugins." + name, "expected an object");
      break;
    }
    plugins.emplace(name, section);
  }
  return plugins;
}

// `security` is taken by value, but the copy still refers to the caller's Problem, so failures
// found here reach read_manifest.
void read_security(Fields security, Config& config) {
  config.csp = security.text_or_null("csp");
  config.dev_csp = security.text_or_null("dev_csp");
  config.capability_refs = security.texts("capabilities", described("a capability identifier", checks::check_name));
  config.headers = security.text_map("headers");
  (void)security.optional_text("pattern", "direct", [](std::string_view text) -> Result<void> {
    if (text != "direct") return make_error("is not a supported pattern (only \"direct\" is)");
    return {};
  });
  // Local pages come from the compiled-in assets only, never from files.
  if (security.flag("local_file_protocol", false)) security.fail("local_file_protocol", "is not supported (only false is)");
  security.refuse_unknown_keys();
}

}  // namespace

Result<ManifestValues> read_manifest(const json& manifest) {
  Problem problem;
  ManifestValues values;
  Config& config = values.config;
  Fields top(manifest, "", problem);

  config.product_name = top.text("product_name", check_not_empty);
  config.version = read_version(top, "version");
  config.identifier = top.text("identifier", described("a reverse-DNS identifier", checks::check_identifier));

  // `build` and `package` are required. `app`, `bundle` and `embed` may be left out and then read
  // as empty objects, which gives no windows and no icons.
  Fields build = top.object("build", true);
  // A development server's address is no key of this framework: its windows load the compiled-in
  // pages or their remote URLs, and an unused setting would only seem to work.
  config.frontend_dist = build.text("frontend_dist", check_not_empty);
  build.refuse_unknown_keys();

  Fields app = top.object("app");
  config.windows = read_windows(app);
  config.with_global_page_api = app.flag("with_global_page_api", false);
  read_security(app.object("security"), config);
  app.refuse_unknown_keys();

  Fields bundle = top.object("bundle");
  config.bundle_icons = bundle.texts("icons", check_not_empty);
  bundle.refuse_unknown_keys();

  Fields embed = top.object("embed");
  // An absent key gives "", meaning no embedded tray icon is named. An explicit "" is refused,
  // because the check runs only on a value that is present.
  config.embedded_tray_icon = embed.optional_text("tray_icon", "", check_not_empty);
  embed.refuse_unknown_keys();

  config.plugins = read_plugins(top);

  Fields package = top.object("package", true);
  values.package_info.name = package.text("name", check_not_empty);
  values.package_info.version = read_version(package, "version");
  values.package_info.authors = package.optional_text("authors", "");
  values.package_info.description = package.optional_text("description", "");
  values.package_info.package_name = package.text("package_name", check_not_empty);
  package.refuse_unknown_keys();

  // Comes last, when all sections have been asked for; any earlier, a valid section such as
  // "package" would count as unknown.
  top.refuse_unknown_keys();
  if (problem.any()) return problem.error();
  return values;
}

Result<Capability> read_capability(const json& document) {
  Problem problem;
  Capability capability;
  Fields top(document, "", problem);
  capability.identifier = top.text("identifier", described("a capability identifier", checks::check_name));
  capability.windows = top.texts("windows", described("a label pattern", checks::check_label_glob));
  capability.webviews = top.texts("webviews", described("a label pattern", checks::check_label_glob));
  // A capability applies to local pages unless the file says otherwise, while remote URLs have to
  // be listed.
  capability.local = top.flag("local", true);
  capability.remote_urls = top.texts("remote_urls", described("a URL pattern", checks::check_url_pattern));
  capability.permissions = top.texts("permissions", described("a permission identifier", checks::check_permission));
  // An empty list means something only while no problem is recorded, because reads after a problem
  // also give empty lists. One of `windows` and `webviews` is enough.
  if (top.ok() && capability.windows.empty() && capability.webviews.empty()) {
    top.fail("windows", "names no window and no web view");
  }
  if (top.ok() && capability.permissions.empty()) top.fail("permissions", "grants nothing");
  top.refuse_unknown_keys();
  if (problem.any()) return problem.error();
  return capability;
}

}  // namespace casement::context_reading
