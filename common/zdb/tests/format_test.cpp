// The formatter's conversions and its bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "format.h"

namespace {

// Formats into a 256-byte stack buffer and returns the text. The length check makes each row also
// prove that the returned count equals the characters before the terminator. A row's expected text
// has to stay under 256 characters, or the buffer would cut it.
std::string fmt(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  size_t length = zdb::kformat(buffer, format, args);
  va_end(args);
  EXPECT_EQ(length, std::strlen(buffer)) << format;
  return std::string(buffer, length);
}

// Gives the pointer rows a real pointer argument. A variadic call converts nothing to the type the
// format expects, so a bare integer would not do.
void* address(uintptr_t value) { return reinterpret_cast<void*>(value); }

// The run member is a plain function pointer, so a row's lambda cannot capture. Each lambda holds
// its whole call, because variadic arguments of differing types could not be stored in one table.
struct Case {
  std::string (*run)();
  const char* expected;
};

// Uses EXPECT, so a failing row does not hide the rows after it. The row number in the message
// counts from zero within the table passed in.
void check(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].run(), cases[i].expected) << "row " << i;
  }
}

// Precision differs from standard printf here: it cuts the converted text instead of setting a
// minimum number of digits, so "%.2d" of 12345 is "12". The cut comes before the padding: "%8.3s"
// first reduces "abcdef" to "abc", then adds five blanks. The width includes the "0x" prefix, so
// "%#06x" of 255 leaves room for four digits, 00ff.
TEST(ZdbFormat, FlagsWidthAndPrecision) {
  check({
      {[] { return fmt("[%-5d]", 42); }, "[42   ]"},
      {[] { return fmt("%#x", 255); }, "0xff"},
      {[] { return fmt("%05u", 7); }, "00007"},
      {[] { return fmt("[%5d]", -42); }, "[  -42]"},
      {[] { return fmt("%05d", -42); }, "-0042"},  // zeros go after the sign
      {[] { return fmt("%+d %+d %+i", 5, -5, 0); }, "+5 -5 +0"},
      {[] { return fmt("%+u", 5); }, "5"},  // the plus sign is for signed decimals only
      {[] { return fmt("%#X", 255); }, "0XFF"},
      {[] { return fmt("%#x %#X %#o", 0, 0, 0); }, "0 0 0"},
      {[] { return fmt("%#o", 8); }, "010"},
      {[] { return fmt("%#06x", 255); }, "0x00ff"},  // zeros go after "0x"
      {[] { return fmt("[%-#6x]", 255); }, "[0xff  ]"},
      {[] { return fmt("[%-05d]", 7); }, "[7    ]"},  // left-aligned pads with blanks
      {[] { return fmt("[%*d]", 4, 7); }, "[   7]"},
      {[] { return fmt("[%*d]", -4, 7); }, "[7   ]"},  // a negative width left-aligns
      {[] { return fmt("[%-*d]", 3, 7); }, "[7  ]"},
      {[] { return fmt("%.3s", "abcdef"); }, "abc"},
      {[] { return fmt("%.*s|", 2, "abcdef"); }, "ab|"},
      {[] { return fmt("%.*s|", -1, "abc"); }, "abc|"},  // a negative precision is none
      {[] { return fmt("[%5.2s]", "abc"); }, "[   ab]"},
      {[] { return fmt("[%.0s]", "abc"); }, "[]"},
      {[] { return fmt("%.2d", 12345); }, "12"},  // the precision limits every conversion
      {[] { return fmt("%.3x", 0xABCDE); }, "abc"},
      {[] { return fmt("[%8.3s]", "abcdef"); }, "[     abc]"},
      {[] { return fmt("%s=%d (%#x)", "n", 10, 10); }, "n=10 (0xa)"},
  });
}

// The rows need a 64-bit long. "l", "L" and "F" each make the conversion read a long, while a
// plain one reads 32 bits. "h" does not narrow the value: 70000 prints whole, where a 16-bit short
// would give 4464.
TEST(ZdbFormat, ArgumentWidths) {
  check({
      {[] { return fmt("%d", INT_MIN); }, "-2147483648"},
      {[] { return fmt("%i", -1); }, "-1"},
      {[] { return fmt("%u", -1); }, "4294967295"},  // a plain argument is a 32-bit int
      {[] { return fmt("%x", 0xDEADBEEF); }, "deadbeef"},
      {[] { return fmt("%X", 0xDEADBEEF); }, "DEADBEEF"},
      {[] { return fmt("%ld", LONG_MIN); }, "-9223372036854775808"},
      {[] { return fmt("%lu", ULONG_MAX); }, "18446744073709551615"},
      {[] { return fmt("%lx", 0x123456789ABCDEFUL); }, "123456789abcdef"},
      {[] { return fmt("%Lx %FX", 0x1234567890UL, 0xABCDEF0123UL); }, "1234567890 ABCDEF0123"},
      {[] { return fmt("%d %ld %d", 1, 2L, 3); }, "1 2 3"},  // widths keep the arguments in step
      {[] { return fmt("%010lu : ", 1234UL); }, "0000001234 : "},
      {[] { return fmt("%hd", 70000); }, "70000"},  // "h" is ignored
      {[] { return fmt("%hx", 0x12345); }, "12345"},
  });
}

