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

// One trap of the table server: fields 1 to 8.
struct TableTrap {
  LONG action = 2;
  LONG threshold = 0;
  std::string name = "Trap";
  LONG capabilities = 0x1F;
  LONG has_threshold = 0;
  LONG configurable = 1;
};

// A trap server answering from a table; every trap it is not given is not
// configurable. It records what is written and counts Apply.
class TableServer final : public IOspreySetting {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IOspreySetting ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG, LONG field, VARIANT* value) override {
    TableTrap trap;
    trap.configurable = 0;
    if (auto it = traps.find(id); it != traps.end()) trap = it->second;
    VariantClear(value);
    if (field == Osprey_SettingField_ErrorName || field == Osprey_SettingField_ErrorResolveMsg) {
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(zwin::ansi_to_wide(field == 3 ? trap.name : "Resolve it").c_str());
      return S_OK;
    }
    const LONG fields[] = {0, trap.action, trap.threshold, 0, 0, trap.capabilities, trap.has_threshold, 1,
                           trap.configurable};
    value->vt = VT_UINT;
    value->uintVal = static_cast<UINT>(field >= 1 && field <= 8 ? fields[field] : 0);
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG, LONG field) override {
    written[{id, field}] = value->vt == VT_I2 ? value->iVal : value->lVal;
    return S_OK;
  }
  STDMETHODIMP Apply() override {
    ++applies;
    return S_OK;
  }
  STDMETHODIMP Serialize(LONG) override { return S_OK; }

  ULONG refs = 1;
  std::map<LONG, TableTrap> traps;
  std::map<std::pair<LONG, LONG>, LONG> written;
  int applies = 0;
};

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
