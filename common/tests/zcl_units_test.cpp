// Units and numbers: English and metric lengths, Funit packing and
// conversion, integer and fixed-point text.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

constexpr ZERR kDpiUnknown = -57;
constexpr ZERR kBadUnit = -198;
// Preset in output variables to show that a failing call wrote nothing. No case expects it as a
// real result.
constexpr LONG kUntouched = 777;

// ---- English and metric ----

struct LengthCase {
  const char* what;
  // Both directions have the same signature, so one table and one loop can serve them.
  ZERR (*convert)(LONG, LONG*);
  LONG in;
  ZERR status;
  LONG out;  // kUntouched when nothing may be written
};

// English to metric works as value * 127 / 50, metric to English as value * 50 / 127. Positive
// results are rounded by the remainder: 25 * 127 = 3175 gives 63 with remainder 25 and becomes 64,
// while 12 gives 30 with remainder 24 and stays. Negative results are cut toward zero, so -1 gives
// -2 and not -3. The English side must lie within plus or minus 1000000, whether it is the input
// or the result.
TEST(ZclUnits, EnglishAndMetric) {
  constexpr auto e2m = ZCLConvertENGLISHtoMETRIC;
  constexpr auto m2e = ZCLConvertMETRICtoENGLISH;
  const LengthCase cases[] = {
      {"1000 in/100", e2m, 1000, ZERR_OK, 2540},
      {"remainder 27 rounds up", e2m, 1, ZERR_OK, 3},
      {"zero", e2m, 0, ZERR_OK, 0},
      {"remainder 4", e2m, 2, ZERR_OK, 5},
      {"remainder 24 stays", e2m, 12, ZERR_OK, 30},
      {"remainder 25 rounds up", e2m, 25, ZERR_OK, 64},
      {"negative truncates", e2m, -1, ZERR_OK, -2},
      {"negative exact", e2m, -1000, ZERR_OK, -2540},
      {"upper limit", e2m, 1000000, ZERR_OK, 2540000},
      {"lower limit", e2m, -1000000, ZERR_OK, -2540000},
      {"above limit", e2m, 1000001, ZERR_BAD_PARAM, kUntouched},
      {"below limit", e2m, -1000001, ZERR_BAD_PARAM, kUntouched},
      {"smallest LONG", e2m, INT_MIN, ZERR_BAD_PARAM, kUntouched},
      {"largest LONG", e2m, INT_MAX, ZERR_BAD_PARAM, kUntouched},
      {"2540 cm/100", m2e, 2540, ZERR_OK, 1000},
      {"remainder 50 stays", m2e, 1, ZERR_OK, 0},
      {"remainder 23", m2e, 3, ZERR_OK, 1},
      {"remainder 100 rounds up", m2e, 2, ZERR_OK, 1},
      {"zero", m2e, 0, ZERR_OK, 0},
      {"negative exact", m2e, -2540, ZERR_OK, -1000},
      {"negative truncates", m2e, -3, ZERR_OK, -1},
      {"result at limit", m2e, 2540000, ZERR_OK, 1000000},
      {"result at limit after rounding", m2e, 2540001, ZERR_OK, 1000000},
      {"result rounds past limit", m2e, 2540002, ZERR_BAD_PARAM, kUntouched},
      {"result below limit", m2e, -2540003, ZERR_BAD_PARAM, kUntouched},
      // The product overflows 32 bits: still only a range error.
      {"largest LONG", m2e, INT_MAX, ZERR_BAD_PARAM, kUntouched},
      {"smallest LONG", m2e, INT_MIN, ZERR_BAD_PARAM, kUntouched},
  };
  for (const LengthCase& c : cases) {
    // Some cases of both directions have the same name, so the message has to say which one
    // failed.
    const char* direction = c.convert == e2m ? "english to metric: " : "metric to english: ";
    LONG out = kUntouched;
    EXPECT_EQ(c.convert(c.in, &out), c.status) << direction << c.what;
    EXPECT_EQ(out, c.out) << direction << c.what;
    // The null pointer is reported even for inputs that are out of range, so it is checked before
    // the value.
    EXPECT_EQ(c.convert(c.in, nullptr), ZERR_BAD_POINTER) << direction << c.what;
  }
}

