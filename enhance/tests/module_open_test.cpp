// Opening and closing an enhancement source: the hub started on the
// scheduler, command 53, the tray icon; and all of it gone again.

#include "module_fixture.h"

namespace {

using ospreytest::ModuleTest;

// Follows one source from open to close, to a failed open, and to destruction while still open.
// Each test compares the commands at the board, the plug-ins' log and the tray icons, since
// opening has to start all of these and closing or destroying has to end them.
class ModuleOpen : public ModuleTest {
 protected:
  static std::vector<zwin::automation::NotifyIcon> icons() { return zwin::automation::notify_icons(); }
};

TEST_F(ModuleOpen, OpenStartsTheHubAndShowsTheIconAndCloseTakesThemAway) {
  module();
  clear_plugin_log();
  ASSERT_EQ(command(ZPM_CMD_OPEN_SOURCE), 0);
  // 51 opens the scheduler and 53 follows; the failing open below stops after 51.
  EXPECT_EQ(commands(), (std::vector<int>{51, 53}));
  const std::vector<std::string> initialized = {"viewer Initialize", "tabdlg Initialize", "autoresolve Initialize"};
  std::vector<std::string> seen;
  for (const std::string& line : plugin_log()) {
    // Cuts each line right after "Initialize" (10 characters), so only the plug-in's name and the
    // order count.
    if (line.find("Initialize") != std::string::npos) seen.push_back(line.substr(0, line.find("Initialize") + 10));
  }
  EXPECT_EQ(seen, initialized);
  const auto shown = icons();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].tip, "Clearvane");
  EXPECT_EQ(shown[0].id, 1u);
  EXPECT_EQ(shown[0].callback, 0x8064u);
  EXPECT_NE(shown[0].icon, 0u);
  EXPECT_EQ(FindWindowA("OspreyTrayWindowClass", "Clearvane Tray Window"), shown[0].window);

  clear_log();
  clear_plugin_log();
  EXPECT_EQ(command(ZPM_CMD_CLOSE_SOURCE), 0);
  EXPECT_TRUE(icons().empty());
  EXPECT_EQ(FindWindowA("OspreyTrayWindowClass", nullptr), 0u);
  EXPECT_EQ(commands(), (std::vector<int>{52}));
  EXPECT_EQ(plugin_log_of("viewer Terminate").size(), 1u);
  EXPECT_EQ(plugin_log_of("tabdlg Terminate").size(), 1u);
  EXPECT_EQ(plugin_log_of("autoresolve Terminate").size(), 1u);
}

TEST_F(ModuleOpen, AHubThatCannotBeCreatedFailsTheOpenAfterTheSchedulerOpened) {
  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", "/u", ztest::output_dir() + "/OspreyHub.dll"}, &output), 0) << output;
  CLSID clsid{};
  // Looked up here to learn the exact HRESULT, which the open must then return unchanged.
  const HRESULT missing = CLSIDFromProgID(u"DuvizurEZ.DuvizurEZ.1", &clsid);
  ASSERT_TRUE(FAILED(missing));
  module();
  EXPECT_EQ(command(ZPM_CMD_OPEN_SOURCE), missing);
  EXPECT_EQ(commands(), (std::vector<int>{51}));
  EXPECT_TRUE(icons().empty());
  // Destroying the module takes the rest down.
  EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
  // Keeps TearDown from destroying the module a second time.
  module_ = 0;
  EXPECT_EQ(log_of("destroy").size(), 1u);
}

TEST_F(ModuleOpen, DestroyingAnOpenModuleTakesTheIconAndTheHubAlong) {
  module();
  open();
  EXPECT_EQ(icons().size(), 1u);
  // No close command is sent first, so the destruction itself must remove the icon and end the
  // viewer, exactly once.
  EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
  module_ = 0;
  EXPECT_TRUE(icons().empty());
  EXPECT_EQ(plugin_log_of("viewer Terminate").size(), 1u);
}

}  // namespace
