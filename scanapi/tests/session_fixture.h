#pragma once
// Scanning sessions over a main INI file of the test's own, the scanner
// database fixture and the modules of the output folder. Every test ends
// with the handle table as it found it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_table.h"
#include "test_files.h"
#include "zcl/memory.h"
#include "zpm_test_support.h"
#include "zrq310.h"

namespace zrqtest {

using zpmtest::ptr;

// The main INI file: a board source with a scanner of the database, a
// software source, a board source whose scanner make the database does not
// know and one whose section is missing. `defaultSource` names [Defaults] DefaultSource32 (none when empty).
inline std::string main_ini(const std::string& defaultSource, const std::string& zpmPath) {
  std::string text = "[Defaults]\r\n";
  if (!defaultSource.empty()) text += "DefaultSource32=" + defaultSource + "\r\n";
  text +=
      "Directory=C:\\ZIVRA\\DRIVERS\r\n"
      "ZPMPath=" + zpmPath + "\r\n"
      "\r\n[Sources32_200]\r\n"
      "Desk=scan1|ENGINE0||Basalt|BX-4000\r\n"
      "Soft=soft1|||\r\n"
      "Broken=scan1|ENGINE0||Nomake|NM-1\r\n"
      "Gone=gone|ENGINE0\r\n"
      "\r\n[Engines32_200]\r\n"
      "ENGINE0=Accelerator board\r\n"
      "soft1=Software source\r\n"
      "\r\n[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n"
      "SchedulerIni=sched.ini\r\nSchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n"
      "\r\n[soft1]\r\nImageSource=SWSOURCE.ZPM\r\nImageSourceIni=swsource.ini\r\nImageSourceIniSection=SOURCE\r\n"
      "SchedulerIni=sched.ini\r\nSchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n"
      "\r\n[|SOURCE|Soft]\r\nImageSourceIniSection=SOFT SOURCE\r\n";
  return text;
}

// The scheduler's chain file "sched.ini", section CHAIN.
inline void chain_file(const std::vector<std::string>& modules) {
  std::string text = "[CHAIN]\r\nbEnable=1\r\nProcessCount=" + std::to_string(modules.size()) + "\r\n";
  for (size_t n = 0; n < modules.size(); ++n) text += "Process" + std::to_string(n + 1) + "=" + modules[n] + "\r\n";
  ztest::write_file(ztest::native("C:\\WINDOWS\\sched.ini"), text);
}

// The test modules' trace of the messages they see.
using zpmtest::Trace;

// True when the trace holds the line.
inline bool traced(const Trace& trace, const std::string& line) {
  for (const std::string& l : trace.lines()) {
    if (l == line) return true;
  }
  return false;
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    baseline_ = zwin_handle_count();
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    install("");
  }
  void TearDown() override {
    for (HANDLE s : sessions_) EXPECT_EQ(ZVClose(s), ZERR_OK);
    sessions_.clear();
    EXPECT_EQ(zwin_handle_count(), baseline_) << "handles left behind";
  }

  static void install(const std::string& defaultSource, const std::string& zpmPath = ztest::output_dir()) {
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", main_ini(defaultSource, zpmPath));
  }
  static std::string ini() { return ztest::read_file("C:\\WINDOWS\\Zivra200.ini"); }

  // A session that the test's end closes.
  HANDLE open() {
    HANDLE s = 0;
    EXPECT_EQ(ZVOpen(&s), ZERR_OK);
    if (s != 0) sessions_.push_back(s);
    return s;
  }
  void close(HANDLE s) {
    std::erase(sessions_, s);
    EXPECT_EQ(ZVClose(s), ZERR_OK);
  }
  static ZVSession& record(HANDLE s) { return *ZVSessionResolve(s); }

  static DWORD number(HANDLE s, DWORD id, LONG selector = 0, ZERR expected = ZERR_OK) {
    DWORD value = 0;
    EXPECT_EQ(ZRQ_Get(s, id, selector, sizeof value, &value), expected) << std::hex << id;
    return value;
  }
  static WORD word(HANDLE s, DWORD id, LONG selector = 0) {
    WORD value = 0;
    EXPECT_EQ(ZRQ_Get(s, id, selector, sizeof value, &value), ZERR_OK) << std::hex << id;
    return value;
  }
  static std::string text(HANDLE s, DWORD id, DWORD size = 256) {
    std::string value(size, '\0');
    EXPECT_EQ(ZRQ_Get(s, id, 0, size, value.data()), ZERR_OK) << std::hex << id;
    return value.c_str();
  }
  static ZERR set(HANDLE s, DWORD id, DWORD value, DWORD size = 4) { return ZVSetSetting(s, id, value, size); }
  static ZERR set_text(HANDLE s, DWORD id, const char* value) {
    return ZVSetSetting(s, id, ptr(value), value == nullptr ? 4 : static_cast<DWORD>(strlen(value) + 1));
  }
  // Lets group-1 settings be read and written, as an open scanner does.
  static void reserve(HANDLE s) { record(s).bIniOpen = TRUE; }

  DWORD baseline_ = 0;
  std::vector<HANDLE> sessions_;
};

}  // namespace zrqtest
