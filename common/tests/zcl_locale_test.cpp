#include <gtest/gtest.h>

#include <string>

#include "test_files.h"
#include "zcl310.h"

namespace {

// The separators are read once per process; every test runs in its own
// process with its own WIN.INI.

TEST(ZclLocale, UserSeparators) {
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=,\nsThousand=.\n");
  char text[] = "1,234.50";
  EXPECT_EQ(ZCLLocalizeNumberString(text), 0);
  EXPECT_STREQ(text, "1.234,50");
  EXPECT_EQ(ZCLUnlocalizeNumberString(text), 0);
  EXPECT_STREQ(text, "1,234.50");
}

TEST(ZclLocale, DefaultsWhenNotOneCharacter) {
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=\nsThousand=ab\n");
  char text[] = "1,234.50";
  EXPECT_EQ(ZCLLocalizeNumberString(text), 0);
  EXPECT_STREQ(text, "1,234.50");
  EXPECT_EQ(ZCLUnlocalizeNumberString(nullptr), -108);
  EXPECT_EQ(ZCLLocalizeNumberString(nullptr), -108);
}

TEST(ZclLocale, ReadOncePerProcess) {
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=;\n");
  char first[] = "2.5";
  ZCLLocalizeNumberString(first);
  EXPECT_STREQ(first, "2;5");
  ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=:\n");
  char second[] = "2.5";
  ZCLLocalizeNumberString(second);
  EXPECT_STREQ(second, "2;5");
}

}  // namespace
