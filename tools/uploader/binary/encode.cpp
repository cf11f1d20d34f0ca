/*
 * Turns the text of a setting into the fixed-width big-endian bytes of a binary record. The text
 * first becomes hexadecimal digits, taken as they stand after an "x" or computed from a decimal
 * number; EncodeValue then pads them to whole bytes and zero-fills up to the width. EncodeRecord
 * puts the key id and the width before those bytes, and gives no record at all when the value
 * fails.
 */
#include "encode.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "number_text.h"

namespace uploader {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal digits of a decimal number: rounded half to even, as a
// 32-bit two's-complement integer, upper case, no leading zeros.
std::optional<std::string> decimal_digits(std::string_view text) {
  const std::string copy(text);
  const long double value = std::strtold(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  // The rounding mode outlives this function, so it is set for the one call and then put back: 2.5
  // gives 2, 3.5 gives 4.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double whole = std::nearbyintl(value);
  std::fesetround(mode);
  if (whole < -2147483648.0L || whole > 2147483647.0L) return std::nullopt;
  // Negative numbers take all eight digits: -1 becomes FFFFFFFF and so needs a width of at least
  // 4.
  const auto bits = static_cast<uint32_t>(static_cast<int32_t>(whole));
  char digits[9];
  std::snprintf(digits, sizeof digits, "%X", bits);
  return std::string(digits);
}

std::optional<std::string> value_digits(std::string_view text) {
  if (text.size() >= 2 && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view digits = text.substr(2);
    for (char c : digits) {
      if (hex_digit(c) < 0) return std::nullopt;
    }
    return std::string(digits);
  }
  if (ReadsAsNumber(text)) return decimal_digits(text);
  return std::nullopt;
}

}  // namespace

std::optional<Bytes> EncodeValue(std::string_view text, uint16_t width) {
  const auto digits = value_digits(text);
  if (!digits) return std::nullopt;
  std::string even = digits->size() % 2 == 1 ? "0" + *digits : *digits;
  // Leading zero bytes take no room: only what the value needs must fit.
  size_t skip = 0;
  while (skip + 2 <= even.size() && even[skip] == '0' && even[skip + 1] == '0') skip += 2;
  // "0x0012" leaves "12" and fits one byte; "0" is padded to "00", skipped whole, and comes out as
  // zero bytes alone.
  const std::string_view needed = std::string_view(even).substr(skip);
  if (needed.size() / 2 > width) return std::nullopt;
  Bytes value(width - needed.size() / 2, 0);
  for (size_t i = 0; i < needed.size(); i += 2) {
    value.push_back(static_cast<uint8_t>(hex_digit(needed[i]) << 4 | hex_digit(needed[i + 1])));
  }
  return value;
}

Bytes EncodeSmallNumber(uint8_t n, uint16_t width) {
  Bytes out(width > 0 ? width - 1u : 0u, 0);
  out.push_back(n);
  return out;
}

std::optional<Bytes> EncodeRecord(uint16_t key_id, uint16_t width, std::string_view value) {
  auto bytes = EncodeValue(value, width);
  if (!bytes) return std::nullopt;
  Bytes record = EncodeSmallNumber(static_cast<uint8_t>(key_id), 2);
  const Bytes w = EncodeSmallNumber(static_cast<uint8_t>(width), 2);
  record.insert(record.end(), w.begin(), w.end());
  record.insert(record.end(), bytes->begin(), bytes->end());
  return record;
}

}  // namespace uploader
