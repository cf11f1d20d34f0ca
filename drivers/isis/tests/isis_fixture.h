#pragma once
// The driver's machine for its suite: the scripted board module as the
// configured source's module ("Default Source" names it), its script and
// its log of calls, and the registry values the driver writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/registry.h"

namespace isistest {

inline std::string windows_file(const std::string& name) { return ztest::native("C:\\WINDOWS\\" + name); }

// A module whose settings answer the driver's build: 300 dpi of 100, 200
// and 300; letter of letter, legal and a size without a name; one-sided of
// one-sided and two feeders; 1 or 8 bits; 1 or 3 samples.
inline const char kBoardScript[] =
    "[Values]\r\nsrGet.modes.dpi=32\r\nsrGet.modes.size=128\r\nsrGet.modes.source=1\r\n"
    "dwScanBitsPerSamp=1\r\ndwScanSampPerPixel=1\r\nuScanTimeout=10\r\ndwScanPaperHeight=3300\r\n"
    "dwScanPaperWidth=2550\r\nsrGet.modes.direction=1\r\n"
    "[Capabilities]\r\nsrGet.modes.dpi=0x2A\r\nsrGet.modes.size=0x108080\r\nsrGet.modes.source=3\r\n"
    "dwScanBitsPerSamp=5\r\ndwScanSampPerPixel=3\r\nbDuplex=1\r\nbWrenEnable=0\r\n";

class IsisTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZVBOARD_LOG", windows_file("zvboard.log").c_str(), 1);
    ::unsetenv("ZVBOARD_SCRIPT");
    main_ini("Scripted=board1|scriptbrd.zpm|engine1;Corvid;CV-20;|Corvid|CV-20\r\n");
    default_source("Scripted");
    script(kBoardScript);
    clear_log();
  }
  void TearDown() override { ::unsetenv("ZVBOARD_LOG"); }

  // "Zivra200.ini" with the module folder and the given [Sources32_200] lines.
  static void main_ini(const std::string& sources) {
    ztest::write_file(windows_file("Zivra200.ini"), "[Defaults]\r\nZPMPath=" + ztest::output_dir() +
                                                        "\r\nFilterPath=" + ztest::output_dir() +
                                                        "\r\n[Sources32_200]\r\n" + sources);
  }
  static void script(const std::string& text) { ztest::write_file(windows_file("zvboard.ini"), text); }
  static void clear_log() { ztest::write_file(windows_file("zvboard.log"), ""); }
  static std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::istringstream in(ztest::read_file(windows_file("zvboard.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The log lines that start with `prefix`.
  static std::vector<std::string> log_of(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log()) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  static constexpr char kKey[] = "Software\\Zivra\\Osprey\\1.0\\ZvrScan.Pxw";
  static void default_source(const std::string& name) {
    if (name.empty()) {
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
      return;
    }
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Default Source", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>(name.size() + 1));
    RegCloseKey(key);
  }
  static std::string registry_text(const char* name) {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    char text[256] = "";
    DWORD size = sizeof text - 1;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) {
      text[0] = '\0';
    }
    RegCloseKey(key);
    return text;
  }
};

}  // namespace isistest
