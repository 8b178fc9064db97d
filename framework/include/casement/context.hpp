#pragma once
// The application context: the immutable record that the build generates from
// the manifest, the capability files and the front-end folder. It is rebuilt
// once at start-up and handed to the application; nothing changes it later.

#include <casement/access.hpp>
#include <casement/assets.hpp>
#include <casement/result.hpp>
#include <casement/semver.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// A window declared in the manifest (applications may also declare none and
// create their windows in code).
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;      // label globs
  std::vector<std::string> webviews;     // label globs
  bool local = true;                     // admits the local origin's pages
  std::vector<std::string> remote_urls;  // URL patterns, constructor-string form
  std::vector<std::string> permissions;  // permission identifiers, e.g. "core:default"
};

struct Config {
  std::string product_name;
  SemVer version;
  std::string identifier;  // reverse-DNS; names the per-user data folder
  std::string frontend_dist;
  std::vector<WindowConfig> windows;
  bool with_global_page_api = false;
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::vector<std::string> capability_refs;
  std::map<std::string, std::string> headers;  // extra response headers of the local origin
  // The security "pattern" (only "direct") and "local_file_protocol" (only
  // false) are checked when read; they set nothing.
  std::vector<std::string> bundle_icons;
  std::string embedded_tray_icon;  // PNG compiled in as the tray icon image; empty for none
  std::map<std::string, nlohmann::json> plugins;  // plug-in name -> its manifest section
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Raw RGBA pixels, rows top to bottom, 4 bytes a pixel.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

struct Context {
  Config config;
  PackageInfo package_info;
  AssetTable assets;
  RgbaImage default_window_icon;
  std::span<const std::uint8_t> tray_icon_png;
  std::vector<Capability> capabilities;
  // The capabilities resolved into the gate's tables: the framework's own
  // permissions here; the application adds those of its plug-ins when it runs.
  AccessTables access;
};

// Building a context. The generated code holds the manifest and capability
// texts (JSON, already checked by the build) and the embedded files, and
// rebuilds the context from them at start; the build-time generator runs the
// same function, so a value is accepted or refused with the same words in
// both places. Errors read "<name>: <key>: <problem>", for example
// `manifest/manifest.json: version: "1.0" is not a semantic version`.

struct NamedText {
  std::string_view name;  // file name used in error messages
  std::string_view text;
};

struct EmbeddedFiles {
  std::vector<Asset> assets;
  RgbaImage default_window_icon;
  std::span<const std::uint8_t> tray_icon_png;
};

// The capabilities in the context are the ones the manifest refers to, in
// its order (all of them, in the given order, when it refers to none).
Result<Context> build_context(NamedText manifest, std::span<const NamedText> capabilities,
                              EmbeddedFiles files);

}  // namespace casement
