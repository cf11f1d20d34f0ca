#include <gtest/gtest.h>

#include <string>

#include "processes.h"
#include "test_files.h"
#include "zcl310.h"

namespace {

// The separators are read once per process and kept, so each case runs in a
// process of its own: a separator an earlier test of this process read would
// answer instead.
using ztest::in_own_process;

TEST(ZclLocale, UserSeparators) {
  in_own_process([] {
    ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=,\nsThousand=.\n");
    char text[] = "1,234.50";
    EXPECT_EQ(ZCLLocalizeNumberString(text), 0);
    EXPECT_STREQ(text, "1.234,50");
    EXPECT_EQ(ZCLUnlocalizeNumberString(text), 0);
    EXPECT_STREQ(text, "1,234.50");
  });
}

TEST(ZclLocale, DefaultsWhenNotOneCharacter) {
  in_own_process([] {
    ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=\nsThousand=ab\n");
    char text[] = "1,234.50";
    EXPECT_EQ(ZCLLocalizeNumberString(text), 0);
    EXPECT_STREQ(text, "1,234.50");
    EXPECT_EQ(ZCLUnlocalizeNumberString(nullptr), -108);
    EXPECT_EQ(ZCLLocalizeNumberString(nullptr), -108);
  });
}

TEST(ZclLocale, ReadOncePerProcess) {
  in_own_process([] {
    ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=;\n");
    char first[] = "2.5";
    ZCLLocalizeNumberString(first);
    EXPECT_STREQ(first, "2;5");
    ztest::write_file("C:\\WINDOWS\\WIN.INI", "[intl]\nsDecimal=:\n");
    char second[] = "2.5";
    ZCLLocalizeNumberString(second);
    EXPECT_STREQ(second, "2;5");
  });
}

}  // namespace
