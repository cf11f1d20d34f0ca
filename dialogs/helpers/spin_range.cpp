// The start range a spin reads from its window text.

#include "spin_state.h"

namespace zd {

namespace {
constexpr DWORD kPartMost = 65535;
constexpr int kParts = 3;
}  // namespace

SpinRange spin_range_from_text(LPCSTR text) {
  const SpinRange none;
  if (text == nullptr) return none;
  DWORD parts[kParts] = {};
  const char* at = text;
  for (int i = 0; i < kParts; ++i) {
    DWORD value = 0;
    for (; *at != '\0' && *at != ','; ++at) {
      if (*at < '0' || *at > '9') return none;
      value = value * 10 + static_cast<DWORD>(*at - '0');
      // A part beyond 16 bits is no number of the range, not a wrapped one.
      if (value > kPartMost) return none;
    }
    parts[i] = value;
    if (i + 1 < kParts) {
      if (*at != ',') return none;  // the text ended before the third part
      ++at;
    }
  }
  SpinRange range{static_cast<LONG>(parts[0]), static_cast<LONG>(parts[1]), static_cast<LONG>(parts[2])};
  if (range.value < range.lower || range.value > range.upper) range.value = (range.lower + range.upper) / 2;
  return range;
}

}  // namespace zd
