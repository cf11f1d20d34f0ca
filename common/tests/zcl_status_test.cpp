// Status texts: every text of the table, the cut and fallback rules, and the
// translation of file error numbers.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

// Keeps the three results of one call together: the text placed in the buffer, the returned length
// and the status written through the outcome pointer.
struct TextResult {
  std::string text;
  INT returned;
  ZERR outcome;
};

// Calls with a buffer of exactly `size` bytes, so an overrun is an ASan fault.
TextResult status_text(ZERR status, INT size) {
  // The buffer is filled with a nonzero byte so that a terminator the call did not write cannot
  // appear to be there.
  std::vector<char> buffer(static_cast<size_t>(size), '\x7f');
  ZERR outcome = 12345;
  INT returned = ZCLGetZERRStatusText(status, buffer.data(), size, &outcome);
  // The bounded length equals the buffer size when no terminator is found, which the check below
  // then reports.
  std::string text(buffer.data(), strnlen(buffer.data(), buffer.size()));
  EXPECT_LT(text.size(), buffer.size()) << "not terminated";
  return {text, returned, outcome};
}

// Reads lines of the form status, tab, text. The key is the low 16 bits of the status, because the
// lookup under test uses just those: -38 is stored under 0xFFDA. If two lines share a low word,
// the later one replaces the earlier. An unreadable file gives an empty map, so callers must check
// for that first.
std::map<uint16_t, std::pair<ZERR, std::string>> load_fixture() {
  std::ifstream in(std::string(ZCL_TEST_FIXTURES) + "/status_texts.tsv", std::ios::binary);
  std::map<uint16_t, std::pair<ZERR, std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    // Lines without a tab, such as empty ones, are passed over. A line with a tab must start with
    // a number, or std::stoi throws.
    if (tab == std::string::npos) continue;
    const ZERR status = std::stoi(line.substr(0, tab));
    rows[static_cast<uint16_t>(status & 0xFFFF)] = {status, line.substr(tab + 1)};
  }
  return rows;
}

// The returned length leaves out the terminator, and 256 bytes must hold the longest text, or the
// outcome would not be ZERR_OK.
TEST(ZclStatusText, EveryTextOfTheTableReadsExactly) {
  const auto rows = load_fixture();
  ASSERT_FALSE(rows.empty()) << "fixture missing";
  for (const auto& [id, row] : rows) {
    const auto& [status, expected] = row;
    const TextResult got = status_text(status, 256);
    EXPECT_EQ(got.text, expected) << "status " << status;
    EXPECT_EQ(got.outcome, ZERR_OK) << "status " << status;
    EXPECT_EQ(got.returned, static_cast<INT>(expected.size())) << "status " << status;
  }
}

// Complements the test above: the 65536 low words that have no row must all give the fallback
// text. The asserts stop at the first mismatch, which keeps one general fault from being reported
// tens of thousands of times.
TEST(ZclStatusText, EveryOtherLowWordFallsBack) {
  const auto rows = load_fixture();
  ASSERT_FALSE(rows.empty()) << "fixture missing";
  char buffer[64];
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    if (rows.count(static_cast<uint16_t>(id)) != 0) continue;
    char expected[32];
    std::snprintf(expected, sizeof expected, "Unknown error = 0x%04x", id);
    ZERR outcome = 0;
    // The high word is set to 0xFFFF to form a negative status, yet the text shows just the four
    // digits of the low word.
    const INT returned = ZCLGetZERRStatusText(static_cast<ZERR>(id | 0xFFFF0000u), buffer, sizeof buffer, &outcome);
    ASSERT_STREQ(buffer, expected);
    ASSERT_EQ(outcome, ZERR_BAD_PARAM) << expected;
    // "Unknown error = " has 16 characters, "0x" has 2 and the zero-padded number has 4, so the
    // length is the same for each id.
    ASSERT_EQ(returned, 22);
  }
}

struct CutCase {
  // Becomes part of the GoogleTest name, so it must be unique and made of letters and digits,
  // without spaces.
  const char* what;
  ZERR status;
  INT size;
  const char* text;
  ZERR outcome;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so it must
// stay in the namespace of CutCase.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.status << " in " << c.size << " bytes"; }

class ZclStatusTextCut : public testing::TestWithParam<CutCase> {};

// The returned length is that of the text really placed, not of the full text. "General failure"
// has 15 characters: 16 bytes hold it whole, while 15 bytes give "General failur", a return of 14
// and ZERR_BUFFER_SMALL.
TEST_P(ZclStatusTextCut, PlacesTheExpectedText) {
  const CutCase& c = GetParam();
  const TextResult got = status_text(c.status, c.size);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.outcome, c.outcome);
  EXPECT_EQ(got.returned, static_cast<INT>(std::string(c.text).size()));
}

