#pragma once
// A scheduler module made for each test, the INI files it reads, and a look
// at its chain.

#include <optional>
#include <string>
#include <vector>

#include "zpm_test_support.h"

namespace zpmtest {

class SchedulerTest : public testing::Test {
 protected:
  // The scheduler's own setting numbers: group 0 for SCHEDMOD.ZPM, 0x100C
  // for WHELK100.ZPM.
  explicit SchedulerTest(const char* file = "SCHEDMOD.ZPM", DWORD group = 0) : file_(file), group_(group) {}

  void TearDown() override {
    for (ZPMHandle s : schedulers_) {
      if (ZPM_ValidateHandle(s) == 0) {
        EXPECT_EQ(ZPM_ProcessDestroy(s), 0);
      }
    }
  }

  DWORD own(DWORD number) const { return group_ | number; }

  // [Defaults] ZPMPath of "Zivra200.ini": the output folder, or what is given.
  static void zpm_path(const std::string& folder) {
    ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"), "[Defaults]\r\nZPMPath=" + folder + "\r\n");
  }
  static void zpm_path() { zpm_path(ztest::output_dir()); }

  // The scheduler's file "sched.ini", its section first, then `more`.
  std::string section() const {
    std::string name = file_;
    for (char& c : name) c = c == '.' ? '_' : c;
    return name;
  }
  // "ProcessCount" is the number of modules unless `count` says otherwise.
  void chain_file(const std::vector<std::string>& modules, const std::string& keys = "bEnable=1\r\n",
                  const std::string& more = "", std::optional<int> count = std::nullopt) const {
    std::string text = "[" + section() + "]\r\n" + keys;
    text += "ProcessCount=" + std::to_string(count.value_or(static_cast<int>(modules.size()))) + "\r\n";
    for (size_t n = 0; n < modules.size(); ++n) {
      if (!modules[n].empty()) text += "Process" + std::to_string(n + 1) + "=" + modules[n] + "\r\n";
    }
    ztest::write_file(ztest::native("C:\\WINDOWS\\sched.ini"), text + more);
  }

  // A scheduler reading "sched.ini"; the chain is not loaded yet.
  ZPMHandle scheduler() {
    ZPMHandle s = create(file_);
    EXPECT_EQ(set_text(s, ZPM_SET_INI_FILE, "sched.ini"), 0);
    schedulers_.push_back(s);
    return s;
  }
  ZPMHandle loaded(ZERR expected = 0) {
    ZPMHandle s = scheduler();
    EXPECT_EQ(command(s, ZPM_CMD_LOAD), expected);
    return s;
  }

  std::vector<ZPMHandle> chain(ZPMHandle s) const {
    std::vector<ZPMHandle> modules;
    const DWORD count = dword_of(s, own(11));
    for (DWORD i = 0; i < count; ++i) modules.push_back(dword_of(s, own(10), static_cast<LONG>(i)));
    return modules;
  }
  static std::string name_of(ZPMHandle module) {
    std::string path = text_of(module, ZPM_SET_FILENAME);
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
  }
  std::vector<std::string> names(ZPMHandle s) const {
    std::vector<std::string> result;
    for (ZPMHandle m : chain(s)) result.push_back(m != 0 ? name_of(m) : "-");
    return result;
  }

  std::string file_;
  DWORD group_;
  std::vector<ZPMHandle> schedulers_;
};

}  // namespace zpmtest
