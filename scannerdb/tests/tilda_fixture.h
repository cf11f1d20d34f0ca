#pragma once
// A scanner database handle on a copy of the fixture "BPDRIVER.DAT" in the
// driver folder that the test's "Zivra200.ini" names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"
#include "tilda310.h"

namespace tildatest {

inline constexpr const char* kDriverDir = "C:\\ZIVRA\\DRIVERS";
inline constexpr const char* kDatabase = "C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT";

inline std::string fixture_text() {
  return ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT");
}

// The texts of a NUL-separated list closed by a further NUL.
inline std::vector<std::string> split_list(const char* list, INT length) {
  std::vector<std::string> texts;
  for (INT at = 0; at + 1 < length;) {
    texts.emplace_back(list + at);
    at += static_cast<INT>(texts.back().size()) + 1;
  }
  return texts;
}

class TildaTest : public testing::Test {
 protected:
  void SetUp() override {
    install(fixture_text());
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", std::string("[Defaults]\r\nDirectory=") + kDriverDir + "\r\n");
    ASSERT_EQ(TIL_Create(&handle_), ZERR_OK);
    ASSERT_EQ(TIL_SetDriverPath(handle_, kDriverDir), ZERR_OK);
  }
  void TearDown() override {
    if (handle_ != 0) {
      EXPECT_EQ(TIL_Destroy(handle_), ZERR_OK);
    }
  }

  static void install(const std::string& text) { ztest::write_file(kDatabase, text); }

  // A text read through a call into a buffer of exactly `size` bytes.
  template <class Call>
  static std::string read_text(Call call, INT size, ZERR* status) {
    std::vector<char> buffer(static_cast<size_t>(size), '\x7f');
    *status = call(buffer.data(), size);
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  }

  TILHandle handle_ = 0;
};

}  // namespace tildatest
