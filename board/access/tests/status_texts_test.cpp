/*
 * Checks the texts that AcbGlobalError gives for status codes. Codes with a text of their own are
 * compared with a fixture file, which holds bare texts, so with_code adds the code suffix first. A
 * table covers codes that fall back to a text for their family, their class or neither. The last
 * test shows that the family-named entries give the same text through one shared buffer.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acb/acb_errors.h"

namespace {

// The code is padded with blanks, not zeros: 0x1234 gives four blanks before its digits.
std::string with_code(const std::string& text, AcbStatus status) {
  char code[32];
  std::snprintf(code, sizeof code, " (0x%8lx)", static_cast<unsigned long>(status));
  return text + code;
}

struct FixtureText {
  AcbStatus code;
  std::string text;
};

// Lines of 0xCODE "text", one exact text each, in table order.
std::vector<FixtureText> read_fixture() {
  std::ifstream in(ACB_TEST_FIXTURES "/status_texts.txt");
  std::vector<FixtureText> entries;
  for (std::string line; std::getline(in, line);) {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    // The outermost quotes delimit the text, so quotes inside it are kept. A line with no quote,
    // or with only one (open equals close), is skipped.
    if (open == std::string::npos || close <= open) continue;
    entries.push_back({static_cast<AcbStatus>(std::stoul(line.substr(0, open), nullptr, 16)),
                       line.substr(open + 1, close - open - 1)});
  }
  return entries;
}

TEST(AcbGlobalError, EveryExactCodeGivesItsOwnText) {
  const std::vector<FixtureText> entries = read_fixture();
  // A fixture that fails to open reads as no entries; without this count the loop would check
  // nothing and pass.
  ASSERT_EQ(entries.size(), 211u);
  std::set<AcbStatus> codes;
  for (const FixtureText& e : entries) {
    codes.insert(e.code);
    EXPECT_EQ(AcbGlobalError(e.code), with_code(e.text, e.code)) << std::hex << e.code;
  }
  EXPECT_EQ(codes.size(), entries.size());
}

struct FallbackCase {
  AcbStatus status;
  const char* expected;
};

// Bits 28 to 31 are the class and, in class 3, the 12 bits below them the family: 0x30050001 has
// family 5 and gives the Timer text. The last two rows have exact texts.
constexpr FallbackCase kFallbackCases[] = {
    {0, "Untranslated Error (0x       0)"},
    {0x1234, "Untranslated Error (0x    1234)"},
    {0x30050001, "Untranslated Timer Error (0x30050001)"},
    {0x30019999, "Untranslated LCA Error (0x30019999)"},
    {0x30001001, "Untranslated Prim X Error (0x30001001)"},
    {0x300E9999, "Untranslated PHL Error (0x300e9999)"},
    {0x300F0001, "Untranslated Primitive Error (0x300f0001)"},
    {0x31050001, "Untranslated Primitive Error (0x31050001)"},  // family 0x105, not 5
    {0x10009999, "Untranslated Fatal Error (0x10009999)"},
    {0x20050001, "Untranslated ACBOS Error (0x20050001)"},  // family bits count only for class 3
    {0x40003021, "Untranslated Host Error (0x40003021)"},
    {0x50000001, "Untranslated Application Error (0x50000001)"},
    {0x60000001, "Untranslated Error (0x60000001)"},
    {0x70001019, "Untranslated DLL Error (0x70001019)"},
    {0x80000002, "Untranslated PROM Error (0x80000002)"},
    {0xF0000000, "Untranslated Error (0xf0000000)"},
    {0x40001010, "Host Error: Cannot open file (0x40001010)"},
    {0x30031027, "Scanner Error: Stopped Scanning  (0x30031027)"},
};

TEST(AcbGlobalError, CodesWithoutTextFallToFamilyClassOrDefault) {
  for (const FallbackCase& c : kFallbackCases) EXPECT_STREQ(AcbGlobalError(c.status), c.expected) << std::hex << c.status;
}

using TextEntry = LPCSTR(WINAPI*)(AcbStatus);
constexpr TextEntry kAliases[] = {AcbACBOSError, AcbCompError,  AcbDmaError,   AcbFatalError, AcbHostError,
                                  AcbImageError, AcbLCAError,   AcbPHLError,   AcbPieError,   AcbPrintError,
                                  AcbScanError,  AcbScsiError,  AcbUARTError};
static_assert(std::size(kAliases) == 13);

TEST(AcbGlobalError, FamilyNamedEntriesGiveTheSameTextInTheSharedBuffer) {
  constexpr AcbStatus kStatuses[] = {0x30071001, 0x4000300E, 0x30050001, 0};
  for (TextEntry alias : kAliases) {
    for (AcbStatus status : kStatuses) {
      // Copied before the alias runs, because that call writes the same buffer.
      const std::string expected = AcbGlobalError(status);
      LPCSTR text = alias(status);
      EXPECT_EQ(text, expected);
      // Compares addresses, not characters; it comes after the text check because this call
      // overwrites the text.
      EXPECT_EQ(text, AcbGlobalError(0x20001001)) << "one buffer for every entry";
    }
  }
}

}  // namespace
