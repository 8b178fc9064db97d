/*
 * Builds the Context of an application from its manifest text, its capability files and its
 * embedded files. The manifest is read first, because its list of references decides which
 * capabilities are selected; the icon is checked next, and access is resolved last from the
 * selected capabilities. The first failure ends the build and is returned. Problems inside a file
 * carry that file's name in front of the key path.
 */
#include <casement/context.hpp>

#include "manifest_reader.hpp"
#include "resolve_access.hpp"

#include <algorithm>

namespace casement {
namespace {

using nlohmann::json;

Error in_file(std::string_view name, const Error& error) {
  return make_error(std::string(name) + ": " + error.message);
}

Result<json> parse_json(NamedText file) {
  // With exceptions off, malformed text gives a discarded value instead of a throw, which the next
  // line turns into an error.
  json document = json::parse(file.text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return make_error(std::string(file.name) + ": not valid JSON");
  return document;
}

Result<Capability> read_capability_file(NamedText file) {
  auto document = parse_json(file);
  if (!document) return document.error();
  auto capability = context_reading::read_capability(document.value());
  if (!capability) return in_file(file.name, capability.error());
  // The permissions are checked for each file on its own, so that a failure can be reported with
  // the name of the file it came from.
  auto known = context_reading::check_permissions(capability.value(), core_permissions(), context_reading::Plugins::later);
  if (!known) return in_file(file.name, known.error());
  return capability;
}

// The capabilities that the manifest refers to, in its order; all of them
// when it refers to none.
Result<std::vector<Capability>> select_capabilities(NamedText manifest, const Config& config,
                                                    std::span<const NamedText> files) {
  std::vector<Capability> all;
  // Each file is read and checked, even one the manifest doesn't refer to, so a mistake in an
  // unused capability file also fails the build.
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto capability = read_capability_file(files[i]);
    if (!capability) return capability.error();
    for (std::size_t j = 0; j < all.size(); ++j) {
      if (all[j].identifier == capability.value().identifier) {
        // all[j] came from files[j], since each file before this one added exactly one entry. That
        // is how the message can name the earlier file.
        return make_error(std::string(files[i].name) + ": identifier: \"" + all[j].identifier +
                          "\" is already the identifier of " + std::string(files[j].name));
      }
    }
    all.push_back(std::move(capability).value());
  }
  if (config.capability_refs.empty()) return all;

  std::vector<Capability> selected;
  for (std::size_t i = 0; i < config.capability_refs.size(); ++i) {
    const std::string& ref = config.capability_refs[i];
    // A reference must match an identifier exactly. The capability is copied, so `all` stays
    // intact for the references that follow.
    auto found = std::find_if(all.begin(), all.end(), [&](const Capability& c) { return c.identifier == ref; });
    if (found == all.end()) {
      return make_error(std::string(manifest.name) + ": app.security.capabilities[" + std::to_string(i) +
                        "]: no capability has the identifier \"" + ref + "\"");
    }
    selected.push_back(*found);
  }
  return selected;
}

Result<void> check_icon(const RgbaImage& icon) {
  // Starting from a 64-bit value keeps the product from being computed in a narrower type. Each
  // pixel takes four bytes: 32 x 32 needs 4096. An icon of size 0 x 0 passes when it has no bytes.
  std::uint64_t needed = std::uint64_t{icon.width} * icon.height * 4;
  if (icon.rgba.size() != needed) {
    return make_error("default window icon: " + std::to_string(icon.width) + " x " + std::to_string(icon.height) +
                      " pixels need " + std::to_string(needed) + " bytes, not " + std::to_string(icon.rgba.size()));
  }
  return {};
}

}  // namespace

Result<Context> build_context(NamedText manifest, std::span<const NamedText> capabilities, EmbeddedFiles files) {
  auto document = parse_json(manifest);
  if (!document) return document.error();
  auto values = context_reading::read_manifest(document.value());
  if (!values) return in_file(manifest.name, values.error());

  // This reads the config in `values`, so it has to come before the config is moved into the
  // context below.
  auto selected = select_capabilities(manifest, values.value().config, capabilities);
  if (!selected) return selected.error();
  if (auto icon = check_icon(files.default_window_icon); !icon) return icon.error();

  Context context;
  context.config = std::move(values.value().config);
  context.package_info = std::move(values.value().package_info);
  context.assets = AssetTable(std::move(files.assets));
  context.default_window_icon = files.default_window_icon;
  context.tray_icon_png = files.tray_icon_png;
  context.capabilities = std::move(selected).value();
  // Works on the capabilities already stored in the context, so only the selected ones count
  // towards access. An error here has no file name in front, as it can concern several files
  // together.
  auto access = context_reading::resolve_access(context.capabilities, core_permissions(), context_reading::Plugins::later);
  if (!access) return access.error();
  context.access = std::move(access).value();
  return context;
}

}  // namespace casement
