#pragma once
// An image-source configuration object over a copy of the fixture
// "Zivra200.ini" (or a text of the test's own) in the test's Windows folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/source_config.h"
#include "test_files.h"

namespace zrqtest {

inline constexpr const char* kMainIni = "C:\\WINDOWS\\Zivra200.ini";

inline std::string fixture_text(const std::string& name) {
  return ztest::read_file(std::string(ZRQ_TEST_FIXTURES) + "/" + name);
}

class SourceConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    install(fixture_text("Zivra200.ini"));
    ASSERT_EQ(ZVSourceConfigCreate(&object_), ZERR_OK);
    const char* file = "Zivra200.ini";
    ASSERT_EQ(ZVSourceConfigSet(object_, ZRQ_SET_szDATABASEFILE, 0, 13, reinterpret_cast<DWORD_PTR>(file)), ZERR_OK);
  }
  void TearDown() override {
    if (object_ != 0) {
      EXPECT_EQ(ZVSourceConfigDestroy(object_), ZERR_OK);
    }
  }

  static void install(const std::string& text) { ztest::write_file(kMainIni, text); }
  static std::string ini() { return ztest::read_file(kMainIni); }

  // A text setting read into a buffer of exactly `size` bytes.
  std::string text(DWORD id, LONG index, ZERR* status, DWORD size = 256) {
    std::vector<char> buffer(size, '\x7f');
    *status = ZVSourceConfigGet(object_, id, index, size, buffer.data());
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  }
  std::string text(DWORD id, LONG index) {
    ZERR status = 0;
    std::string value = text(id, index, &status);
    EXPECT_EQ(status, ZERR_OK) << std::hex << id << " of " << index;
    return value;
  }

  DWORD number(DWORD id, LONG index, ZERR* status) {
    DWORD value = 0xDEADBEEF;
    *status = ZVSourceConfigGet(object_, id, index, sizeof value, &value);
    return value;
  }
  DWORD number(DWORD id, LONG index) {
    ZERR status = 0;
    DWORD value = number(id, index, &status);
    EXPECT_EQ(status, ZERR_OK) << std::hex << id << " of " << index;
    return value;
  }

  ZERR set_text(DWORD id, LONG index, const char* value) {
    const DWORD size = value != nullptr ? static_cast<DWORD>(strlen(value) + 1) : 4;
    return ZVSourceConfigSet(object_, id, index, size, reinterpret_cast<DWORD_PTR>(value));
  }
  ZERR set_number(DWORD id, LONG index, DWORD value) {
    return ZVSourceConfigSet(object_, id, index, sizeof value, value);
  }

  HANDLE object_ = 0;
};

}  // namespace zrqtest
