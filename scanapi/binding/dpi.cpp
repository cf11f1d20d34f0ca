// Board resolution codes: one bit per resolution the board scans at.

#include <array>

#include "zrq/helpers.h"

namespace {

struct DpiCode {
  DWORD code;
  INT dpi;
};

constexpr std::array<DpiCode, 8> kDpiCodes{{
    {1, 75}, {2, 100}, {4, 150}, {8, 200}, {16, 240}, {32, 300}, {64, 400}, {128, 600},
}};

// What an unknown code or resolution falls back to.
constexpr DpiCode kFallback{32, 300};

}  // namespace

INT WINAPI ZRQAcbDpiToInt(DWORD code) {
  for (const DpiCode& entry : kDpiCodes) {
    if (entry.code == code) return entry.dpi;
  }
  return kFallback.dpi;
}

DWORD WINAPI ZRQIntToAcbDpi(INT dpi) {
  for (const DpiCode& entry : kDpiCodes) {
    if (entry.dpi == dpi) return entry.code;
  }
  return kFallback.code;
}
