/*
 * Checks the wording that invalid_type uses for a JSON value of the wrong type. Each row is parsed
 * from JSON text, and the description is compared inside the fixed sentence around it.
 */
#include <casement/args.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TypeCase {
  const char* name;
  const char* json;
  // Only the middle part of the message; the test adds the text before and after it.
  const char* described;
};

class JsonTypeDescription : public testing::TestWithParam<TypeCase> {};

TEST_P(JsonTypeDescription, NamesTheFoundValue) {
  const auto& row = GetParam();
  EXPECT_EQ(casement::invalid_type(nlohmann::json::parse(row.json), "a string"),
            std::string("invalid type: ") + row.described + ", expected a string");
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonTypeDescription,
    testing::Values(TypeCase{"null", "null", "null"},
                    TypeCase{"true", "true", "boolean `true`"},
                    TypeCase{"false", "false", "boolean `false`"},
                    TypeCase{"integer", "5", "integer `5`"},
                    TypeCase{"negative_integer", "-5", "integer `-5`"},
                    TypeCase{"largest_unsigned", "18446744073709551615", "integer `18446744073709551615`"},
                    TypeCase{"float", "1.5", "floating point `1.5`"},
                    TypeCase{"whole_float", "2.0", "floating point `2.0`"},
                    TypeCase{"negative_zero", "-0.0", "floating point `-0.0`"},
                    TypeCase{"tiny_float", "1e-7", "floating point `0.0000001`"},
                    TypeCase{"huge_float", "1e21", "floating point `1000000000000000000000.0`"},
                    TypeCase{"string", R"("x")", R"(string "x")"},
                    TypeCase{"string_with_escapes", R"("a\"b\\c\nd\te\u0001")", R"(string "a\"b\\c\nd\te\u{1}")"},
                    TypeCase{"string_with_unicode", R"("é✓")", "string \"é✓\""},
                    TypeCase{"empty_array", "[]", "sequence"},
                    TypeCase{"array", "[1,2]", "sequence"},
                    TypeCase{"object", R"({"a":1})", "map"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
