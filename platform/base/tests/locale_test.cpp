/*
 * Checks that GetLocaleInfoA takes the decimal and thousands separators from the user's registry
 * settings, falls back to "." and ",", and reports sizes and errors. The registry outlives a test,
 * so the test that writes the values deletes them again at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

namespace {

// A failed call becomes "?", which matches no expected separator, so the failure shows as a
// mismatch.
std::string info(LCTYPE type) {
  char buffer[8] = {};
  return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) > 0 ? std::string(buffer) : "?";
}

// Returns void because ASSERT_EQ leaves the function without a value.
void set_international(const char* name, const char* value) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Null removes the entry, while "" stores one byte, the terminator.
  if (value != nullptr) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  } else {
    RegDeleteValueA(key, name);
  }
  RegCloseKey(key);
}

TEST(Locale, SeparatorsFollowTheUsersSettingsWithDefaults) {
  set_international("sDecimal", nullptr);
  set_international("sThousand", nullptr);
  EXPECT_EQ(info(LOCALE_SDECIMAL), ".");
  EXPECT_EQ(info(LOCALE_STHOUSAND), ",");

  set_international("sDecimal", ",");
  set_international("sThousand", ".");
  EXPECT_EQ(info(LOCALE_SDECIMAL), ",");
  EXPECT_EQ(info(LOCALE_STHOUSAND), ".");
  set_international("sDecimal", "");  // an empty separator is no separator
  EXPECT_EQ(info(LOCALE_SDECIMAL), ".");
  set_international("sDecimal", nullptr);
  set_international("sThousand", nullptr);
}

TEST(Locale, SizesAndBadArguments) {
  // A null buffer of size 0 asks for the needed size: one separator and the terminator make 2.
  EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, nullptr, 0), 2);
  char one[1] = {'x'};
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, one, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(one[0], 'x');
  char buffer[8];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x12345, buffer, sizeof buffer), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
