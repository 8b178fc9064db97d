/*
 * Passes links from the system to the application's handlers and to the page. Links that arrive
 * during the run go from the callback set in initialize to deliver, which parses them and calls
 * the handlers added through on_open_url. Start-up links are fetched on request instead, as text
 * by the page's get_current command or parsed by the C++ get_current. mutex_ guards handlers_, so
 * a handler can be added while links arrive.
 */
#include "deep_link.hpp"

#include <casement/app.hpp>
#include <casement/command_table.hpp>

#include <array>
#include <mutex>

namespace casement::deep_link {

namespace {

// Every link parsed, or nothing when one of them cannot be read.
std::optional<std::vector<url::Url>> parse_links(const std::vector<std::string>& texts) {
  std::vector<url::Url> links;
  for (const auto& text : texts) {
    // No base is given, so a relative reference does not parse and fails the whole list.
    auto parsed = url::Url::try_parse(text);
    if (!parsed) return std::nullopt;
    links.push_back(std::move(*parsed));
  }
  return links;
}

using Command = void (*)(AppHandle&, CommandCall&);

// The start-up links as text, or null.
void get_current_command(AppHandle& app, CommandCall& call) {
  // The texts go out unparsed, so a link that makes the C++ get_current return an error still
  // reaches the page here.
  auto links = app.startup_links();
  if (links.empty()) {
    call.responder.resolve(nullptr);
  } else {
    call.responder.resolve(links);
  }
}

// Registering schemes at run time is the desktop entry's business here: those
// commands are named (a capability may grant them) but not provided.
constexpr std::array<NamedCommand<Command>, 4> commands = {{
    {"get_current", get_current_command},
    {"register", nullptr},
    {"unregister", nullptr},
    {"is_registered", nullptr},
}};

class DeepLinkPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "deep-link"; }
  std::vector<std::string_view> commands() const override { return command_names(deep_link::commands); }
  std::vector<PermissionSet> permission_sets() const override { return {{"default", {"get_current"}}}; }

  void initialize(AppHandle& app) override {
    // The callback keeps a bare pointer to this plug-in until on_exit replaces it with null.
    app.on_links([this](std::vector<std::string> links) { deliver(links); });
  }

  bool handle(AppHandle& app, CommandCall& call) override { return dispatch(deep_link::commands, app, call); }

  void on_exit(AppHandle& app) override {
    app.on_links(nullptr);
    std::lock_guard lock(mutex_);
    handlers_.clear();  // they may hold the application
  }

  void add_handler(OpenUrlHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
  }

 private:
  void deliver(const std::vector<std::string>& texts) {
    auto links = parse_links(texts);
    if (!links) return;
    std::vector<OpenUrlHandler> handlers;
    {
      // Copying lets the handlers run with mutex_ free: one that calls on_open_url would otherwise
      // lock the same non-recursive mutex again. A handler added that way first sees the next
      // hand-over.
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (auto& handler : handlers) handler(*links);
  }

  std::mutex mutex_;
  std::vector<OpenUrlHandler> handlers_;
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<DeepLinkPlugin>(); }

void on_open_url(const AppHandle& app, OpenUrlHandler handler) {
  if (auto plugin = app.plugin<DeepLinkPlugin>()) plugin->add_handler(std::move(handler));
}

std::vector<std::string> desktop_schemes(const AppHandle& app) {
  std::vector<std::string> schemes;
  const auto& sections = app.context().config.plugins;
  auto section = sections.find("deep-link");
  if (section == sections.end()) return schemes;
  const nlohmann::json* listed = &section->second;
  for (const char* key : {"desktop", "schemes"}) {
    // Checked before each step down, since operator[] on a const json object is undefined for a
    // missing key. A missing level gives an empty list, not an error.
    if (!listed->is_object() || !listed->contains(key)) return schemes;
    listed = &(*listed)[key];
  }
  if (!listed->is_array()) return schemes;
  for (const auto& scheme : *listed) {
    if (!scheme.is_string()) continue;
    std::string lower = scheme.get<std::string>();
    // Changes ASCII letters only, whatever the locale: "MyApp" becomes "myapp", as 'M' - 'A' + 'a'
    // is 'm'.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    schemes.push_back(std::move(lower));
  }
  return schemes;
}

Result<std::optional<std::vector<url::Url>>> get_current(const AppHandle& app) {
  auto texts = app.startup_links();
  // No links is a success that holds nothing, distinct from the error for an unreadable link.
  if (texts.empty()) return std::optional<std::vector<url::Url>>{};
  auto links = parse_links(texts);
  if (!links) return Error{"a start-up link is not a URL"};
  return std::optional<std::vector<url::Url>>{std::move(*links)};
}

}  // namespace casement::deep_link