// ---- Funit ----

struct CreateCase {
  // One packing to check. Unlike the length cases, a failure here is expected to write the output,
  // as 0.
  const char* what;
  INT unit;
  double value;
  ZERR status;
  Funit bits;
};

// A Funit has the unit in its top byte, then a sign bit, seven exponent bits biased by 0x40 and a
// 16-bit mantissa read as a fraction from one half up to one. One inch is 0x01418000: unit 1,
// exponent 0x41 - 0x40 = 1, mantissa 0x8000 / 0x10000 = 0.5, and 0.5 * 2 = 1. Rounding the
// mantissa can carry into the exponent, as 0.999995 shows, and at the largest exponent that carry
// is an overflow. A value too small to hold becomes zero but keeps its unit.
TEST(ZclFunit, Create) {
  const double inf = std::numeric_limits<double>::infinity();
  const CreateCase cases[] = {
      {"one inch", 1, 1.0, ZERR_OK, 0x01418000},
      {"minus one inch", 1, -1.0, ZERR_OK, 0x01C18000},
      {"half", 1, 0.5, ZERR_OK, 0x01408000},
      {"300 pixels", 4, 300.0, ZERR_OK, 0x04499600},
      {"third of a cm", 2, 1.0 / 3.0, ZERR_OK, 0x023FAAAB},
      {"zero", 2, 0.0, ZERR_OK, 0x02000000},
      {"negative zero", 2, -0.0, ZERR_OK, 0x02000000},
      {"rounds up to the next exponent", 1, 0.999995, ZERR_OK, 0x01418000},
      {"largest exponent", 1, std::ldexp(1.5, 62), ZERR_OK, 0x017FC000},
      {"exponent overflow", 1, std::ldexp(1.0, 63), ZERR_BAD_PARAM, 0},
      {"rounding into overflow", 1, std::ldexp(0.999995, 63), ZERR_BAD_PARAM, 0},
      {"underflow", 1, 1e-30, ZERR_OK, 0x01000000},
      {"unit 0", 0, 1.0, ZERR_BAD_PARAM, 0},
      {"unit 3", 3, 1.0, ZERR_BAD_PARAM, 0},
      {"unit 5", 5, 1.0, ZERR_BAD_PARAM, 0},
      {"unit 0x101", 0x101, 1.0, ZERR_BAD_PARAM, 0},
      {"nan", 1, std::nan(""), ZERR_BAD_PARAM, 0},
      {"infinity", 2, -inf, ZERR_BAD_PARAM, 0},
  };
  for (const CreateCase& c : cases) {
    // The preset value shows that refused input still clears the output to 0.
    Funit out = 0xDEADBEEF;
    EXPECT_EQ(ZCLFunitCreate(c.unit, c.value, &out), c.status) << c.what;
    EXPECT_EQ(out, c.bits) << c.what << std::hex << " got 0x" << out;
  }
  EXPECT_EQ(ZCLFunitCreate(1, 1.0, nullptr), ZERR_BAD_POINTER);
}

// The reverse of CreateCase: packed bits go in, a unit and a double come out.
struct CrackCase {
  const char* what;
  Funit bits;
  ZERR status;
  WORD unit;
  double value;
};

