#pragma once
// Osprey.zpm through the frame, as the scanning API drives it: WHELK100 over
// the scripted board, the hub and its plug-ins registered, the stop mode in
// HKCU and the channel's path in HKLM.

#include <string>

#include "hub_fixture.h"
#include "win/ui/automation.h"

namespace ospreytest {

class ModuleTest : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread\\AppNames");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread");
    ::remove(windows_file("Default traps.cts").c_str());
    plugins("");
  }
  void TearDown() override {
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    zwin::automation::set_popup_menu_policy(nullptr);
    HubTest::TearDown();
  }

  static void stop_mode(DWORD mode) { set_dword(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", "StopMode", mode); }
  static void use_worker(bool worker) {
    set_dword(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread", "UseComThread", worker ? 1 : 0);
  }
  static void set_dword(HKEY root, const char* subkey, const char* name, DWORD value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static DWORD read_dword(HKEY root, const char* subkey, const char* name) {
    DWORD value = 0xFFFFFFFF, size = sizeof value;
    HKEY key = 0;
    if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return value;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
  }
  // The trap actions the hub loads ("Trap-PaperJam=8" lines).
  static void traps(const std::string& actions) {
    ztest::write_file(windows_file("Default traps.cts"), "[Actions]\r\n" + actions);
  }

  // Osprey.zpm created through the frame; the board's log starts empty.
  ZPMHandle module() {
    ZPMHandle m = 0;
    EXPECT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/Osprey.zpm").c_str(), nullptr, &m), 0);
    module_ = m;
    clear_log();
    return m;
  }
  ZERR call(DWORD message, DWORD id, LONG index = 0, DWORD_PTR value = 0, DWORD size = 0) {
    return ZPM_CallProcessProc(module_, message, id, index, value, size);
  }
  ZERR command(DWORD number) { return call(ZPM_MSG_COMMAND, number); }
  // Opened (command 51); both logs start empty after it.
  void open() {
    ASSERT_EQ(command(ZPM_CMD_OPEN_SOURCE), 0);
    clear_log();
    clear_plugin_log();
  }
  // The board's commands in the log ("command 1" -> 1).
  static std::vector<int> commands() {
    std::vector<int> out;
    for (const std::string& line : log_of("command ")) out.push_back(std::stoi(line.substr(8)));
    return out;
  }
  // The values the board's setting `id` was set to, in order.
  static std::vector<long> sets_of(const char* id) {
    std::vector<long> out;
    for (const std::string& line : log_of(std::string("set ") + id + " ")) {
      std::istringstream in(line.substr(9));
      long index = 0, value = 0;
      in >> index >> value;
      out.push_back(value);
    }
    return out;
  }

  ZPMHandle module_ = 0;
};

}  // namespace ospreytest
