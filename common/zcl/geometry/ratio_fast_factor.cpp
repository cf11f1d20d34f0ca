// Snapping a reduction to the factors that scale fastest: 1/17 to 1/32 and
// every fraction with terms up to 16.

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "zcl/geometry.h"

namespace {

struct FastFactor {
  BYTE den;
  BYTE num;
  uint16_t key;      // 10000 * num / den, rounded down
  uint16_t product;  // num * den
};

constexpr int kFastFactorRows = 99;
constexpr unsigned kMaxTerm = 16;

constexpr FastFactor row(unsigned num, unsigned den, unsigned key) {
  return {static_cast<BYTE>(den), static_cast<BYTE>(num), static_cast<uint16_t>(key),
          static_cast<uint16_t>(num * den)};
}

// Row 0 (1/32 with key 0) catches every reduction below 1/32; 1/32 to 1/17
// follow (1/32 twice); then the fractions n/d in lowest terms with
// 1 <= n <= d <= 16 in ascending order, walked as a Farey sequence; the last
// row (1/1 with the largest key) catches everything above.
constexpr std::array<FastFactor, kFastFactorRows> make_fast_factors() {
  std::array<FastFactor, kFastFactorRows> table{};
  size_t k = 0;
  table[k++] = row(1, 32, 0);
  table[k++] = row(1, 32, 10000 / 32);
  for (unsigned den = 32; den >= 17; --den) table[k++] = row(1, den, 10000 / den);
  // Neighbours a/b < c/d of the Farey sequence give the next term p/q.
  unsigned a = 0, b = 1, c = 1, d = kMaxTerm;
  while (true) {
    table[k++] = row(c, d, 10000 * c / d);
    if (c == d) break;
    const unsigned m = (kMaxTerm + b) / d;
    const unsigned p = m * c - a;
    const unsigned q = m * d - b;
    a = c;
    b = d;
    c = p;
    d = q;
  }
  table[k++] = row(1, 1, 65535);
  return table;
}

constexpr auto kFastFactors = make_fast_factors();

constexpr bool keys_ascend() {
  for (size_t i = 1; i < kFastFactors.size(); ++i)
    if (kFastFactors[i].key < kFastFactors[i - 1].key) return false;
  return true;
}

constexpr bool middle_rows_in_lowest_terms() {
  for (size_t i = 18; i < 98; ++i) {
    const FastFactor& f = kFastFactors[i];
    if (std::gcd(f.num, f.den) != 1 || f.num > f.den || f.den > kMaxTerm) return false;
  }
  return true;
}

static_assert(kFastFactors.size() == 99);
static_assert(keys_ascend(), "lookup is a binary search on the keys");
static_assert(kFastFactors[0].num == 1 && kFastFactors[0].den == 32 && kFastFactors[0].key == 0);
static_assert(kFastFactors[17].num == 1 && kFastFactors[17].den == 17);
static_assert(kFastFactors[18].num == 1 && kFastFactors[18].den == 16);
static_assert(kFastFactors[97].num == 1 && kFastFactors[97].den == 1 && kFastFactors[97].key == 10000);
static_assert(kFastFactors[98].num == 1 && kFastFactors[98].den == 1 && kFastFactors[98].key == 65535);
static_assert(middle_rows_in_lowest_terms());

// The row with the largest key not above key.
const FastFactor& fast_factor_for(unsigned key) {
  const auto above = std::upper_bound(kFastFactors.begin(), kFastFactors.end(), key,
                                      [](unsigned k, const FastFactor& f) { return k < f.key; });
  return above == kFastFactors.begin() ? kFastFactors.front() : *(above - 1);
}

void snap(BYTE& num, BYTE& den) {
  if (num >= den) return;
  const FastFactor& f = fast_factor_for(10000u * num / den);
  num = f.num;
  den = f.den;
}

}  // namespace

ZCLAPI ZERR ZCLFindFastScaleFactor(ZCLScaleFactors* factors) {
  if (factors == nullptr) return ZERR_NULL_POINTER;
  snap(factors->xNum, factors->xDen);
  snap(factors->yNum, factors->yDen);
  return ZERR_OK;
}