// Inches and centimetres are rounded to four decimals, so the packed third gives 0.3333. Pixels
// are cut toward zero: in 0x04499660 the mantissa 0x9660 / 0x10000 times 2^9 is 300.75, which
// gives 300. An exponent field of 0 means zero whatever the mantissa holds.
TEST(ZclFunit, Crack) {
  const CrackCase cases[] = {
      {"one inch", 0x01418000, ZERR_OK, 1, 1.0},
      {"minus one inch", 0x01C18000, ZERR_OK, 1, -1.0},
      {"zero", 0x02000000, ZERR_OK, 2, 0.0},
      {"zero exponent ignores mantissa", 0x0200FFFF, ZERR_OK, 2, 0.0},
      {"third rounded to 4 decimals", 0x023FAAAB, ZERR_OK, 2, 0.3333},
      {"just under 2 rounds to 2", 0x0141FFFF, ZERR_OK, 1, 2.0},
      {"pixels truncate", 0x04499660, ZERR_OK, 4, 300.0},  // 300.75
      {"negative pixels truncate", 0x04C99660, ZERR_OK, 4, -300.0},
      {"largest", 0x017FFFFF, ZERR_OK, 1, std::ldexp(65535.0, 47)},
      {"unit 0", 0x00418000, kBadUnit, 0, 0.0},
      {"unit 3", 0x03418000, kBadUnit, 0, 0.0},
      {"unit 0xFF", 0xFF418000, kBadUnit, 0, 0.0},
  };
  for (const CrackCase& c : cases) {
    WORD unit = 0;
    double value = 0.0;
    EXPECT_EQ(ZCLFunitCrack(c.bits, &unit, &value), c.status) << c.what;
    EXPECT_EQ(unit, c.unit) << c.what;
    EXPECT_DOUBLE_EQ(value, c.value) << c.what;
  }
  WORD unit = 0;
  double value = 0.0;
  EXPECT_EQ(ZCLFunitCrack(0x01418000, nullptr, &value), ZERR_BAD_POINTER);
  EXPECT_EQ(ZCLFunitCrack(0x01418000, &unit, nullptr), ZERR_BAD_POINTER);
}

// Not all of these values fit 16 mantissa bits exactly. -2.54 is packed as about -2.53998, and the
// rounding to four decimals in ZCLFunitCrack brings it back. The pixel values are whole numbers
// that the mantissa holds exactly, so cutting does not change them.
TEST(ZclFunit, CreateThenCrackKeepsRepresentableValues) {
  const struct {
    INT unit;
    double value;
  } cases[] = {{1, 1.0}, {1, 8.5}, {2, -2.54}, {2, 0.0001}, {4, 6600.0}, {4, -1.0}, {1, 1024.25}};
  for (const auto& c : cases) {
    Funit bits = 0;
    ASSERT_EQ(ZCLFunitCreate(c.unit, c.value, &bits), ZERR_OK);
    WORD unit = 0;
    double value = 0.0;
    ASSERT_EQ(ZCLFunitCrack(bits, &unit, &value), ZERR_OK);
    EXPECT_EQ(unit, c.unit);
    EXPECT_DOUBLE_EQ(value, c.value) << c.value;
  }
}

// Lets the tables below state a unit and a value instead of packed bits. They thereby rely on
// ZCLFunitCreate, and a failure there is reported at this point.
Funit make_funit(INT unit, double value) {
  Funit bits = 0;
  EXPECT_EQ(ZCLFunitCreate(unit, value, &bits), ZERR_OK);
  return bits;
}

// The target is a unit number as in ZCLFunitCreate: 1 for inches, 2 for centimetres, 4 for pixels.
struct ConvertCase {
  const char* what;
  Funit bits;
  DWORD dpi;
  INT target;
  ZERR status;
  double value;  // when status is 0
};

