#pragma once
// The pieces of a binary settings file: values, records and small fields,
// big-endian.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace uploader {

using Bytes = std::vector<uint8_t>;

// A value text as `width` bytes, most significant first, zero-filled on the
// left. After "0x"/"0X" (any first character, then "x" or "X") the rest is
// hexadecimal ("0x" and "7x" alone give zeros); otherwise a number is
// rounded half to even and taken as a 32-bit two's-complement integer.
// None when the text is neither, when a character after the "x" is not a
// hexadecimal digit, when the number lies outside the 32-bit range, or when
// the value needs more bytes than `width`.
std::optional<Bytes> EncodeValue(std::string_view text, uint16_t width);

// n (0 to 255) as one byte after width - 1 zero bytes.
Bytes EncodeSmallNumber(uint8_t n, uint16_t width);

// Key id (2 bytes), width (2) and the value; none when the value is not
// encodable.
std::optional<Bytes> EncodeRecord(uint16_t key_id, uint16_t width, std::string_view value);

}  // namespace uploader
