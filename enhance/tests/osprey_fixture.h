#pragma once
// The enhancement tests' machine: WHELK100 reading "zpmwhelk.ini" with the
// scripted board, the despeckle, border removal and image filter modules in
// its chain, the board's script, and the board's log of calls.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace ospreytest {

inline std::string windows_file(const std::string& name) { return ztest::native("C:\\WINDOWS\\" + name); }

class BoardTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZVBOARD_LOG", windows_file("zvboard.log").c_str(), 1);
    ::unsetenv("ZVBOARD_SCRIPT");
    ztest::write_file(windows_file("Zivra200.ini"), "[Defaults]\r\nZPMPath=" + ztest::output_dir() + "\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    ztest::write_file(windows_file("zpmwhelk.ini"),
                      "[WHELK100_ZPM]\r\nbEnable=1\r\nProcessCount=4\r\nProcess1=scriptbrd.zpm\r\n"
                      "Process2=dspkmod.zpm\r\nProcess3=bordermod.zpm\r\nProcess4=filtermod.zpm\r\n");
  }
  void TearDown() override {
    if (whelk_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(whelk_), 0);
    }
    ::unsetenv("ZVBOARD_LOG");
  }

  // The board's script (C:\WINDOWS\zvboard.ini), before the scheduler.
  static void script(const std::string& text) { ztest::write_file(windows_file("zvboard.ini"), text); }

  // WHELK100 with its chain loaded; the log starts empty after it.
  ZPMHandle whelk() {
    ZPMHandle s = 0;
    EXPECT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/WHELK100.ZPM").c_str(), nullptr, &s), 0);
    const std::string ini = "zpmwhelk.ini";
    EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(ini.c_str()),
                                  static_cast<DWORD>(ini.size() + 1)),
              0);
    EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0), 0);
    whelk_ = s;
    clear_log();
    return s;
  }

  static void clear_log() { ztest::write_file(windows_file("zvboard.log"), ""); }
  static std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::istringstream in(ztest::read_file(windows_file("zvboard.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The lines that start with `prefix` ("set ", "get 0804").
  static std::vector<std::string> log_of(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : log()) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }

  static DWORD board_value(ZPMHandle s, DWORD id) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(ZPM_CallProcessProc(s, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(&v), 4), 0) << std::hex << id;
    return v;
  }

  ZPMHandle whelk_ = 0;
};

}  // namespace ospreytest