// Two rules meet here. The high word is ignored, so 0x10000 reads as 0 and gives "OK". An unknown
// status reports ZERR_BAD_PARAM even when its text is cut, so that outcome does not tell a caller
// whether the fallback text is complete.
INSTANTIATE_TEST_SUITE_P(
    Rules, ZclStatusTextCut,
    testing::Values(
        CutCase{"Known", -38, 256, "Peripheral paper jam", ZERR_OK},
        CutCase{"Zero", 0, 256, "OK", ZERR_OK},
        CutCase{"PositiveReadsByLowWord", 0x10000, 256, "OK", ZERR_OK},
        CutCase{"HighWordIgnored", 0x7FFFFFDA, 256, "Peripheral paper jam", ZERR_OK},
        CutCase{"ExactFit", -1, 16, "General failure", ZERR_OK},
        CutCase{"OneShort", -1, 15, "General failur", ZERR_BUFFER_SMALL},
        CutCase{"FiveBytes", -1, 5, "Gene", ZERR_BUFFER_SMALL},
        CutCase{"OneByteKnown", -1, 1, "", ZERR_BUFFER_SMALL},
        CutCase{"DoubleSpaceKept", -613, 256,
                "The paper thickness detection system is not calibrated.  Please perform thickness calibration.", ZERR_OK},
        CutCase{"UnknownWhole", -249, 256, "Unknown error = 0xff07", ZERR_BAD_PARAM},
        CutCase{"UnknownExactFit", -249, 23, "Unknown error = 0xff07", ZERR_BAD_PARAM},
        CutCase{"UnknownLowerCaseDigits", 0xABCD, 256, "Unknown error = 0xabcd", ZERR_BAD_PARAM},
        CutCase{"UnknownLeadingZeros", 0x12, 256, "Unknown error = 0x0012", ZERR_BAD_PARAM},
        CutCase{"UnknownCutAfterFirstDigit", -249, 20, "Unknown error = 0xf", ZERR_BAD_PARAM},
        CutCase{"UnknownCutAfterThreeDigits", -249, 22, "Unknown error = 0xff0", ZERR_BAD_PARAM},
        CutCase{"UnknownCutBeforeDigits", -249, 19, "Unknown error = 0x", ZERR_BAD_PARAM},
        CutCase{"UnknownCutInWords", -249, 8, "Unknown", ZERR_BAD_PARAM},
        CutCase{"UnknownOneByte", -249, 1, "", ZERR_BAD_PARAM}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.what); });

// A null buffer and a size below 1 have different outcomes, but both return 0 and write no
// terminator. After such a call the caller must not read the buffer as a string.
TEST(ZclStatusText, BadBufferArgumentsPlaceNothing) {
  struct Case {
    const char* what;
    bool null_buffer;
    INT size;
    ZERR outcome;
  };
  const Case cases[] = {
      {"null buffer", true, 256, ZERR_BAD_POINTER},
      {"size 0", false, 0, ZERR_BAD_PARAM},
      {"negative size", false, -5, ZERR_BAD_PARAM},
  };
  for (const Case& c : cases) {
    // There is no terminator in this array, so it is compared below with an explicit length of 4.
    char buffer[4] = {'x', 'y', 'z', 'w'};
    ZERR outcome = 12345;
    const INT returned = ZCLGetZERRStatusText(-1, c.null_buffer ? nullptr : buffer, c.size, &outcome);
    EXPECT_EQ(returned, 0) << c.what;
    EXPECT_EQ(outcome, c.outcome) << c.what;
    EXPECT_EQ(std::string(buffer, 4), "xyzw") << c.what;
  }
}

// Without an outcome pointer a cut text cannot be recognised: 7 is returned both for the cut
// "General" and for the cut fallback "Unknown". The last two calls combine the null outcome with a
// bad buffer or size, which must still return 0.
TEST(ZclStatusText, OutcomePointerMayBeNull) {
  char buffer[8];
  EXPECT_EQ(ZCLGetZERRStatusText(-1, buffer, sizeof buffer, nullptr), 7);
  EXPECT_STREQ(buffer, "General");
  EXPECT_EQ(ZCLGetZERRStatusText(-249, buffer, sizeof buffer, nullptr), 7);
  EXPECT_EQ(ZCLGetZERRStatusText(-1, nullptr, 8, nullptr), 0);
  EXPECT_EQ(ZCLGetZERRStatusText(-1, buffer, 0, nullptr), 0);
}

TEST(ZclXlateErr, MapsFileErrorNumbers) {
  struct Case {
    DWORD error;
    ZERR status;
  };
  // Numbers next to mapped ones, such as 4 and 111, check that no whole range is mapped. Error 0
  // gives ZERR_GENERAL and not ZERR_OK, so the function suits just those callers that already know
  // an operation failed.
  const Case cases[] = {
      {2, ZERR_NOT_FOUND},  {3, ZERR_NOT_FOUND},  {51, ZERR_NOT_FOUND}, {52, ZERR_NOT_FOUND},
      {53, ZERR_NOT_FOUND}, {110, ZERR_NOT_FOUND}, {5, ZERR_ACCESS},    {16, ZERR_ACCESS},
      {19, ZERR_ACCESS},    {20, ZERR_ACCESS},    {21, ZERR_ACCESS},    {65, ZERR_ACCESS},
      {0, ZERR_GENERAL},    {1, ZERR_GENERAL},    {4, ZERR_GENERAL},    {32, ZERR_GENERAL},
      {111, ZERR_GENERAL},  {0xFFFFFFFFu, ZERR_GENERAL},
  };
  for (const Case& c : cases) EXPECT_EQ(ZCLXlateErr(c.error), c.status) << "error " << c.error;
}

}  // namespace
