// casement-gen-context run on small manifest folders: a good one generates
// code, and each broken one stops the build with a message naming the file
// and the key.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Parent folders are created first because an output stream does not create them, so a test case
// can name a path in a folder that is not there yet. An existing file is replaced whole. Binary
// mode writes the bytes as given, which matters for the PNG that one case cuts short.
void write_file(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, so an
// output that was not generated shows up as a failed search in the test and not as an exception.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A manifest folder with one capability, two icons and a front-end folder,
// all good until a test case changes something.
class ManifestFolder {
 public:
  // Lays out one temporary root with "manifest" and "dist" side by side, which is why the
  // front-end folder is written as "../dist" from the manifest's place. The two JSON values stay
  // in memory until generate() writes them; the icons and the page are written here, so a case
  // that changes those must change the files themselves.
  ManifestFolder() {
    // mkdtemp replaces the six X characters inside the buffer it is given, so the pattern has to
    // be a modifiable string. The new name is unique, which keeps folders of tests running at the
    // same time apart.
    std::string pattern = (fs::temp_directory_path() / "gen-context-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    // In these nested braces a list made up only of pairs that start with a string becomes a JSON
    // object, and other lists become arrays. So "build" holds an object, while "capabilities" and
    // "icons" hold arrays. The empty window list is spelled json::array() to make its type
    // explicit.
    manifest = {
        {"product_name", "Demo"},
        {"version", "1.0.0"},
        {"identifier", "org.example.demo"},
        {"build", {{"frontend_dist", "../dist"}}},
        {"app", {{"windows", json::array()}, {"security", {{"capabilities", {"default"}}}}}},
        {"bundle", {{"icons", {"icons/32x32.png", "icons/other.ico"}}}},
        {"embed", {{"tray_icon", "icons/32x32.png"}}},
        {"package", {{"name", "Demo"}, {"version", "1.0.0"}, {"package_name", "demo"}}},
    };
    capability = {
        {"identifier", "default"},
        {"windows", {"main"}},
        {"remote_urls", {"https://${HOST}/**", "http://localhost:3000/**"}},
        {"permissions", {"core:default", "core:window:allow-close"}},
    };
    fs::create_directories(dir() / "icons");
    // The first bundle icon has to decode as a PNG, so a real one is used, and it doubles as the
    // tray icon. It is copied so that the case which damages it leaves the real manifest folder
    // alone.
    fs::copy_file(fs::path(REAL_MANIFEST_DIR) / "icons/32x32.png", dir() / "icons/32x32.png");
    write_file(dir() / "icons/other.ico", "not checked beyond being there");
    write_file(root_ / "dist/index.html", "<!doctype html>\n");
  }
  // Removes the generated files and the captured stderr too, so a test must read its outputs while
  // the folder object is still alive.
  ~ManifestFolder() { fs::remove_all(root_); }

  fs::path dir() const { return root_ / "manifest"; }
  fs::path root() const { return root_; }

  // The status is the command's exit code, or -1 when it did not end by a normal exit. A test that
  // expects 1 therefore tells a reported error from a crash.
  struct Outcome {
    int status;
    std::string message;  // first line of stderr
  };

  // Writes both JSON files anew from the current values, runs the generator through the shell and
  // waits for it. Changes to the values must come before this call. Files that a case wrote
  // itself, such as a second capability, stay in place and are seen by the run.
  Outcome generate() {
    // The raw text exists for input that a JSON value cannot represent, such as a document that
    // breaks off in the middle.
    write_file(dir() / "manifest.json", manifest_text.empty() ? manifest.dump(2) : manifest_text);
    write_file(dir() / "capabilities/default.json", capability.dump(2));
    fs::path err = root_ / "stderr.txt";
    // The single quotes keep the shell from splitting paths at spaces. Only stderr is redirected,
    // because that is where the messages under test are expected.
    std::string command = std::string("'") + GEN_CONTEXT_EXE + "' --manifest-dir '" + dir().string() +
                          "' --namespace demo --out-hpp '" + (root_ / "out/demo/generated_context.hpp").string() +
                          "' --out-cpp '" + (root_ / "out/generated_context.cpp").string() +
                          "' --define HOST=example.org 2> '" + err.string() + "'";
    int status = std::system(command.c_str());
    std::string message = read_file(err);
    // With no newline, find returns npos and substr keeps the whole text; an empty stderr stays an
    // empty message.
    message = message.substr(0, message.find('\n'));
    // The value from std::system is a wait status, not an exit code: an exit with 1 has to be
    // unpacked with WEXITSTATUS before it can be compared with 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, message};
  }

  json manifest;
  std::string manifest_text;  // written instead of `manifest` when not empty
  json capability;

 private:
  // Parent of the manifest, the front-end folder, the outputs and stderr.txt; this object owns it
  // and deletes it.
  fs::path root_;
};

TEST(GenContext, GoodFolderGeneratesTheHeaderAndTheSource) {
  ManifestFolder folder;
  auto outcome = folder.generate();
  // Stops here on failure and prints the generator's own message, since searching outputs that
  // were not written would only add noise.
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  std::string header = read_file(folder.root() / "out/demo/generated_context.hpp");
  std::string source = read_file(folder.root() / "out/generated_context.cpp");
  EXPECT_NE(header.find("namespace demo {"), std::string::npos);
  EXPECT_NE(header.find("casement::Result<casement::Context> generate_context();"), std::string::npos);
  EXPECT_NE(source.find("https://example.org/**"), std::string::npos) << "the define was not put in";
  // The escaped quotes are part of the search, so the path must appear as a complete string
  // literal in the generated source. It comes from dist/index.html, with the path taken from the
  // front-end folder.
  EXPECT_NE(source.find("\"/index.html\""), std::string::npos);
}

// One row of the table: a single change to a good folder and the first stderr line it must lead
// to.
struct Broken {
  const char* name;
  // Takes the folder by reference, because the change has to reach the same object that generate()
  // is called on. A copy would also delete the shared root when it was destroyed.
  std::function<void(ManifestFolder&)> change;
  std::string message;
  bool message_is_prefix = false;  // for messages that end in a library's own words
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Broken& row, std::ostream* out) { *out << row.name; }

class GenContextBroken : public testing::TestWithParam<Broken> {};

// Each row starts from a fresh good folder, so the one change is the only possible cause of the
// error and rows cannot affect each other. The change runs before generate(), which writes the
// JSON values out.
TEST_P(GenContextBroken, StopsWithTheMessage) {
  ManifestFolder folder;
  GetParam().change(folder);
  auto outcome = folder.generate();
  EXPECT_EQ(outcome.status, 1);
  if (GetParam().message_is_prefix) {
    // When the message is shorter than the expected prefix, substr returns what there is and the
    // comparison fails normally. The full message is added to the output because the comparison
    // shows only its start.
    EXPECT_EQ(outcome.message.substr(0, GetParam().message.size()), GetParam().message) << outcome.message;
  } else {
    EXPECT_EQ(outcome.message, GetParam().message);
  }
}

// The generator is given an absolute path but is expected to name the file from the manifest
// folder's own name on. This keeps the random temporary folder name out of the expected messages.
const std::string manifest_file = "manifest/manifest.json: ";
const std::string capability_file = "manifest/capabilities/default.json: ";

// Indexes in the messages count from zero, so a permission appended to the two good ones is
// reported as permissions[2]. Positions inside a text follow the reporting parser: the cut-off
// manifest has 12 characters, so its error is at column 13, and the pattern "/{a" ends at index 3.
// The two rows that end in true compare only the start of the message. The function at the end
// turns each row's name into the test's name, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GenContextBroken,
    testing::Values(
        Broken{"version_with_two_parts", [](auto& f) { f.manifest["version"] = "1.0"; },
               manifest_file + "version: \"1.0\" is not a semantic version"},
        Broken{"package_version_leading_zero", [](auto& f) { f.manifest["package"]["version"] = "1.0.07"; },
               manifest_file + "package.version: \"1.0.07\" is not a semantic version"},
        Broken{"version_not_a_string", [](auto& f) { f.manifest["version"] = 1; },
               manifest_file + "version: expected a string"},
        Broken{"identifier_missing", [](auto& f) { f.manifest.erase("identifier"); },
               manifest_file + "identifier: missing"},
        Broken{"identifier_one_label", [](auto& f) { f.manifest["identifier"] = "demo"; },
               manifest_file +
                   "identifier: \"demo\" is not a reverse-DNS identifier: it needs at least two dot-separated labels"},
        Broken{"identifier_underscore", [](auto& f) { f.manifest["identifier"] = "org.my_app"; },
               manifest_file +
                   "identifier: \"org.my_app\" is not a reverse-DNS identifier: a label holds a character other than "
                   "ASCII letters, digits and \"-\""},
        Broken{"identifier_empty_label", [](auto& f) { f.manifest["identifier"] = "org..demo"; },
               manifest_file + "identifier: \"org..demo\" is not a reverse-DNS identifier: it has an empty label"},
        Broken{"dev_url", [](auto& f) { f.manifest["build"]["dev_url"] = "http://localhost:1420/"; },
               manifest_file + "build.dev_url: unknown key"},
        Broken{"local_file_protocol_on", [](auto& f) { f.manifest["app"]["security"]["local_file_protocol"] = true; },
               manifest_file + "app.security.local_file_protocol: is not supported (only false is)"},
        Broken{"misspelt_key", [](auto& f) { f.manifest["verison"] = "1.0.0"; }, manifest_file + "verison: unknown key"},
        Broken{"flag_not_boolean", [](auto& f) { f.manifest["app"]["with_global_page_api"] = "yes"; },
               manifest_file + "app.with_global_page_api: expected true or false"},
        Broken{"window_without_label", [](auto& f) { f.manifest["app"]["windows"] = {{{"title", "Demo"}}}; },
               manifest_file + "app.windows[0].label: missing"},
        Broken{"unknown_capability", [](auto& f) { f.manifest["app"]["security"]["capabilities"] = {"default", "x"}; },
               manifest_file + "app.security.capabilities[1]: no capability has the identifier \"x\""},
        Broken{"icon_missing", [](auto& f) { f.manifest["bundle"]["icons"][1] = "icons/none.png"; },
               manifest_file + "bundle.icons[1]: file \"icons/none.png\" not found"},
        Broken{"first_icon_not_png", [](auto& f) { f.manifest["bundle"]["icons"][0] = "icons/other.ico"; },
               manifest_file + "bundle.icons[0]: \"icons/other.ico\" is not a PNG file"},
        Broken{"first_icon_damaged",
               [](auto& f) {
                 // The file is read completely before it is written, since writing truncates it.
                 // Sixty bytes keep the 8-byte PNG signature and the 25-byte header chunk, so the
                 // file still looks like a PNG and fails in decoding, not in the "is not a PNG
                 // file" check.
                 std::string png = read_file(f.dir() / "icons/32x32.png");
                 write_file(f.dir() / "icons/32x32.png", png.substr(0, 60));
               },
               manifest_file + "bundle.icons[0]: \"icons/32x32.png\" cannot be decoded: ", true},
        Broken{"tray_icon_missing", [](auto& f) { f.manifest["embed"]["tray_icon"] = "icons/tray.png"; },
               manifest_file + "embed.tray_icon: file \"icons/tray.png\" not found"},
        Broken{"frontend_folder_missing", [](auto& f) { f.manifest["build"]["frontend_dist"] = "../nowhere"; },
               manifest_file + "build.frontend_dist: folder \"../nowhere\" not found"},
        Broken{"manifest_not_json", [](auto& f) { f.manifest_text = "{\"version\": "; },
               manifest_file + "not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 13: ",
               true},
        Broken{"pattern_without_slashes", [](auto& f) { f.capability["remote_urls"][1] = "https:/example.org/**"; },
               capability_file +
                   "remote_urls[1]: \"https:/example.org/**\" is not a URL pattern: \"//\" does not follow the scheme"},
        Broken{"pattern_without_host", [](auto& f) { f.capability["remote_urls"][0] = "https:///**"; },
               capability_file + "remote_urls[0]: \"https:///**\" is not a URL pattern: it has no host"},
        Broken{"pattern_with_space", [](auto& f) { f.capability["remote_urls"][0] = "https://a b/**"; },
               capability_file +
                   "remote_urls[0]: \"https://a b/**\" is not a URL pattern: it contains a space or a control "
                   "character"},
        Broken{"pattern_port_out_of_range",
               [](auto& f) { f.capability["remote_urls"][0] = "http://localhost:99999/**"; },
               capability_file +
                   "remote_urls[0]: \"http://localhost:99999/**\" is not a URL pattern: it does not compile (port "
                   "pattern \"99999\": invalid port \"99999\")"},
        Broken{"pattern_unclosed_group", [](auto& f) { f.capability["remote_urls"][0] = "https://example.org/{a"; },
               capability_file +
                   "remote_urls[0]: \"https://example.org/{a\" is not a URL pattern: it does not compile (pathname "
                   "pattern \"/{a\": expected \"}\" at index 3 of \"/{a\")"},
        Broken{"define_without_value", [](auto& f) { f.capability["remote_urls"][0] = "https://${NOPE}/**"; },
               capability_file + "remote_urls[0]: ${NOPE} has no value (give it with DEFINES NOPE=...)"},
        Broken{"empty_window_glob", [](auto& f) { f.capability["windows"] = {""}; },
               capability_file + "windows[0]: \"\" is not a label pattern: it is empty"},
        Broken{"no_window", [](auto& f) { f.capability["windows"] = json::array(); },
               capability_file + "windows: names no window and no web view"},
        Broken{"permission_without_plugin", [](auto& f) { f.capability["permissions"][1] = "allow-close"; },
               capability_file +
                   "permissions[1]: \"allow-close\" is not a permission identifier: it names no plug-in "
                   "(\"<plug-in>:<permission>\")"},
        // Other plug-ins' permissions are known once the plug-ins register:
        // the application refuses those it does not know when it runs.
        Broken{"unknown_permission", [](auto& f) { f.capability["permissions"].push_back("core:x:y"); },
               capability_file + "permissions[2]: unknown permission \"core:x:y\""},
        Broken{"unknown_command_of_a_known_plugin",
               [](auto& f) { f.capability["permissions"][1] = "core:window:allow-fly"; },
               capability_file + "permissions[1]: unknown permission \"core:window:allow-fly\""},
        Broken{"plugin_set_under_core", [](auto& f) { f.capability["permissions"][1] = "core:store:default"; },
               capability_file + "permissions[1]: unknown permission \"core:store:default\""},
        Broken{"duplicate_capability",
               [](auto& f) { write_file(f.dir() / "capabilities/extra.json", f.capability.dump()); },
               "manifest/capabilities/extra.json: identifier: \"default\" is already the identifier of "
               "manifest/capabilities/default.json"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
