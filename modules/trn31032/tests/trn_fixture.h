#pragma once
// Helpers of the board module's suite: the fixtures of the module's tables,
// an instance made in memory from the module's own steps, and the error log.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module/instance.h"
#include "module/messages.h"
#include "test_files.h"

namespace trntest {

// The rows of a fixture file, each split at its tabs; "#" lines are comments.
inline std::vector<std::vector<std::string>> fixture_rows(const char* name) {
  std::ifstream in(std::string(TRN_TEST_FIXTURES) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cursor(line);
    std::string cell;
    while (std::getline(cursor, cell, '\t')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

constexpr const char* kLog = "C:\\ZIVRA\\trn.log";

// "Zivra200.ini" naming the error log (and any further text), the log empty.
inline void main_ini(const std::string& more = "") {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", std::string("[ErrorLog]\r\nFilename=") + kLog + "\r\n" + more);
  ztest::write_file(kLog, "");
}
inline std::string logged() { return ztest::read_file(kLog); }

// An instance made by the module's own create steps, without the frame.
class MemoryInstance {
 public:
  MemoryInstance() {
    self_ = new trn::TrnInstance{};
    std::memcpy(self_->tag, trn::kTag, sizeof trn::kTag);
    EXPECT_EQ(trn::build_settings(*self_), ZERR_OK);
    EXPECT_EQ(trn::set_defaults(*self_), ZERR_OK);
    EXPECT_EQ(trn::created(*self_), ZERR_OK);
  }
  ~MemoryInstance() {
    ZCLSETTableDestroy(self_->hTable);
    self_->hTable = 0;
    trn::destroyed(*self_);
    delete self_;
  }
  trn::TrnInstance& operator*() { return *self_; }
  trn::TrnInstance* operator->() { return self_; }

  ZERR set(DWORD id, DWORD_PTR value, DWORD size = 4, LONG index = 0) {
    return trn::set_setting(*self_, id, index, value, size);
  }
  ZERR get(DWORD id, void* out, DWORD size = 4, LONG index = 0) {
    return trn::get_setting(*self_, id, index, reinterpret_cast<DWORD_PTR>(out), size);
  }

 private:
  trn::TrnInstance* self_;
};

}  // namespace trntest
