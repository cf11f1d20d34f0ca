// The ACE option of the scanners: density, contrast and function bits by
// ACE function (column) and sensitivity (row).

#include "board_tables.h"

namespace {

// Answers lookups of density, contrast and function bits from three constant tables. The public
// calls share one typed helper, which goes through the range-checked ZRQAceLookup. Density and
// function bits repeat one row, so only contrast varies with sensitivity.
constexpr std::array<LONG, 5> kDensityRow{1, 1, 8, 1, 32};
constexpr std::array<LONG, 5> kFunctionRow{0, 4, 0, 2048, 0};

constexpr ZrqAceTable kDensity{kDensityRow, kDensityRow, kDensityRow, kDensityRow,
                               kDensityRow, kDensityRow, kDensityRow, kDensityRow};

// A cell of -1 marks a pair that is not offered: at sensitivity 0, function 2 gives 1 and the
// other functions give nothing.
constexpr ZrqAceTable kContrast{{
    {-1, -1, 1, -1, -1},
    {-1, -1, 2, -1, -1},
    {1, 1, 4, 1, 1},
    {4, 4, 8, 4, 4},
    {8, 8, 16, 8, 8},
    {32, 32, 32, 32, 32},
    {64, 64, 64, 64, 64},
    {-1, -1, 128, -1, -1},
}};

constexpr ZrqAceTable kFunction{kFunctionRow, kFunctionRow, kFunctionRow, kFunctionRow,
                                kFunctionRow, kFunctionRow, kFunctionRow, kFunctionRow};

// Narrows the cell to the caller's type only after success, so -1 is not passed on as a setting
// and the output stays untouched on failure.
template <class T>
ZERR lookup_as(const ZrqAceTable& table, DWORD function, DWORD sensitivity, T* out) {
  if (out == nullptr) return ZERR_NULL;
  LONG cell = 0;
  if (ZERR status = ZRQAceLookup(table, function, sensitivity, &cell)) return status;
  *out = static_cast<T>(cell);
  return ZERR_OK;
}

}  // namespace

ZERR ZRQAceLookup(const ZrqAceTable& table, DWORD function, DWORD sensitivity, LONG* cell) {
  if (function >= table[0].size() || sensitivity >= table.size()) return ZERR_BAD_PARAM;
  const LONG value = table[sensitivity][function];
  if (value == -1) return kZrqAceNotAvailable;
  *cell = value;
  return ZERR_OK;
}

ZERR ZRQAceDensity(DWORD function, DWORD sensitivity, WORD* density) {
  return lookup_as(kDensity, function, sensitivity, density);
}

ZERR ZRQAceContrast(DWORD function, DWORD sensitivity, WORD* contrast) {
  return lookup_as(kContrast, function, sensitivity, contrast);
}

ZERR ZRQAceFunction(DWORD function, DWORD sensitivity, DWORD* bits) {
  return lookup_as(kFunction, function, sensitivity, bits);
}
