/*
 * Checks how menu items, accelerators and whole menus are built from plain values. Each builder
 * returns either the finished value or an error whose exact text is compared, so rewording a
 * message means changing the rows here. Items are made first and then combined into a menu, which
 * is where a repeated identifier is noticed.
 */
#include <casement/menu.hpp>

#include <gtest/gtest.h>

namespace casement {
namespace {

struct ItemCase {
  const char* name;
  const char* id;
  const char* label;
  const char* accelerator;
  // Doubles as the switch between the two branches of the test: null means that the item must be
  // made.
  const char* error;  // nullptr: made
};

class MenuItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(MenuItems, AreMadeOrRefusedWithTheReason) {
  const auto& c = GetParam();
  auto item = make_menu_item(c.id, c.label, true, c.accelerator);
  if (!c.error) {
    ASSERT_TRUE(item) << item.error().message;
    EXPECT_EQ(c.id, item.value().id);
    EXPECT_EQ(c.label, item.value().label);
  } else {
    ASSERT_FALSE(item);
    EXPECT_EQ(c.error, item.error().message);
  }
}

// An empty accelerator means none and is accepted, but "Ctrl+" is refused because the part after
// the plus sign is empty.
INSTANTIATE_TEST_SUITE_P(
    , MenuItems,
    ::testing::Values(ItemCase{"plain", "open", "Open Velto Desktop", "", nullptr},
                      ItemCase{"with_accelerator", "quit", "Quit", "Ctrl+Shift+Q", nullptr},
                      ItemCase{"underscore_kept", "x", "a_b", "", nullptr},
                      ItemCase{"no_id", "", "Quit", "", "a menu item needs an identifier"},
                      ItemCase{"no_label", "quit", "", "", "menu item \"quit\" needs a label"},
                      ItemCase{"unknown_modifier", "quit", "Quit", "Hyper+Q",
                               "accelerator \"Hyper+Q\": unknown modifier \"Hyper\""},
                      ItemCase{"no_key", "quit", "Quit", "Ctrl+", "accelerator \"Ctrl+\" has an empty part"}),
    [](const auto& row) { return std::string(row.param.name); });

// The modifiers are given in three different letter cases, and "control" is accepted as well as
// the "Ctrl" used above. Shift is checked as well, to show that a modifier not named stays off.
TEST(Accelerator, ReadsModifiersInAnyCaseAndTheKey) {
  auto parsed = parse_accelerator("control+ALT+super+F4");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed.value().control);
  EXPECT_TRUE(parsed.value().alt);
  EXPECT_TRUE(parsed.value().super);
  EXPECT_FALSE(parsed.value().shift);
  EXPECT_EQ("F4", parsed.value().key);
}

TEST(Menu, KeepsEntriesInOrderAndRefusesATakenIdentifier) {
  auto open = make_menu_item("open", "Open").value();
  auto quit = make_menu_item("quit", "Quit").value();
  auto menu = make_menu({open, make_separator(), quit});
  ASSERT_TRUE(menu);
  // Guards the indexing below; std::get would also throw if an entry were of the other kind.
  ASSERT_EQ(3u, menu.value().entries().size());
  EXPECT_EQ("open", std::get<MenuItem>(menu.value().entries()[0]).id);
  EXPECT_TRUE(std::holds_alternative<MenuSeparator>(menu.value().entries()[1]));
  EXPECT_EQ("quit", std::get<MenuItem>(menu.value().entries()[2]).id);

  // The separator between them shows that the repeated items need not be neighbours to be found.
  auto twice = make_menu({open, make_separator(), open});
  ASSERT_FALSE(twice);
  EXPECT_EQ("menu item \"open\" appears twice", twice.error().message);
}

}  // namespace
}  // namespace casement
