// Integers as decimal, hexadecimal and radix text.

#include <cstring>

#include "text/digits.h"
#include "zcl/units.h"

namespace {

// format_unsigned relies on these bounds: radix 0 would divide by zero, radix 1 would never reach
// zero, and above 16 its digit table runs out.
constexpr bool valid_radix(INT radix) { return radix >= 2 && radix <= 16; }

// Optional "-" and at most max_digits decimal digits, modulo 2^32.
uint32_t parse_decimal(const char* text, int max_digits, bool& negative) {
  // The sign does not count towards max_digits. Neither blanks nor a "+" are skipped, so " 5"
  // parses as 0.
  negative = *text == '-';
  if (negative) ++text;
  uint32_t value = 0;
  for (int i = 0; i < max_digits && zcl::is_decimal_digit(text[i]); ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return value;
}

// At most max_digits hexadecimal digits, modulo 2^32.
uint32_t parse_hex(const char* text, int max_digits) {
  uint32_t value = 0;
  for (int i = 0; i < max_digits; ++i) {
    const int digit = zcl::hex_digit_value(text[i]);
    // The terminator is no hexadecimal digit either, so a short text ends the loop here.
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

LONG signed_result(uint32_t magnitude, bool negative) {
  // Negated while unsigned, so a magnitude of 2^31 becomes -2^31 without signed overflow.
  return static_cast<LONG>(negative ? 0u - magnitude : magnitude);
}

// The text of value into buffer when it fits in size bytes; else an empty
// string (size >= 1).
void place_number(uint32_t value, uint32_t radix, bool minus, char* buffer, size_t size) {
  // The longest text is a minus and 32 binary digits, 33 characters.
  char digits[40];
  char* end = digits + sizeof digits;
  char* start = zcl::format_unsigned(value, radix, end);
  if (minus) *--start = '-';
  const auto length = static_cast<size_t>(end - start);
  // The terminator needs a byte too: "-12" fits in 4 bytes but not in 3.
  if (length + 1 > size) {
    buffer[0] = '\0';
    return;
  }
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
}

}  // namespace

ZCLAPI LONG ZCLatol(LPCSTR text) {
  if (text == nullptr) return 0;
  bool negative = false;
  // Eleven digits can pass 2^32 and wrap: "4294967297" gives 1.
  const uint32_t value = parse_decimal(text, 11, negative);
  return signed_result(value, negative);
}

ZCLAPI INT ZCLAsciiToInt(LPCSTR text) {
  if (text == nullptr) return 0;
  bool negative = false;
  // Digits after the sixth are ignored: "1234567" gives 123456.
  const uint32_t value = parse_decimal(text, 6, negative);
  return signed_result(value, negative);
}

ZCLAPI INT ZCLHexAsciiToInt(LPCSTR text) { return text == nullptr ? 0 : static_cast<INT>(parse_hex(text, 5)); }

// With nine digits the first is shifted out: "123456789" gives 0x23456789. Eight can set the sign:
// "FFFFFFFF" gives -1.
ZCLAPI LONG ZCLHexAsciiToLong(LPCSTR text) { return text == nullptr ? 0 : static_cast<LONG>(parse_hex(text, 9)); }

ZCLAPI LPSTR ZCLltoa(LONG value, LPSTR buffer, INT radix) {
  if (buffer == nullptr || !valid_radix(radix)) return buffer;
  // 34 bytes: "-" and 32 binary digits and the terminator.
  place_number(zcl::magnitude(value), static_cast<uint32_t>(radix), value < 0, buffer, 34);
  return buffer;
}

ZCLAPI LPSTR ZCLIntToAscii(LONG value, INT radix, BOOL is_signed, LPSTR buffer, INT size) {
  if (buffer == nullptr || !valid_radix(radix) || size < 2) return buffer;
  const bool minus = is_signed && value < 0;
  // For -1 in radix 16, a signed call writes "-1" and an unsigned one "FFFFFFFF".
  const uint32_t digits = minus ? zcl::magnitude(value) : static_cast<uint32_t>(value);
  place_number(digits, static_cast<uint32_t>(radix), minus, buffer, static_cast<size_t>(size));
  return buffer;
}