// A dpi of 0 means unknown and is accepted when source and target units are equal. Otherwise it
// fails, even from inches to centimetres, where the factor 2.54 alone would do. This check comes
// before the one on the target: unit 3 with dpi 0 gives kDpiUnknown, with dpi 300 kBadUnit. Pixel
// results are cut toward zero, so 1.5 cm at 200 dpi, about 118.11, gives 118.
TEST(ZclFunit, Convert) {
  const ConvertCase cases[] = {
      {"inches to cm without dpi", make_funit(1, 2.0), 0, 2, kDpiUnknown, 0},
      {"inches to cm", make_funit(1, 2.0), 300, 2, ZERR_OK, 5.08},
      {"cm to inches", make_funit(2, 254.0), 300, 1, ZERR_OK, 100.0},
      {"same unit without dpi", make_funit(1, 2.0), 0, 1, ZERR_OK, 2.0},
      {"pixels to pixels without dpi", make_funit(4, 600.0), 0, 4, ZERR_OK, 600.0},
      {"inches to pixels", make_funit(1, 2.0), 300, 4, ZERR_OK, 600.0},
      {"inches to pixels truncates", make_funit(1, 1.25), 1, 4, ZERR_OK, 1.0},
      {"negative inches to pixels", make_funit(1, -1.25), 1, 4, ZERR_OK, -1.0},
      {"cm to pixels", make_funit(2, 1.5), 200, 4, ZERR_OK, 118.0},
      {"pixels to inches", make_funit(4, 600.0), 300, 1, ZERR_OK, 2.0},
      {"pixels to cm", make_funit(4, 600.0), 300, 2, ZERR_OK, 5.08},
      {"pixels to inches without dpi", make_funit(4, 600.0), 0, 1, kDpiUnknown, 0},
      {"bad target", make_funit(1, 2.0), 300, 3, kBadUnit, 0},
      {"bad target without dpi", make_funit(1, 2.0), 0, 3, kDpiUnknown, 0},
      {"bad source unit", 0x03418000, 300, 1, kBadUnit, 0},
  };
  for (const ConvertCase& c : cases) {
    double out = -12345.0;
    EXPECT_EQ(ZCLFunitConvert(c.bits, c.dpi, c.target, &out), c.status) << c.what;
    // A failed conversion must leave the output as it was, so the preset value is expected back.
    EXPECT_NEAR(out, c.status == ZERR_OK ? c.value : -12345.0, 1e-9) << c.what;
  }
  EXPECT_EQ(ZCLFunitConvert(make_funit(1, 2.0), 300, 2, nullptr), ZERR_BAD_POINTER);
}

// The result must also fit a LONG, whose range is not symmetric: 2^31 pixels overflow, but -2^31
// is just INT_MIN and passes. A value already in pixels needs no dpi.
TEST(ZclFunit, ToPixels) {
  const struct {
    const char* what;
    Funit bits;
    DWORD dpi;
    ZERR status;
    LONG pixels;
  } cases[] = {
      {"two inches", make_funit(1, 2.0), 300, ZERR_OK, 600},
      {"minus two inches", make_funit(1, -2.0), 300, ZERR_OK, -600},
      {"centimetres", make_funit(2, 3.0), 100, ZERR_OK, 118},
      {"2^30 pixels", make_funit(4, std::ldexp(1.0, 30)), 0, ZERR_OK, 1 << 30},
      {"2^31 pixels", make_funit(4, std::ldexp(1.0, 31)), 0, ZERR_MUL_OVERFLOW, kUntouched},
      {"-2^31 pixels", make_funit(4, -std::ldexp(1.0, 31)), 0, ZERR_OK, INT_MIN},
      {"huge inches", make_funit(1, std::ldexp(1.0, 62)), 0xFFFFFFFF, ZERR_MUL_OVERFLOW, kUntouched},
      {"no dpi", make_funit(2, 1.0), 0, kDpiUnknown, kUntouched},
      {"bad unit", 0x05418000, 300, kBadUnit, kUntouched},
  };
  for (const auto& c : cases) {
    // The sentinel stays in place for each failing status, overflow included.
    LONG out = kUntouched;
    EXPECT_EQ(ZCLFunitToPixels(c.bits, c.dpi, &out), c.status) << c.what;
    EXPECT_EQ(out, c.pixels) << c.what;
  }
  EXPECT_EQ(ZCLFunitToPixels(make_funit(1, 2.0), 300, nullptr), ZERR_BAD_POINTER);
}

// ---- Integer text ----

struct ParseCase {
  // The parsers report no errors. Null, empty or unusable text gives 0, which a caller cannot tell
  // from a real zero.
  const char* what;
  LONG (*parse)(LPCSTR);
  const char* text;
  LONG value;
};

// The two wrappers give these functions the exact pointer type that the table holds.
LONG ascii_to_int(LPCSTR text) { return ZCLAsciiToInt(text); }
LONG hex_to_int(LPCSTR text) { return ZCLHexAsciiToInt(text); }

