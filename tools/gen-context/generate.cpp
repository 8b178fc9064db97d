/*
 * Gathers what the generated code will hold into one ContextSources, which emit_header and
 * emit_source turn into text at the end. generate() loads the manifest and capability texts first
 * and has casement::build_context check them, because the icon, tray icon and front-end paths are
 * taken from the config that this call returns. The first error ends the run. Output is written
 * only after the checks and the compression have succeeded, so a bad input leaves earlier output
 * files as they were.
 */
#include "generate.hpp"

#include "compress.hpp"
#include "defines.hpp"
#include "emit.hpp"
#include "files.hpp"
#include "images.hpp"

#include <casement/context.hpp>

#include <filesystem>

namespace gen_context {
namespace {

namespace fs = std::filesystem;
using casement::Error;
using casement::make_error;
using casement::Result;
using nlohmann::json;

// Reads a JSON file, puts in the build-time values, and gives back the text
// that the generated code will hold.
Result<TextFile> read_json_file(const fs::path& file, std::string name, const Options& options) {
  auto bytes = read_bytes(file);
  if (!bytes) return make_error(name + ": " + bytes.error().message);
  json document;
  try {
    document = json::parse(bytes.value().begin(), bytes.value().end());
  } catch (const json::parse_error& error) {
    return make_error(name + ": not valid JSON: " + error.what());
  }
  // Values are put into the parsed document, not into the raw text, so dump() below escapes quotes
  // or backslashes that a define contains. Parsing and dumping also normalise the layout: the text
  // that goes on is not byte for byte the file's.
  if (auto substituted = substitute_defines(document, options.defines); !substituted) {
    return make_error(name + ": " + substituted.error().message);
  }
  // ASCII only: every other character is written as a \u escape.
  return TextFile{std::move(name), document.dump(2, ' ', true) + "\n"};
}

// Holds the place an error belongs to, so helpers need to supply only the problem. With name
// "app/manifest.json" and key "bundle.icons[0]", the message reads "app/manifest.json:
// bundle.icons[0]: " followed by the problem.
struct FileProblem {
  std::string name;  // of the manifest file
  std::string key;
  Error error(const std::string& problem) const { return make_error(name + ": " + key + ": " + problem); }
};

// Keeps both forms of one file because the callers need different halves: the window icon takes
// the decoded pixels, the tray icon the original bytes.
struct Png {
  std::vector<std::uint8_t> bytes;
  casement::Image image;
};

// Checks run from the plainest cause to the most specific one: missing, unreadable, not a PNG,
// then not decodable. The signature test comes before decoding so that a renamed JPEG gets a clear
// message instead of a decoder error.
Result<Png> read_png(const fs::path& manifest_dir, const std::string& relative, const FileProblem& where) {
  fs::path file = manifest_dir / relative;
  std::error_code error;
  // With an error_code this call returns false instead of throwing, so a path that cannot be
  // examined is also reported as not found.
  if (!fs::is_regular_file(file, error)) return where.error("file \"" + relative + "\" not found");
  auto bytes = read_bytes(file);
  if (!bytes) return where.error(bytes.error().message);
  if (!has_png_signature(bytes.value())) return where.error("\"" + relative + "\" is not a PNG file");
  auto decoded = casement::decode_png(bytes.value());
  if (!decoded) return where.error("\"" + relative + "\" cannot be decoded: " + decoded.error().message);
  return Png{std::move(bytes).value(), std::move(decoded).value()};
}

// Every icon must be there; the first one, the default window icon, is
// compiled in as raw pixels and so must be a PNG.
Result<void> check_icons(const fs::path& manifest_dir, const std::string& manifest_name,
                         const std::vector<std::string>& icons, ContextSources& sources) {
  // An empty list passes and leaves default_window_icon as ContextSources set it up. Icons after
  // the first are tested for existence alone; their contents are not read, so they may have other
  // formats.
  for (std::size_t i = 0; i < icons.size(); ++i) {
    FileProblem where{manifest_name, "bundle.icons[" + std::to_string(i) + "]"};
    if (i == 0) {
      auto png = read_png(manifest_dir, icons[i], where);
      if (!png) return png.error();
      sources.default_window_icon = std::move(png.value().image);
      continue;
    }
    std::error_code error;
    if (!fs::is_regular_file(manifest_dir / icons[i], error)) {
      return where.error("file \"" + icons[i] + "\" not found");
    }
  }
  return {};
}

// Loads and compresses the files one after another, so the whole compressed front end is held in
// memory until the source is emitted. The order is the sorted one from list_files.
Result<void> compress_assets(const fs::path& manifest_dir, const std::string& manifest_name, const std::string& dist,
                             ContextSources& sources) {
  FileProblem where{manifest_name, "build.frontend_dist"};
  fs::path folder = manifest_dir / dist;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return where.error("folder \"" + dist + "\" not found");
  auto files = list_files(folder);
  if (!files) return where.error(files.error().message);
  for (const std::string& file : files.value()) {
    auto bytes = read_bytes(folder / file);
    if (!bytes) return where.error(bytes.error().message);
    auto compressed = brotli_compress(bytes.value());
    if (!compressed) return where.error(file + ": " + compressed.error().message);
    // The leading slash turns a relative path into a rooted one: "js/app.js" in the folder is
    // stored as "/js/app.js".
    sources.assets.push_back({"/" + file, std::move(compressed).value()});
  }
  return {};
}

// The folder's own name, for messages: "manifest" for ".../manifest/".
std::string folder_label(const fs::path& folder) {
  fs::path normal = fs::absolute(folder).lexically_normal();
  // A trailing separator leaves an empty filename: "/work/manifest/" has to become
  // "/work/manifest" before filename() yields "manifest". The folder "." takes the same route,
  // since it normalises to the current directory with a trailing separator.
  if (normal.filename().empty()) normal = normal.parent_path();
  return normal.filename().string();
}

}  // namespace

Result<void> generate(const Options& options) {
  fs::path manifest_dir = options.manifest_dir;
  std::string label = folder_label(manifest_dir);
  ContextSources sources;
  sources.cpp_namespace = options.cpp_namespace;

  auto manifest = read_json_file(manifest_dir / "manifest.json", label + "/manifest.json", options);
  if (!manifest) return manifest.error();
  sources.manifest = std::move(manifest).value();

  fs::path capability_dir = manifest_dir / "capabilities";
  std::error_code error;
  // The folder is optional; without it the list of capabilities stays empty and the run goes on.
  if (fs::is_directory(capability_dir, error)) {
    auto files = list_files(capability_dir);
    if (!files) return files.error();
    for (const std::string& file : files.value()) {
      // Other files, such as notes, are skipped without an error. The comparison is
      // case-sensitive, so "main.JSON" is skipped too, while files in subfolders are included
      // because list_files descends.
      if (fs::path(file).extension() != ".json") continue;
      auto capability = read_json_file(capability_dir / file, label + "/capabilities/" + file, options);
      if (!capability) return capability.error();
      sources.capabilities.push_back(std::move(capability).value());
    }
  }

  // Every value is checked by the same code that rebuilds the context at start.
  std::vector<casement::NamedText> capability_texts;
  for (const TextFile& capability : sources.capabilities) capability_texts.push_back({capability.name, capability.text});
  auto context = casement::build_context({sources.manifest.name, sources.manifest.text}, capability_texts, {});
  if (!context) return context.error();
  const casement::Config& config = context.value().config;

  if (auto icons = check_icons(manifest_dir, sources.manifest.name, config.bundle_icons, sources); !icons) return icons;
  // An empty path means that no tray icon is embedded. Otherwise read_png decodes the file as a
  // check, and just the undecoded bytes are kept.
  if (!config.embedded_tray_icon.empty()) {
    auto tray = read_png(manifest_dir, config.embedded_tray_icon, {sources.manifest.name, "embed.tray_icon"});
    if (!tray) return tray.error();
    sources.tray_icon = std::move(tray.value().bytes);
  }
  if (auto assets = compress_assets(manifest_dir, sources.manifest.name, config.frontend_dist, sources); !assets) {
    return assets;
  }

  // The header goes first; if writing the source then fails, the new header stays on disk and the
  // returned error names the source file.
  if (auto written = write_text(options.out_hpp, emit_header(sources)); !written) return written;
  return write_text(options.out_cpp, emit_source(sources));
}

}  // namespace gen_context
