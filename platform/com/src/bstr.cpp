// BSTRs: UTF-16 text after a 32-bit byte count, ending in a NUL.

#include <cstdlib>
#include <cstring>
#include <string>

#include "win/codepage.h"
#include "win/ole.h"

namespace {

// Leaves room below 2 GB for the count and the ending bytes, so the size sum in allocate cannot
// overflow even where size_t has 32 bits.
constexpr UINT kMaxBytes = 0x7FFFFFF0u;

// Room for the count, `bytes` bytes and two NUL bytes (so a byte-length
// BSTR of odd length still ends in a whole NUL character).
BSTR allocate(const void* data, UINT bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + size_t{bytes} + 2 + 1));
  if (block == nullptr) return nullptr;
  const uint32_t count = bytes;
  std::memcpy(block, &count, sizeof count);
  // A BSTR points at its text, not at the start of the block; the count sits in the four bytes
  // before it. SysFreeString and SysStringByteLen step back by the same amount.
  unsigned char* text = block + sizeof count;
  if (data != nullptr) {
    std::memcpy(text, data, bytes);
  } else {
    std::memset(text, 0, bytes);
  }
  // With 5 bytes of data, bytes 5 to 7 become zero: byte 5 completes the third character, and
  // bytes 6 and 7 are the NUL.
  std::memset(text + bytes, 0, 3);
  return reinterpret_cast<BSTR>(text);
}

size_t length_of(const OLECHAR* text) { return text == nullptr ? 0 : std::char_traits<char16_t>::length(text); }

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  const size_t n = length_of(text);
  // Checked before doubling, so the byte count fits a UINT and cannot wrap to a small allocation.
  return n > kMaxBytes / 2 ? nullptr : allocate(text, static_cast<UINT>(n * 2));
}

// Copies exactly the given number of characters, NULs among them included. A null text gives a
// zero-filled string of that length.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return length > kMaxBytes / 2 ? nullptr : allocate(text, length * 2);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return allocate(bytes, length); }

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (target == nullptr) return FALSE;
  // Null text yields an empty string here, whereas SysAllocString returns null for it. The old
  // string is freed only once the copy exists, so a failure leaves the target as it was.
  BSTR copy = text == nullptr ? allocate(nullptr, 0) : SysAllocString(text);
  if (copy == nullptr) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (target == nullptr) return FALSE;
  BSTR copy = SysAllocStringLen(text, length);  // text may overlap *target: copy first
  if (copy == nullptr) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  uint32_t count;
  std::memcpy(&count, reinterpret_cast<unsigned char*>(text) - sizeof count, sizeof count);
  return count;
}

// An odd byte count rounds down: 5 bytes are 2 characters. Null has length 0.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2; }

}  // extern "C"

namespace zwin::com {

BSTR bstr_from_ansi(std::string_view text) {
  const std::u16string wide = zwin::ansi_to_wide(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::u16string_view view(BSTR text) { return text == nullptr ? std::u16string_view{} : std::u16string_view(text, SysStringLen(text)); }

std::string ansi_from_bstr(BSTR text) { return zwin::wide_to_ansi(view(text)); }

}  // namespace zwin::com
