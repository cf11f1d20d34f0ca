// Fixed-point decimals: a LONG with 0 to 4 implied decimal places, and the
// rounded a * c / b that scales them.

#include <cstring>

#include "text/digits.h"
#include "zcl/files.h"
#include "zcl/units.h"

namespace {

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};

}  // namespace

ZCLAPI ZERR ZCLmtoa(LONG value, LPSTR buffer, INT size, BOOL flag, INT decimals) {
  (void)flag;  // kept for the callers' argument list; it never changed the text
  if (buffer == nullptr || size < 2 || decimals < 0 || decimals > 3) return ZERR_BAD_POINTER;

  // Digits of the magnitude, zero-padded so one stands before the point.
  char digits[16];
  char* end = digits + sizeof digits;
  char* start = zcl::format_unsigned(zcl::magnitude(value), 10, end);
  while (end - start < decimals + 1) *--start = '0';
  const auto count = static_cast<size_t>(end - start);
  const auto whole = count - static_cast<size_t>(decimals);

  const size_t length = (value < 0 ? 1 : 0) + count + (decimals > 0 ? 1 : 0);
  if (length + 1 > static_cast<size_t>(size)) {
    buffer[0] = '\0';
    return ZERR_BUFFER_SMALL;
  }
  char* out = buffer;
  if (value < 0) *out++ = '-';
  std::memcpy(out, start, whole);
  out += whole;
  if (decimals > 0) {
    *out++ = '.';
    std::memcpy(out, start + whole, static_cast<size_t>(decimals));
    out += decimals;
  }
  *out = '\0';
  return ZERR_OK;
}

ZCLAPI ZERR ZCLatom(LPCSTR text, INT max_digits, INT decimals, LONG* out) {
  if (out == nullptr || text == nullptr) return ZERR_BAD_POINTER;
  if (decimals < 0 || decimals > 4) return ZERR_BAD_PARAM;

  const char* p = text;
  while (zcl::is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (negative) {
    ++p;
    while (zcl::is_blank(*p)) ++p;
  }

  // 32 digits overflow any integer: past 2^32 only the count still matters.
  constexpr uint64_t kBeyond = uint64_t{1} << 32;
  uint64_t whole = 0;
  int digits = 0;
  for (; digits < 32 && zcl::is_decimal_digit(*p); ++digits, ++p) {
    if (whole < kBeyond) whole = whole * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (digits > max_digits) return ZERR_OK;

  uint64_t fraction = 0;
  if (*p == '.') {
    ++p;
    for (int i = 0; i < decimals; ++i) {
      fraction *= 10;
      if (zcl::is_decimal_digit(*p)) fraction += static_cast<uint64_t>(*p++ - '0');
    }
  }

  const uint64_t limit = negative ? uint64_t{0x80000000} : uint64_t{0x7FFFFFFF};
  if (whole >= kBeyond) return ZERR_MUL_OVERFLOW;
  const uint64_t result = whole * kPowersOfTen[decimals] + fraction;
  if (result > limit) return ZERR_MUL_OVERFLOW;
  *out = static_cast<LONG>(negative ? 0u - static_cast<uint32_t>(result) : static_cast<uint32_t>(result));
  return ZERR_OK;
}

ZCLAPI ZERR ZCLRoundedDivideDecimal(DWORD a, DWORD b, DWORD c, DWORD* out) {
  if (b == 0) return ZERR_DIV_ZERO;
  if (!ZCLIsValidDataPtr(out, sizeof *out, ZCL_PTR_WRITE)) return ZERR_BAD_POINTER;
  const uint64_t product = uint64_t{a} * c;
  const uint64_t remainder = product % b;
  // Half up: twice the remainder against b, so an odd or unit divisor does
  // not round an exact or lower-third quotient up.
  const uint64_t quotient = product / b + (remainder * 2 >= b ? 1 : 0);
  if (quotient > 0xFFFFFFFFu) return ZERR_MUL_OVERFLOW;
  *out = static_cast<DWORD>(quotient);
  return ZERR_OK;
}
