/*
 * Checks reading, writing, deleting and listing INI data through the ZCL profile calls, using one
 * real file, Test.ini. Most tests first set the file's text with write_ini, then call the API and
 * compare both the status and the bytes left in the buffer. The value calls mostly take the bare
 * name in kIni, while the section lister is given the full path. Because the tests share that one
 * file, each has to set up the entries it relies on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "test_files.h"
#include "win/profile.h"
#include "zcl310.h"

namespace {

constexpr const char* kIni = "Test.ini";  // in the Windows directory

// Must write the same file that the bare name in kIni reaches, or the reads would see other
// contents.
void write_ini(const std::string& text) { ztest::write_file("C:\\WINDOWS\\Test.ini", text); }

// The size is what the call is told, not the real size of the buffer, which is larger.
struct CutCase {
  const char* value;
  DWORD size;
  ZERR status;
  const char* text;
};

// A value that fills size - 1 gets the same status as one that was cut, so a caller needs a byte
// to spare for a clean 0. With size 2, "a" comes back whole and still gives -27.
TEST(ZclProfile, StringReadsAroundTheBufferSize) {
  const CutCase cases[] = {
      {"abcdefg", 8, -27, "abcdefg"},  // 7 characters fill size - 1: reported as cut
      {"abcdef", 8, 0, "abcdef"},
      {"abcdefghij", 8, -27, "abcdefg"},
      {"a", 2, -27, "a"},
      {"", 8, 0, ""},
  };
  for (const CutCase& c : cases) {
    write_ini(std::string("[S]\nK=") + c.value + "\n");
    char buffer[32];
    // If the call left out the terminator, the x bytes would follow the text and the string
    // comparison would fail.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZCLGetProfileString("S", "K", "def", buffer, c.size, kIni), c.status) << c.value;
    EXPECT_STREQ(buffer, c.text) << c.value;
  }
}

TEST(ZclProfile, MissingKeyGivesTheDefault) {
  write_ini("[S]\nK=1\n");
  char buffer[16];
  EXPECT_EQ(ZCLGetProfileString("S", "Other", "def", buffer, sizeof buffer, kIni), 0);
  EXPECT_STREQ(buffer, "def");
}

// A null section lists the section names, and a null key lists the keys of one section. Each name
// ends in a zero byte and one more closes the list: 6 for Alpha, 5 for Beta and 1 make 12. These
// are compared with memcmp because a string comparison would stop after the first name.
TEST(ZclProfile, NameListsCutAtSizeMinusTwo) {
  write_ini("[Alpha]\nA=1\n[Beta]\nB=2\n");
  char buffer[64];
  EXPECT_EQ(ZCLGetProfileString(nullptr, nullptr, "", buffer, sizeof buffer, kIni), 0);
  EXPECT_EQ(std::memcmp(buffer, "Alpha\0Beta\0\0", 12), 0);
  // The 12 bytes do not fit in 8, so the list is reported as cut.
  EXPECT_EQ(ZCLGetProfileString(nullptr, nullptr, "", buffer, 8, kIni), -27);
  EXPECT_EQ(ZCLGetProfileString("Alpha", nullptr, "", buffer, sizeof buffer, kIni), 0);
  EXPECT_EQ(std::memcmp(buffer, "A\0\0", 3), 0);
}

TEST(ZclProfile, LongReads) {
  write_ini("[S]\nNum=12abc\nNeg=-77\nLong=123456789012345678901234567890123456789012345678901234567890"
            "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890\n");
  LONG out = 0;
  EXPECT_EQ(ZCLGetProfileLong("S", "Missing", -5, &out, kIni), 0);
  EXPECT_EQ(out, -5);
  // Conversion stops at the first character that is not a digit, so 12abc reads as 12 without an
  // error.
  EXPECT_EQ(ZCLGetProfileLong("S", "Num", 0, &out, kIni), 0);
  EXPECT_EQ(out, 12);
  EXPECT_EQ(ZCLGetProfileLong("S", "Neg", 0, &out, kIni), 0);
  EXPECT_EQ(out, -77);
  // A fresh value, so that the check after the failed read proves the output was left alone.
  out = 99;
  EXPECT_EQ(ZCLGetProfileLong("S", "Long", 0, &out, kIni), -27);
  EXPECT_EQ(out, 99);
  // A null section, output pointer or file name is refused with the same status.
  EXPECT_EQ(ZCLGetProfileLong(nullptr, "K", 0, &out, kIni), -32502);
  EXPECT_EQ(ZCLGetProfileLong("S", "K", 0, nullptr, kIni), -32502);
  EXPECT_EQ(ZCLGetProfileLong("S", "K", 0, &out, nullptr), -32502);
}

// Starts without write_ini, so it relies only on entries it writes itself. Each deletion is proved
// by reading again with a default that differs from the stored value.
TEST(ZclProfile, WritesAndDeletes) {
  EXPECT_EQ(ZCLSetProfileLong("S", "N", -123, kIni), 0);
  EXPECT_EQ(ZCLSetProfileInt("S", "M", 45, kIni), 0);
  EXPECT_EQ(ZCLSetProfileString("T", "X", "text", kIni), 0);
  INT i = 0;
  EXPECT_EQ(ZCLGetProfileInt("S", "M", 0, &i, kIni), 0);
  EXPECT_EQ(i, 45);
  LONG l = 0;
  EXPECT_EQ(ZCLGetProfileLong("S", "N", 0, &l, kIni), 0);
  EXPECT_EQ(l, -123);
  EXPECT_EQ(ZCLDeleteProfileEntry(kIni, "S", "N"), 0);
  EXPECT_EQ(ZCLGetProfileLong("S", "N", 7, &l, kIni), 0);
  EXPECT_EQ(l, 7);
  // Removing the section takes X with it, so the next read falls back to its default.
  EXPECT_EQ(ZCLDeleteProfileSection(kIni, "T"), 0);
  char buffer[16];
  EXPECT_EQ(ZCLGetProfileString("T", "X", "gone", buffer, sizeof buffer, kIni), 0);
  EXPECT_STREQ(buffer, "gone");
  EXPECT_EQ(ZCLSetProfileLong(nullptr, "N", 1, kIni), -32502);
  // A value that would inject a line is refused.
  EXPECT_EQ(ZCLSetProfileString("S", "K", "a\r\n[Evil]", kIni), -13);
}

// The text mixes a comment, a blank line, an indented header, both kinds of line end and a last
// line with none; all three headers must still be found.
TEST(ZclProfile, SectionListByReadingTheText) {
  write_ini("; comment\n\n[One]\nA=1\n  [Two]\r\nB=2\n[Three]");
  char buffer[64];
  DWORD count = 0, length = 0;
  ASSERT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), 0);
  EXPECT_EQ(count, 3u);
  // Each name counts with its zero byte, and two more zero bytes close the list, 16 in all.
  EXPECT_EQ(length, 4u + 4u + 6u + 2u);
  EXPECT_EQ(std::memcmp(buffer, "One\0Two\0Three\0\0\0", 16), 0);
  // Only the counts.
  EXPECT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", nullptr, 0, &count, &length), 0);
  EXPECT_EQ(count, 3u);
}

// A byte-order mark an editor put at the start hides no section, from the
// list read as text or from the values read through the platform.
TEST(ZclProfile, AByteOrderMarkHidesNoSection) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"before the first header", "\xEF\xBB\xBF[One]\nA=1\n[Two]\n"},
      {"alone on the first line", "\xEF\xBB\xBF\r\n[One]\r\nA=1\r\n[Two]\r\n"},
      {"before blanks and the header", "\xEF\xBB\xBF  [One]\nA=1\n[Two]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_ini(c.text);
    char buffer[64];
    DWORD count = 0, length = 0;
    ASSERT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::memcmp(buffer, "One\0Two\0\0\0", 10), 0);
    LONG a = 0;
    // The default 7 differs from the stored 1, so a header hidden by the mark would show up as 7.
    EXPECT_EQ(ZCLGetProfileLong("One", "A", 7, &a, "C:\\WINDOWS\\Test.ini"), 0);
    EXPECT_EQ(a, 1);
  }
}

// A file larger than the profile calls read, whatever its lines, is read
// no further than that bound: a file of 4 GiB without a line end answers
// at once.
TEST(ZclProfile, SectionListOfAFileTooLargeFailsAtTheBound) {
  write_ini("[One]\n");
  // The truncate call belongs to the host system and needs the host's path, not the Windows one.
  const std::string path = ztest::native("C:\\WINDOWS\\Test.ini");
  // Growing the file this way adds zero bytes and no line end. The LL suffix keeps the shift from
  // overflowing an int.
  ASSERT_EQ(::truncate(path.c_str(), 4LL << 30), 0);
  char buffer[64];
  DWORD count = 0, length = 0;
  EXPECT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), -12);
  // The bound itself is still accepted: a file of exactly this size lists its one section.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(zwin::kMostProfileBytes)), 0);
  EXPECT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), 0);
  EXPECT_EQ(count, 1u);
}

// The unclosed [Three ends the scan, so the well-formed [Four] after it is not listed, yet the
// status stays 0.
TEST(ZclProfile, SectionListStopsAtAnUnclosedName) {
  write_ini("[One]\n[Two]\n[Three\n[Four]\n");
  char buffer[64];
  DWORD count = 0, length = 0;
  ASSERT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::memcmp(buffer, "One\0Two\0\0\0", 10), 0);
}

// A cut list still returns 0. The caller learns of the cut from the length, which reports the full
// 13 bytes needed against the 9 given.
TEST(ZclProfile, SectionListCutsToTheBuffer) {
  write_ini("[Alpha]\n[Beta]\n");
  char buffer[9];
  std::memset(buffer, 'x', sizeof buffer);
  DWORD count = 0, length = 0;
  ASSERT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Test.ini", buffer, sizeof buffer, &count, &length), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(length, 6u + 5u + 2u);
  EXPECT_EQ(std::memcmp(buffer, "Alpha\0", 6), 0);
  EXPECT_EQ(buffer[sizeof buffer - 1], '\0');
  EXPECT_EQ(ZCLGetProfileSections("C:\\WINDOWS\\Missing.ini", buffer, sizeof buffer, &count, &length), -12);
}

}  // namespace
