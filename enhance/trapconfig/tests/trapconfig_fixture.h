#pragma once
// The trap configuration window in the test's process: over the real
// RazoDod (its profile in the test's Windows directory) or over a table
// server whose traps a test chooses, with the platform's recorded message
// boxes and help calls.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "error_trap.h"
#include "processes.h"
#include "table_server.h"
#include "test_files.h"
#include "trap_config_window.h"
#include "win/codepage.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace trapconfig_test {

namespace zf = zwin::forms;
namespace za = zwin::automation;
using osprey::trapconfig::TrapConfigWindow;
using trapstest::TableServer;
using trapstest::TableTrap;

// Message boxes the window showed: caption and text.
struct Box {
  std::string caption;
  std::string text;
};

class TrapConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    zf::App::Title = "TrapConfig";
    zwin_test_message_box_policy(&TrapConfigTest::record_box, this);
    za::clear_help_calls();
  }
  void TearDown() override {
    window.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    zf::App::HelpFile.clear();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  static int record_box(const char* text, const char* caption, UINT, void* self) {
    static_cast<TrapConfigTest*>(self)->boxes.push_back({caption, text});
    return IDOK;
  }

  void register_traps() {
    std::string output;
    ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0)
        << output;
  }

  static std::string profile_path() { return ztest::native("C:\\WINDOWS\\Default traps.cts"); }

  // The default trap profile with some keys replaced ("Trap-FoldedCorner" =
  // "5" in [Thresholds], for example).
  static void write_profile(const std::map<std::string, std::string>& thresholds,
                            const std::map<std::string, std::string>& actions = {}) {
    for (const auto& [key, value] : actions)
      WritePrivateProfileStringA("Actions", key.c_str(), value.c_str(), "C:\\WINDOWS\\Default traps.cts");
    for (const auto& [key, value] : thresholds)
      WritePrivateProfileStringA("Thresholds", key.c_str(), value.c_str(), "C:\\WINDOWS\\Default traps.cts");
  }
  static std::string profile_value(const char* section, const char* key) {
    char text[64] = "";
    GetPrivateProfileStringA(section, key, "", text, sizeof text, "C:\\WINDOWS\\Default traps.cts");
    return text;
  }

  // A vendor value stored as the registry keeps a string: its bytes and one
  // NUL.
  static void set_vendor(const char* name, const std::string& value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zivra\\Osprey\\Vendor", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }

  // Opens the window over the real server.
  void open_real() {
    window = std::make_unique<TrapConfigWindow>();
    show();
  }
  // Opens the window over the table server.
  void open_table() {
    window = std::make_unique<TrapConfigWindow>(
        [this] { return std::make_unique<osprey::ErrorTrapList>(static_cast<IOspreySetting*>(&server)); });
    show();
  }
  void show() {
    window->Load();
    if (!window->failed()) window->Show();
    za::settle();
  }

  // The row of a trap name in a grid; -1 when absent.
  static int row_of(zf::FlexGrid& grid, const std::string& name) {
    for (int r = 1; r < grid.Rows(); ++r) {
      if (grid.TextMatrix(r, 0) == name) return r;
    }
    return -1;
  }
  // A person's press on a cell.
  static void press_cell(zf::FlexGrid& grid, int row, int col) {
    const int x = zf::to_pixels_x(grid.ColPos(col) + grid.ColWidth(col) / 2);
    const int y = zf::to_pixels_y(grid.RowPos(row) + grid.RowHeight(row) / 2);
    za::click_at(grid.hwnd(), POINT{x, y});
  }

  TableServer server;
  std::unique_ptr<TrapConfigWindow> window;
  std::vector<Box> boxes;
};

}  // namespace trapconfig_test
