// The numeric box's rules without a window: the locale's numeric test and
// the check behind typing, as a table of texts.
#include <gtest/gtest.h>

#include <string>

#include "number_rules.h"
#include "win/com/automation.h"
#include "windows.h"

namespace {

// A null gives VT_EMPTY and "" gives a BSTR of length zero, the two forms that is_set treats as
// not set. The caller clears the result.
VARIANT text(const char* s) {
  VARIANT v;
  VariantInit(&v);
  if (s != nullptr) {
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(zwin::ansi_to_wide(s).c_str());
  }
  return v;
}

// Changes the current user's setting, so a test that calls this must put it back. A null separator
// deletes the value. The ASSERT leaves this helper and not the calling test.
void set_decimal(const char* separator) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (separator != nullptr) {
    // Two bytes are one separator character and its closing NUL.
    RegSetValueExA(key, "sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(separator), 2);
  } else {
    RegDeleteValueA(key, "sDecimal");
  }
  RegCloseKey(key);
}

struct Case {
  const char* lower;
  const char* upper;
  const char* decimals;
  const char* candidate;
  bool valid;
};

TEST(NumberRules, CandidatesAgainstLimitsAndDecimalPlaces) {
  // Rows give the lower limit first. A limit also applies to unfinished input: with a lower limit
  // of 10, "1" is refused although "10" could follow.
  const Case cases[] = {
      {"0", "100", nullptr, "-", false},   {"0", "100", nullptr, "5", true},
      {"0", "100", nullptr, "100", true},  {"0", "100", nullptr, "1000", false},
      {"0", "100", nullptr, "+", true},    {"-100", "100", nullptr, "-", true},
      {"-100", "100", nullptr, "-10", true}, {"-100", "100", nullptr, "-101", false},
      {"10", nullptr, nullptr, "1", false}, {nullptr, nullptr, "0", ".", false},
      {nullptr, nullptr, "0", "5.", false}, {nullptr, nullptr, "2", "1.25", true},
      {nullptr, nullptr, "2", "1.253", false}, {nullptr, nullptr, nullptr, "5-", false},
      {nullptr, "-1", nullptr, "+", false}, {nullptr, nullptr, nullptr, "", true},
      {nullptr, nullptr, nullptr, "abc", false}, {nullptr, nullptr, "", "1.2345", true},
      {nullptr, nullptr, "1", ".", true},  {"", "", nullptr, "-7", true},
  };
  for (const Case& c : cases) {
    VARIANT lower = text(c.lower), upper = text(c.upper), decimals = text(c.decimals);
    // Limits takes the upper limit first, the reverse of the row's order.
    EXPECT_EQ(ztextnum::is_valid_number(c.candidate, {upper, lower, decimals}), c.valid)
        << "lower " << (c.lower ? c.lower : "-") << " upper " << (c.upper ? c.upper : "-") << " decimals "
        << (c.decimals ? c.decimals : "-") << ": " << c.candidate;
    VariantClear(&lower);
    VariantClear(&upper);
    VariantClear(&decimals);
  }
}

TEST(NumberRules, RunTimeErrorsOfLimitsAndSinglePrecision) {
  VARIANT none = text(nullptr), bad = text("ten"), upper = text("100");
  try {
    // The bad limit is read to decide whether a plus sign is allowed, before the candidate is
    // parsed, so even a plain "5" ends in error 13.
    ztextnum::is_valid_number("5", {bad, none, none});
    FAIL() << "a limit that is no number";
  } catch (const ztextnum::RuleError& e) {
    EXPECT_EQ(e.number, 13);
  }
  try {
    // One and forty zeros is 1e40, above the float maximum of about 3.4e38. The limit is needed to
    // reach the conversion.
    ztextnum::is_valid_number("1" + std::string(40, '0'), {upper, none, none});
    FAIL() << "beyond single precision";
  } catch (const ztextnum::RuleError& e) {
    EXPECT_EQ(e.number, 6);
  }
  // Without limits the value is never converted.
  EXPECT_TRUE(ztextnum::is_valid_number("1" + std::string(40, '0'), {none, none, none}));
  VariantClear(&bad);
  VariantClear(&upper);
}

TEST(NumberRules, TheNumericTestFollowsTheLocaleWhileDecimalPlacesCountAfterAPoint) {
  // Starts from the default separator, whatever an earlier run left in the registry.
  set_decimal(nullptr);
  EXPECT_EQ(ztextnum::parse_number(" -12.5 "), -12.5);
  EXPECT_FALSE(ztextnum::is_numeric("1,5"));
  EXPECT_FALSE(ztextnum::is_numeric("1e3"));
  EXPECT_FALSE(ztextnum::is_numeric("1.2.3"));
  EXPECT_FALSE(ztextnum::is_numeric("- 1"));
  VARIANT none = text(nullptr), upper = text("2"), zero = text("0");
  // With a point as separator, parsing stops at the comma and the text is no number, so neither
  // the limit nor the decimal places are reached.
  EXPECT_FALSE(ztextnum::is_valid_number("1,5", {upper, none, zero}));
  set_decimal(",");
  EXPECT_EQ(ztextnum::parse_number("1,5"), 1.5);
  EXPECT_FALSE(ztextnum::is_numeric("1.5"));
  EXPECT_TRUE(ztextnum::is_valid_number("1,5", {upper, none, zero})) << "no \".\" for the decimal-places rule";
  EXPECT_FALSE(ztextnum::is_valid_number("2,5", {upper, none, none})) << "2.5 is above the upper limit";
  // EXPECT failures do not end the test, so this line still runs after one and later tests find
  // the default separator.
  set_decimal(nullptr);
  VariantClear(&upper);
  VariantClear(&zero);
}

}  // namespace
