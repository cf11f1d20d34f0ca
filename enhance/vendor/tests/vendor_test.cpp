// The vendor key's values as the enhancement programs read them, the OEM
// edition match, and the topmost band.

#include <gtest/gtest.h>

#include <string>

#include "vendor.h"
#include "win/registry.h"
#include "win/ui/window.h"

namespace {

using osprey::kVendorKey;

// Writes exactly the given bytes and adds no NUL, so each test decides whether a terminator is
// stored. A failed ASSERT here leaves only this helper; the test that called it runs on.
void store(const char* name, DWORD type, const std::string& bytes) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(RegGetString, ReturnsTheStoredBytesOrNothing) {
  const DWORD one = 1;
  // Length 6 takes the five letters and the literal's own NUL.
  store("WithNul", REG_SZ, std::string("LORIS", 6));
  store("WithoutNul", REG_SZ, "LORIS");
  store("Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&one), sizeof one));
  // 255 letters and a NUL fill the 256-byte buffer exactly; the next value needs 257 bytes and
  // must read back as empty.
  store("Full", REG_SZ, std::string(255, 'a') + '\0');
  store("TooLong", REG_SZ, std::string(256, 'a') + '\0');
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"WithNul", std::string("LORIS", 6)},
      {"WithoutNul", "LORIS"},
      {"Number", ""},
      {"Full", std::string(255, 'a') + '\0'},
      {"TooLong", ""},
      {"Missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(osprey::vendor_value(c.value), c.expected) << c.value;
  EXPECT_EQ(osprey::RegGetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zivra\\NoSuchKey", "WithNul"), "");
}

// The code must be the edition's five letters and one NUL, six bytes in all. The 7-byte cases fail
// on length, one through a space and one through a second NUL, and the lower-case one fails on its
// letters.
TEST(OemCode, MatchesTheEditionWithOneNul) {
  struct Case {
    std::string code;
    bool matches;
  } cases[] = {
      {std::string("LORIS", 6), true},  {"LORIS", false},
      {std::string("loris", 6), false}, {std::string("LORIS \0", 7), false},
      {std::string("LORIS\0\0", 7), false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(osprey::oem_code_matches(c.code, osprey::kEditionLoris), c.matches);
}

TEST(SetTopMost, EntersAndLeavesTheBandInPlaceAndShows) {
  // Created without WS_VISIBLE, so the visibility check below proves that SetTopMost itself shows
  // the window.
  HWND window = CreateWindowExA(0, "Static", "", WS_POPUP, 10, 20, 30, 40, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(osprey::SetTopMost(window, true));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom - rect.top, 40);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ASSERT_TRUE(osprey::SetTopMost(window, false));
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  DestroyWindow(window);
}

}  // namespace
