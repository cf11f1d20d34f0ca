// The character patterns of Code 128, Code 93 and UPC/EAN, and the lookups
// by module counts built from them at compile time.

#include <array>
#include <string_view>

#include "decoders/four_width.h"

namespace bar {
namespace {

// Code 128: values 0 to 102, then the stop's first six elements as 103;
// each entry the modules of bar, space, bar, space, bar, space.
constexpr std::string_view kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",  // 0
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",  // 10
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",  // 20
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",  // 30
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",  // 40
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",  // 50
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",  // 60
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  // 70
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",  // 80
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",  // 90
    "114131", "311141", "411131", "233111",                                                              // 100
};
static_assert(std::size(kCode128) == 104);
// Start A, B and C.
constexpr std::string_view kCode128Starts[] = {"211412", "211214", "211232"};

// Code 93: values 0 to 46 ("0"-"9", "A"-"Z", "-. $/+%", then the shifts
// ($), (%), (/), (+)), then start/stop as 47.
constexpr std::string_view kCode93[] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",  // 0-9
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",  // A-J
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",  // K-T
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",  // U-Z - . sp $
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141",  // / + % shifts *
};
static_assert(std::size(kCode93) == 48);
constexpr char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
static_assert(sizeof kCode93Chars == 44);

constexpr int sum_of(std::string_view p) {
  int s = 0;
  for (char ch : p) s += ch - '0';
  return s;
}

constexpr int key_of(std::string_view p) {
  int k = 0;
  for (char ch : p) k = k << 2 | (ch - '1');
  return k;
}

template <size_t N>
constexpr bool all_sum(const std::string_view (&patterns)[N], int modules) {
  for (std::string_view p : patterns) {
    if (p.size() != 6 || sum_of(p) != modules) return false;
    for (char ch : p) {
      if (ch < '1' || ch > '4') return false;
    }
  }
  return true;
}
static_assert(all_sum(kCode128, 11) && all_sum(kCode128Starts, 11));
static_assert(all_sum(kCode93, 9));

// A 4096-entry lookup by the six 2-bit counts: the value, 255 = none.
template <size_t N>
constexpr std::array<uint8_t, 4096> lookup_of(const std::string_view (&patterns)[N]) {
  std::array<uint8_t, 4096> t{};
  for (uint8_t& v : t) v = 255;
  for (size_t i = 0; i < N; ++i) t[key_of(patterns[i])] = static_cast<uint8_t>(i);
  return t;
}

template <size_t N>
constexpr bool all_distinct(const std::array<uint8_t, 4096>& t) {
  int n = 0;
  for (uint8_t v : t) n += v != 255;
  return n == N;
}

constexpr auto kCode128Lookup = lookup_of(kCode128);
constexpr auto kCode93Lookup = lookup_of(kCode93);
static_assert(all_distinct<104>(kCode128Lookup) && all_distinct<48>(kCode93Lookup));

// UPC/EAN digit patterns as 7 modules (1 = bar, first module highest): L
// (odd parity) as drawn; R is L inverted, G is R reversed.
constexpr uint8_t kL[] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
static_assert(std::size(kL) == 10);

constexpr uint8_t reversed7(uint8_t p) {
  uint8_t r = 0;
  for (int i = 0; i < 7; ++i) r = static_cast<uint8_t>(r << 1 | ((p >> i) & 1));
  return r;
}
constexpr uint8_t g_of(uint8_t l) { return reversed7(static_cast<uint8_t>(~l & 0x7F)); }

// The four runs of a 7-module pattern as a key (2-bit counts, first run
// highest); 0xFFFF when it is not four runs of 1 to 4.
constexpr int runs_key(uint8_t p) {
  int key = 0, runs = 0, run = 1;
  for (int i = 5; i >= -1; --i) {
    const bool same = i >= 0 && ((p >> i) & 1) == ((p >> (i + 1)) & 1);
    if (same) {
      ++run;
      continue;
    }
    if (run > 4 || ++runs > 4) return 0xFFFF;
    key = key << 2 | (run - 1);
    run = 1;
  }
  return runs == 4 ? key : 0xFFFF;
}

constexpr std::array<uint8_t, 256> digit_lookup() {
  std::array<uint8_t, 256> t{};
  for (uint8_t& v : t) v = 255;
  for (int d = 0; d < 10; ++d) {
    t[runs_key(kL[d])] = static_cast<uint8_t>(d);
    t[runs_key(g_of(kL[d]))] = static_cast<uint8_t>(kEvenParity | d);
  }
  return t;
}
constexpr auto kDigitLookup = digit_lookup();

constexpr bool digits_distinct() {
  int n = 0;
  for (uint8_t v : kDigitLookup) n += v != 255;
  for (uint8_t l : kL) {
    if (runs_key(l) == 0xFFFF || runs_key(g_of(l)) == 0xFFFF || (l & 0x40) != 0) return false;
  }
  return n == 20;
}
static_assert(digits_distinct());

// Parity of the six left digits (G = 1, first digit highest) for EAN-13
// leading digits 0 to 9, and of UPC-E's six digits for check digits 0 to 9
// (number system 0).
constexpr uint8_t kEanLeading[] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};
constexpr uint8_t kUpceParity[] = {0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25};
static_assert(std::size(kEanLeading) == 10 && std::size(kUpceParity) == 10);

int index_in(const uint8_t (&table)[10], int parity) {
  for (int d = 0; d < 10; ++d) {
    if (table[d] == parity) return d;
  }
  return -1;
}

int value_or_none(uint8_t v) { return v == 255 ? -1 : v; }

}  // namespace

int module_key(const BarClassRanges& r, const int16_t* e, int n, bool firstBar, bool reversed) {
  int key = 0;
  for (int k = 0; k < n; ++k) {
    const int i = reversed ? n - 1 - k : k;
    const int m = modules_of(r, ((i & 1) == 0) == firstBar, e[i]);
    if (m == 0) return -1;
    key = key << 2 | (m - 1);
  }
  return key;
}

int code128_value(int key) { return key < 0 ? -1 : value_or_none(kCode128Lookup[key & 4095]); }

int code128_start(int key) {
  for (int s = 0; s < 3; ++s) {
    if (key == key_of(kCode128Starts[s])) return s;
  }
  return -1;
}

int code93_value(int key) { return key < 0 ? -1 : value_or_none(kCode93Lookup[key & 4095]); }

char code93_char(int value) { return value >= 0 && value < 43 ? kCode93Chars[value] : 0; }

int upc_digit(int key) { return key < 0 ? -1 : value_or_none(kDigitLookup[key & 255]); }

int ean_leading_digit(int parity) { return index_in(kEanLeading, parity); }
int upce_check_digit(int parity) { return index_in(kUpceParity, parity); }

}  // namespace bar