// "%p" writes lower-case digits, at least four of them. "%P" writes upper case and puts a colon
// before the low 16 bits, so 0x7FFD12345678 becomes 7FFD1234:5678, and "%NP" keeps just those low
// 16 bits. In the "%S" row 3 is the sole argument, so "%d" prints it only if "%S" left it alone.
TEST(ZdbFormat, Conversions) {
  check({
      {[] { return fmt("%o", 8); }, "10"},
      {[] { return fmt("%b %b", 5, 0); }, "101 0"},
      {[] { return fmt("%lb", 1UL << 40); }, "10000000000000000000000000000000000000000"},
      {[] { return fmt("%08b", 5); }, "00000101"},
      {[] { return fmt("%c%c", 'A', 'z'); }, "Az"},
      {[] { return fmt("[%3c][%-3c]", 'x', 'y'); }, "[  x][y  ]"},
      {[] { return fmt("%s", static_cast<const char*>(nullptr)); }, "(null)"},
      {[] { return fmt("%Fs %Ns %ls", "far", "near", "long"); }, "far near long"},
      {[] { return fmt("%p", address(0x12)); }, "0012"},
      {[] { return fmt("%p", address(0xABCD)); }, "abcd"},
      {[] { return fmt("%p", address(0x123456789A)); }, "123456789a"},  // the full pointer
      {[] { return fmt("%Np", address(0x12)); }, "0012"},
      {[] { return fmt("%P", address(0x0012ABCD)); }, "0012:ABCD"},
      {[] { return fmt("%P", address(0)); }, "0000:0000"},
      {[] { return fmt("%NP", address(0x0012ABCD)); }, "ABCD"},
      {[] { return fmt("%P", address(0x7FFD12345678)); }, "7FFD1234:5678"},
      {[] { return fmt("[%12P]", address(0x0012ABCD)); }, "[   0012:ABCD]"},
      {[] { return fmt("a%Sb%d", 3); }, "ab3"},  // "S" writes nothing and takes no argument
  });
}

// An unknown conversion letter is written as plain text, while its percent sign, flags and width
// vanish: "%5y|" gives "y|" with no padding. In "% d" the blank itself ends the conversion, so "d"
// is ordinary text and the 5 is never used.
TEST(ZdbFormat, OtherCharactersStandAsTheyAre) {
  check({
      {[] { return fmt("100%%"); }, "100%"},
      {[] { return fmt("%q%d", 5); }, "q5"},  // takes no argument
      {[] { return fmt("% d", 5); }, " d"},   // a blank is no flag here
      {[] { return fmt("%5y|"); }, "y|"},
      {[] { return fmt("%f", 1.0); }, "f"},
      {[] { return fmt("end%"); }, "end"},  // a format ending inside a conversion ends there
      {[] { return fmt("end%-08.3l"); }, "end"},
      {[] { return fmt(""); }, ""},
  });
}

// The formatter is given 8 bytes at the front of a 32-byte vector. An overrun therefore lands on a
// '#' that the test owns and can inspect. The full count is 7, since the last byte holds the
// terminator.
TEST(ZdbFormat, NeverWritesPastItsBuffer) {
  std::vector<char> buffer(32, '#');
  std::span<char> eight(buffer.data(), 8);
  EXPECT_EQ(zdb::kformat_args(eight, "%s", "abcdefghijkl"), 7u);
  EXPECT_STREQ(buffer.data(), "abcdefg");
  EXPECT_EQ(buffer[8], '#');

  // Each format asks for far more than 7 characters, so the count has to be 7 in each row. INT_MIN
  // needs a row of its own because negating it, as a left-aligning width requires, overflows an
  // int.
  size_t (*const fills[])(std::span<char>) = {
      [](std::span<char> out) { return zdb::kformat_args(out, "%2000000000d", 1); },  // huge widths only count
      [](std::span<char> out) { return zdb::kformat_args(out, "%99999999999999999999d", 1); },  // no overflow
      [](std::span<char> out) { return zdb::kformat_args(out, "%*d", INT_MIN, 5); },  // the most negative width
      [](std::span<char> out) { return zdb::kformat_args(out, "%-2000000000s|%d", "s", 1); },
      [](std::span<char> out) { return zdb::kformat_args(out, "%#0200x", 255); },
  };
  for (size_t i = 0; i < std::size(fills); ++i) {
    std::fill(buffer.begin(), buffer.end(), '#');
    EXPECT_EQ(fills[i](eight), 7u) << "row " << i;
    EXPECT_EQ(buffer[7], '\0') << "row " << i;
    EXPECT_EQ(buffer[8], '#') << "row " << i;
  }

  std::fill(buffer.begin(), buffer.end(), '#');
  // With no bytes there is no room even for the terminator, so nothing may be written. With one
  // byte the terminator takes it all and the digit is dropped, which again gives a count of 0.
  EXPECT_EQ(zdb::kformat_args(std::span<char>(buffer.data(), 0), "%d", 5), 0u);
  EXPECT_EQ(buffer[0], '#') << "an empty buffer is not touched";
  EXPECT_EQ(zdb::kformat_args(std::span<char>(buffer.data(), 1), "%d", 5), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(zdb::kformat_args(eight, nullptr), 0u);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(ZdbFormat, PrecisionBoundsTheStringRead) {
  // Not terminated: the precision alone says where the text ends.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  // The precision equals the array's size, so looking for a terminator after the fourth character
  // would already read outside the array.
  EXPECT_EQ(fmt("%.4s|", unterminated), "abcd|");
  EXPECT_EQ(fmt("%.*s|", 3, unterminated), "abc|");
}

}  // namespace
