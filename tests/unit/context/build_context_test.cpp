// Rebuilding a context from texts, as the generated code does at start. The
// texts passed the build's checks; these cases show that a text damaged
// since still gives an error rather than a crash or a half-valid context.

#include <casement/context.hpp>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace {

using casement::NamedText;

// The valid base that broken rows alter in one place. It lists "second" before "first" so that a
// result in manifest order differs from one in the order of the files.
const std::string good_manifest = R"({
  "product_name": "Demo", "version": "2.1.0", "identifier": "org.example.demo",
  "build": {"frontend_dist": "../dist"},
  "app": {"security": {"capabilities": ["second", "first"]}},
  "package": {"name": "Demo", "version": "2.1.0", "package_name": "demo"}
})";

// Pastes both values into the JSON unescaped, so they must not contain quotes or backslashes.
std::string capability(const std::string& identifier, const std::string& pattern = "https://example.org/**") {
  return R"({"identifier": ")" + identifier + R"(", "windows": ["main"], "remote_urls": [")" + pattern +
         R"("], "permissions": ["core:default"]})";
}

// Changes the first match only: replacing "2.1.0" alters the top-level version and leaves the one
// under "package". The searched text must occur, since replace throws std::out_of_range for a
// position of npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The capabilities arrive as first, unused, second and must come out as second, first: the
// manifest decides both the choice and the order. The empty last argument shows that a context
// needs no embedded files.
TEST(BuildContext, SelectsTheReferencedCapabilitiesInTheManifestsOrder) {
  std::string first = capability("first"), second = capability("second"), unused = capability("unused");
  std::array<NamedText, 3> capabilities = {{{"a.json", first}, {"b.json", unused}, {"c.json", second}}};
  auto context = casement::build_context({"m.json", good_manifest}, capabilities, {});
  ASSERT_TRUE(context.ok()) << context.error().message;
  ASSERT_EQ(context.value().capabilities.size(), 2u);
  EXPECT_EQ(context.value().capabilities[0].identifier, "second");
  EXPECT_EQ(context.value().capabilities[1].identifier, "first");
  EXPECT_EQ(context.value().config.version.to_string(), "2.1.0");
}

// One defect per row. The capability text takes the place of first.json; the test supplies a valid
// second.json itself.
struct Broken {
  const char* name;
  std::string manifest;
  std::string capability;
  casement::RgbaImage icon;
  const char* error;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Broken& row, std::ostream* out) { *out << row.name; }

class BuildContextBroken : public testing::TestWithParam<Broken> {};

TEST_P(BuildContextBroken, FailsWithAnError) {
  const Broken& row = GetParam();
  std::string second = capability("second");
  // The manifest refers to both identifiers, so a row whose capability is valid and named "first"
  // satisfies it, and the error comes from the row's own defect.
  std::array<NamedText, 2> capabilities = {{{"first.json", row.capability}, {"second.json", second}}};
  casement::EmbeddedFiles files;
  files.default_window_icon = row.icon;
  auto context = casement::build_context({"m.json", row.manifest}, capabilities, files);
  // Fatal, because the error may only be read once building has failed.
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(context.error().message, row.error);
}

// One byte short for a single RGBA pixel, which takes four.
const std::uint8_t three_bytes[3] = {1, 2, 3};

// Messages start with the name of the text at fault, then the place inside it where there is one.
// A repeated identifier is reported at the later file, second.json, and names the earlier one.
// With "other" in first.json, "second" is still found at index 0 of the manifest's list, so the
// error points to index 1, "first". The space in the pattern is valid JSON and is refused only by
// the pattern check.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildContextBroken,
    testing::Values(
        Broken{"truncated_manifest", good_manifest.substr(0, 40), capability("first"), {}, "m.json: not valid JSON"},
        Broken{"manifest_not_an_object", "[1, 2]", capability("first"), {}, "m.json: expected an object"},
        Broken{"version", replaced(good_manifest, "\"2.1.0\"", "\"2.1\""), capability("first"), {},
               "m.json: version: \"2.1\" is not a semantic version"},
        Broken{"identifier", replaced(good_manifest, "org.example.demo", "org..demo"), capability("first"), {},
               "m.json: identifier: \"org..demo\" is not a reverse-DNS identifier: it has an empty label"},
        Broken{"capability_pattern", good_manifest, capability("first", "https://exa mple.org/**"), {},
               "first.json: remote_urls[0]: \"https://exa mple.org/**\" is not a URL pattern: it contains a space or a "
               "control character"},
        Broken{"capability_not_json", good_manifest, "{\"identifier\": ", {}, "first.json: not valid JSON"},
        Broken{"duplicate_capability", good_manifest, capability("second"), {},
               "second.json: identifier: \"second\" is already the identifier of first.json"},
        Broken{"unknown_capability", good_manifest, capability("other"), {},
               "m.json: app.security.capabilities[1]: no capability has the identifier \"first\""},
        Broken{"icon_size", good_manifest, capability("first"), {1, 1, three_bytes},
               "default window icon: 1 x 1 pixels need 4 bytes, not 3"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
