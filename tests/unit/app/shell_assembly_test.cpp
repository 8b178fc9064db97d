/*
 * Checks what the shell is put together from: the plugins that assembly registers, the main
 * window's user agent and the script given to pages. The expected texts take the version from
 * MANIFEST_VERSION.
 */
#include "lib/main_window.hpp"
#include "lib/page_bridge.hpp"
#include "lib/run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShellAssembly, RegistersTheSixPluginsInTheirOrder) {
  auto names = velto::assemble(casement::SetupStep{}).plugin_names();
  // Comparing as vectors checks names, count and order at once.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"deep-link", "notification", "opener", "process", "shell", "store"}));
}

TEST(MainWindow, UserAgentNamesVersionFrameworkAndPlatform) {
  EXPECT_EQ(velto::main_window_user_agent(), "Mozilla/5.0 VeltoDesktop/" MANIFEST_VERSION " (Casement; macOS)");
}

TEST(PageBridge, TheTitleFillsTheOneSlot) {
  auto script = velto::page_bridge_script("Velto Desktop");
  EXPECT_NE(script.find("\"Velto Desktop\""), std::string::npos);
  // A leftover placeholder would mean the title was added without filling the slot.
  EXPECT_EQ(script.find("%DEFAULT_TITLE%"), std::string::npos);
  EXPECT_NE(script.find("window.__VELTO_DESKTOP__"), std::string::npos);
  EXPECT_NE(script.find("version: \"" MANIFEST_VERSION "\","), std::string::npos);
  EXPECT_EQ(script.find('@'), std::string::npos);
}

}  // namespace