// Each parser stops after a fixed number of digits: 11 for ZCLatol, 6 for ZCLAsciiToInt, 5 for
// ZCLHexAsciiToInt and 9 for ZCLHexAsciiToLong. A minus sign is not counted, as "-999999" shows.
// Within that number the long versions wrap at 32 bits: nine hex digits 123456789 lose the leading
// 1 and give 0x23456789. Leading blanks, a plus sign and a "0x" prefix are not skipped, so parsing
// ends there with the value so far, 0.
TEST(ZclNumbers, Parse) {
  const ParseCase cases[] = {
      {"atol", ZCLatol, "123", 123},
      {"atol negative", ZCLatol, "-45", -45},
      {"atol stops at non-digit", ZCLatol, "12ab", 12},
      {"atol no white space", ZCLatol, " 12", 0},
      {"atol no plus", ZCLatol, "+5", 0},
      {"atol empty", ZCLatol, "", 0},
      {"atol sign alone", ZCLatol, "-", 0},
      {"atol null", ZCLatol, nullptr, 0},
      {"atol largest", ZCLatol, "2147483647", INT_MAX},
      {"atol smallest", ZCLatol, "-2147483648", INT_MIN},
      {"atol wraps", ZCLatol, "2147483648", INT_MIN},
      {"atol wraps to zero", ZCLatol, "4294967296", 0},
      {"atol 11 digits", ZCLatol, "123456789012", -539222987},  // 12345678901 mod 2^32
      {"atoi", ascii_to_int, "-999999", -999999},
      {"atoi 6 digits", ascii_to_int, "1234567", 123456},
      {"atoi stops", ascii_to_int, "12x3", 12},
      {"atoi no white space", ascii_to_int, " 1", 0},
      {"atoi null", ascii_to_int, nullptr, 0},
      {"hex int", hex_to_int, "ff", 255},
      {"hex int mixed case", hex_to_int, "FfFfF", 0xFFFFF},
      {"hex int 5 digits", hex_to_int, "123456", 0x12345},
      {"hex int no prefix", hex_to_int, "0x10", 0},
      {"hex int no sign", hex_to_int, "-1", 0},
      {"hex int stops", hex_to_int, "aG", 0xA},
      {"hex int null", hex_to_int, nullptr, 0},
      {"hex long", ZCLHexAsciiToLong, "7fffffff", INT_MAX},
      {"hex long all ones", ZCLHexAsciiToLong, "FFFFFFFF", -1},
      {"hex long high bit", ZCLHexAsciiToLong, "abcdef01", static_cast<LONG>(0xABCDEF01u)},
      {"hex long 9 digits", ZCLHexAsciiToLong, "123456789", 0x23456789},
      {"hex long stops at 9", ZCLHexAsciiToLong, "1234567890", 0x23456789},
      {"hex long null", ZCLHexAsciiToLong, nullptr, 0},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(c.parse(c.text), c.value) << c.what;
}

// The sign is written for any radix, so -255 in radix 16 is "-FF" and not a two's complement
// pattern. A radix outside 2 to 16 writes nothing but still returns the buffer, so the return
// value does not signal the error.
TEST(ZclNumbers, Ltoa) {
  const struct {
    LONG value;
    INT radix;
    const char* text;  // null: buffer untouched
  } cases[] = {
      {-255, 16, "-FF"},
      {0, 10, "0"},
      {0, 2, "0"},
      {255, 2, "11111111"},
      {123, 7, "234"},
      {-1, 10, "-1"},
      {INT_MAX, 16, "7FFFFFFF"},
      {INT_MIN, 10, "-2147483648"},
      {INT_MIN, 2, "-10000000000000000000000000000000"},
      {5, 0, nullptr},
      {5, 1, nullptr},
      {5, 17, nullptr},
      {5, -2, nullptr},
  };
  for (const auto& c : cases) {
    // INT_MIN in radix 2 is the longest result: a sign, 32 digits and the terminator make 34
    // bytes. The caller has to provide them, as the function takes no size.
    std::vector<char> buffer(34, '#');  // the most ltoa writes
    // Ends the pattern, so that an untouched buffer can be compared as a string.
    buffer.back() = '\0';
    const std::string before(buffer.data());
    EXPECT_EQ(ZCLltoa(c.value, buffer.data(), c.radix), buffer.data());
    EXPECT_EQ(std::string(buffer.data()), c.text != nullptr ? c.text : before) << c.value << " radix " << c.radix;
  }
  EXPECT_EQ(ZCLltoa(5, nullptr, 10), nullptr);
}

// Two kinds of failure look different. A radix outside 2 to 16 or a size below 2 leaves the buffer
// untouched, while a valid call whose text does not fit stores an empty string. The size includes
// the terminator: INT_MIN in radix 10 has 11 characters, so 12 bytes hold it and 11 do not.
// Without is_signed, -1 is written as the unsigned 4294967295.
TEST(ZclNumbers, IntToAscii) {
  const struct {
    LONG value;
    INT radix;
    BOOL is_signed;
    INT size;
    const char* text;  // null: buffer untouched
  } cases[] = {
      {-1, 16, FALSE, 16, "FFFFFFFF"},
      {-1, 16, TRUE, 16, "-1"},
      {-1, 10, FALSE, 16, "4294967295"},
      {255, 16, TRUE, 16, "FF"},
      {0, 2, FALSE, 2, "0"},
      {INT_MIN, 10, TRUE, 12, "-2147483648"},  // exactly fits
      {INT_MIN, 10, TRUE, 11, ""},             // does not fit
      {99, 10, FALSE, 3, "99"},
      {100, 10, FALSE, 3, ""},
      {5, 1, FALSE, 16, nullptr},
      {5, 17, FALSE, 16, nullptr},
      {5, 10, FALSE, 1, nullptr},
      {5, 10, FALSE, 0, nullptr},
      {5, 10, FALSE, -4, nullptr},
  };
  for (const auto& c : cases) {
    // Exactly `size` bytes so an overrun is an ASan fault.
    std::vector<char> buffer(static_cast<size_t>(std::max(c.size, 1)), '#');
    // The whole buffer is kept for comparison, since untouched contents have no terminator and
    // cannot be read as a string.
    const std::vector<char> before = buffer;
    EXPECT_EQ(ZCLIntToAscii(c.value, c.radix, c.is_signed, buffer.data(), c.size), buffer.data());
    if (c.text == nullptr) {
      EXPECT_EQ(buffer, before) << c.value << " radix " << c.radix << " size " << c.size;
    } else {
      EXPECT_EQ(std::string(buffer.data()), c.text) << c.value << " radix " << c.radix << " size " << c.size;
    }
  }
  EXPECT_EQ(ZCLIntToAscii(5, 10, FALSE, nullptr, 16), nullptr);
}

// ---- Fixed point ----

TEST(ZclFixedPoint, Mtoa) {
  // The value counts units of the last decimal, so -12345 with 2 decimals is -123.45. Small values
  // are padded with zeros until one digit stands before the point: 5 becomes 0.05. A size below 2
  // or decimals outside 0 to 3 give ZERR_BAD_POINTER and write nothing, while a text that does not
  // fit gives ZERR_BUFFER_SMALL and an empty string.
  const struct {
    LONG value;
    INT size;
    INT decimals;
    ZERR status;
    const char* text;  // null: buffer untouched
  } cases[] = {
      {5, 16, 2, ZERR_OK, "0.05"},
      {-12345, 16, 2, ZERR_OK, "-123.45"},
      {7, 16, 0, ZERR_OK, "7"},
      {0, 16, 3, ZERR_OK, "0.000"},
      {0, 16, 0, ZERR_OK, "0"},
      {-5, 16, 2, ZERR_OK, "-0.05"},
      {1000, 16, 3, ZERR_OK, "1.000"},
      {10, 16, 1, ZERR_OK, "1.0"},
      {INT_MAX, 16, 0, ZERR_OK, "2147483647"},
      {INT_MIN, 13, 3, ZERR_OK, "-2147483.648"},  // the longest text, exactly fits
      {INT_MIN, 12, 3, ZERR_BUFFER_SMALL, ""},
      {123, 4, 0, ZERR_OK, "123"},
      {1234, 4, 0, ZERR_BUFFER_SMALL, ""},
      {5, 5, 2, ZERR_OK, "0.05"},
      {5, 4, 2, ZERR_BUFFER_SMALL, ""},
      {2, 2, 0, ZERR_OK, "2"},
      {5, 1, 2, ZERR_BAD_POINTER, nullptr},
      {5, 0, 2, ZERR_BAD_POINTER, nullptr},
      {5, 16, -1, ZERR_BAD_POINTER, nullptr},
      {5, 16, 4, ZERR_BAD_POINTER, nullptr},
  };
  for (const auto& c : cases) {
    // The flag must not change the text or the status in any of these cases.
    for (BOOL flag : {FALSE, TRUE}) {
      // At least one byte is allocated, because a size of 0 could give a null pointer, and that
      // would test the pointer check instead of the size check.
      std::vector<char> buffer(static_cast<size_t>(std::max(c.size, 1)), '#');
      const std::vector<char> before = buffer;
      EXPECT_EQ(ZCLmtoa(c.value, buffer.data(), c.size, flag, c.decimals), c.status)
          << c.value << " size " << c.size << " decimals " << c.decimals;
      if (c.text == nullptr) {
        EXPECT_EQ(buffer, before) << c.value;
      } else {
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.value << " size " << c.size;
      }
    }
  }
  EXPECT_EQ(ZCLmtoa(5, nullptr, 16, FALSE, 2), ZERR_BAD_POINTER);
}

TEST(ZclFixedPoint, Atom) {
  // One text of 32 digits and one of 33 stand on both sides of the number of integer digits that
  // is read.
  const std::string digits32(32, '9');
  const std::string digits33(33, '9');
  const struct {
    const char* what;
    std::string text;
    // Limits the digits before the point, not those after it.
    INT max_digits;
    INT decimals;
    ZERR status;
    // ZERR_OK does not prove that a value was stored. With more integer digits than max_digits, as
    // in "123456" with 5, the call succeeds and leaves the output alone, so a caller has to preset
    // it to notice.
    LONG out;  // kUntouched when nothing may be written
  } cases[] = {
      {"blank, sign, fraction", " -1.5", 5, 2, ZERR_OK, -150},
      {"too many integer digits", "123456", 5, 2, ZERR_OK, kUntouched},
      {"surplus fraction digits ignored", "2.999", 5, 2, ZERR_OK, 299},
      {"whole number", "12345", 5, 2, ZERR_OK, 1234500},
      {"blank after sign", "- 3", 5, 0, ZERR_OK, -3},
      {"tabs and missing decimals", "\t 42.1", 5, 3, ZERR_OK, 42100},
      {"four decimals", "1.2x", 5, 4, ZERR_OK, 12000},
      {"no integer digits", ".5", 5, 2, ZERR_OK, 50},
      {"point alone", "1.", 5, 2, ZERR_OK, 100},
      {"blank before point ends", "1 .5", 5, 2, ZERR_OK, 100},
      {"no digits", "abc", 5, 2, ZERR_OK, 0},
      {"empty", "", 5, 2, ZERR_OK, 0},
      {"plus not accepted", "+5", 5, 0, ZERR_OK, 0},
      {"max digits 0", "0.5", 0, 1, ZERR_OK, kUntouched},
      {"largest", "21474836.47", 10, 2, ZERR_OK, INT_MAX},
      {"largest plus one", "21474836.48", 10, 2, ZERR_MUL_OVERFLOW, kUntouched},
      {"smallest", "-21474836.48", 10, 2, ZERR_OK, INT_MIN},
      {"smallest minus one", "-21474836.49", 10, 2, ZERR_MUL_OVERFLOW, kUntouched},
      {"scaled beyond", "2147484", 10, 3, ZERR_MUL_OVERFLOW, kUntouched},
      {"32 digits", digits32, 40, 4, ZERR_MUL_OVERFLOW, kUntouched},
      {"33 digits read as 32", digits33, 32, 0, ZERR_MUL_OVERFLOW, kUntouched},
      {"33 digits over 31", digits33, 31, 0, ZERR_OK, kUntouched},
      {"decimals 5", "1.5", 5, 5, ZERR_BAD_PARAM, kUntouched},
      {"decimals -1", "1", 5, -1, ZERR_BAD_PARAM, kUntouched},
  };
  // The result is scaled to the requested decimals: "42.1" with 3 becomes 42100, and "2.999" with
  // 2 is cut to 299, not rounded. Blanks are skipped before and after the sign, but one after a
  // digit ends the number, so "1 .5" gives 100. The scaled value must fit a LONG, so 2147484 fails
  // with 3 decimals although the number itself would fit.
  for (const auto& c : cases) {
    LONG out = kUntouched;
    EXPECT_EQ(ZCLatom(c.text.c_str(), c.max_digits, c.decimals, &out), c.status) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
  LONG out = kUntouched;
  EXPECT_EQ(ZCLatom("1", 5, 0, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(ZCLatom(nullptr, 5, 0, &out), ZERR_BAD_POINTER);
  // Neither of the two calls with a null pointer may have stored a value.
  EXPECT_EQ(out, kUntouched);
}

// Both functions must agree on the scale. Decimals end at 3, the most that ZCLmtoa accepts,
// although ZCLatom takes 4. The limit of 10 integer digits is just enough for INT_MAX and INT_MIN
// with no decimals; a smaller one would leave back at 0 with ZERR_OK.
TEST(ZclFixedPoint, MtoaThenAtomRoundTrips) {
  for (LONG value : {0, 1, -1, 5, -12345, 999, 1000, INT_MAX, INT_MIN}) {
    for (INT decimals = 0; decimals <= 3; ++decimals) {
      // The longest text, INT_MIN with a point, takes 13 bytes including the terminator.
      char text[16];
      ASSERT_EQ(ZCLmtoa(value, text, sizeof text, FALSE, decimals), ZERR_OK);
      LONG back = 0;
      ASSERT_EQ(ZCLatom(text, 10, decimals, &back), ZERR_OK) << text;
      EXPECT_EQ(back, value) << text;
    }
  }
}

// Computes a * c / b with halves rounded up; note that the divisor is the second argument. 10 * 1
// / 4 = 2.5 gives 3, and 9 * 1 / 4 = 2.25 gives 2. The product needs 64 bits: 100000 * 100000 is
// beyond 32, yet divided by 3 it fits again. Just the final quotient decides on overflow.
TEST(ZclFixedPoint, RoundedDivideDecimal) {
  const struct {
    DWORD a, b, c;
    ZERR status;
    DWORD out;
  } cases[] = {
      {10, 4, 1, ZERR_OK, 3},   // 2.5 rounds up
      {9, 4, 1, ZERR_OK, 2},    // 2.25
      {1, 2, 1, ZERR_OK, 1},    // 0.5
      {5, 1, 1, ZERR_OK, 5},    // exact: no rounding
      {1, 3, 1, ZERR_OK, 0},    // 0.33
      {2, 3, 1, ZERR_OK, 1},    // 0.67
      {7, 2, 1, ZERR_OK, 4},
      {127, 50, 1000, ZERR_OK, 2540},
      {100000, 3, 100000, ZERR_OK, 3333333333u},  // product beyond 32 bits
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, ZERR_OK, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 1, 2, ZERR_MUL_OVERFLOW, kUntouched},
      {0xFFFFFFFFu, 2, 2, ZERR_OK, 0xFFFFFFFFu},
      {5, 0, 1, ZERR_DIV_ZERO, kUntouched},
  };
  for (const auto& c : cases) {
    // On overflow or a zero divisor the output keeps this value.
    DWORD out = kUntouched;
    EXPECT_EQ(ZCLRoundedDivideDecimal(c.a, c.b, c.c, &out), c.status) << c.a << "*" << c.c << "/" << c.b;
    EXPECT_EQ(out, c.out) << c.a << "*" << c.c << "/" << c.b;
  }
  EXPECT_EQ(ZCLRoundedDivideDecimal(1, 2, 1, nullptr), ZERR_BAD_POINTER);
  // With both faults at once the zero divisor is reported, so it is checked before the pointer.
  EXPECT_EQ(ZCLRoundedDivideDecimal(1, 0, 1, nullptr), ZERR_DIV_ZERO);
}

}  // namespace
