// The print settings' flags and the printer record's codes they stand for.

#include <algorithm>
#include <array>
#include <bit>

#include "print_handle.h"

namespace zrq::print {
namespace {

struct Pair {
  DWORD flag;
  LONG code;
};

constexpr DWORD kOwnResolution = 0x1000;

// Resolution flags and their dots per inch.
constexpr std::array<Pair, 11> kDpi{{
    {0x1, 75}, {0x2, 100}, {0x4, 150}, {0x8, 200}, {0x10, 240}, {0x20, 300},
    {0x40, 400}, {0x80, 600}, {0x200, 180}, {0x400, 360}, {0x800, 720},
}};

// Paper flags and the printer's paper codes; the codes after the first 15
// only read (letter small, tabloid, A4 small).
constexpr std::array<Pair, 18> kPaper{{
    {0x80, 1},         {0x40, 17},        {0x8000, 5},       {0x20000, 7},      {0x8, 8},
    {0x10, 9},         {0x20, 11},        {0x1000, 12},      {0x2000, 13},      {0x20000000, 20},
    {0x80000000, 27},  {0x10000000, 28},  {0x4000000, 29},   {0x8000000, 30},   {0x40000000, 37},
    {0x80, 2},         {0x40, 3},         {0x10, 10},
}};
constexpr size_t kPaperWritten = 15;

// Bin flags and the printer's bins; any other bin reads as 0x1.
constexpr std::array<Pair, 4> kBins{{{0x2, 2}, {0x4, 3}, {0x20, 4}, {0x1, 1}}};

// Duplex flags and dmDuplex.
constexpr std::array<Pair, 3> kDuplex{{{0x1, 1}, {0x2, 2}, {0x4, 3}}};

template <size_t N>
const Pair* by_code(const std::array<Pair, N>& table, LONG code, size_t count = N) {
  auto end = table.begin() + count;
  auto it = std::find_if(table.begin(), end, [code](const Pair& p) { return p.code == code; });
  return it == end ? nullptr : &*it;
}

template <size_t N>
const Pair* by_flag(const std::array<Pair, N>& table, DWORD flag, size_t count = N) {
  auto end = table.begin() + count;
  auto it = std::find_if(table.begin(), end, [flag](const Pair& p) { return p.flag == flag; });
  return it == end ? nullptr : &*it;
}

}  // namespace

DWORD dpi_flag(LONG dpi) {
  const Pair* p = by_code(kDpi, dpi);
  return p != nullptr ? p->flag : kOwnResolution;
}

LONG dpi_of_flag(DWORD flag) {
  if (flag == kOwnResolution) return 0;
  const Pair* p = by_flag(kDpi, flag);
  return p != nullptr ? p->code : -1;
}

DWORD paper_flag(LONG code) {
  const Pair* p = by_code(kPaper, code);
  return p != nullptr ? p->flag : 0;
}

LONG paper_of_flag(DWORD flag) {
  const Pair* p = by_flag(kPaper, flag, kPaperWritten);
  return p != nullptr ? p->code : 0;
}

DWORD bin_flag(LONG bin) {
  const Pair* p = by_code(kBins, bin);
  return p != nullptr ? p->flag : 0x1;
}

LONG bin_of_flag(DWORD flag, LONG current, bool severalBins) {
  if (!severalBins) return current;
  const Pair* p = by_flag(kBins, flag);
  return p != nullptr ? p->code : 0;
}

ZERR duplex_flag(LONG duplex, DWORD* flag) {
  if (duplex == 0) duplex = 1;
  const Pair* p = by_code(kDuplex, duplex);
  if (p == nullptr) return ZERR_BAD_PARAM;
  *flag = p->flag;
  return ZERR_OK;
}

LONG duplex_of_flag(DWORD flag, LONG current) {
  if (std::popcount(flag & 0x7u) != 1) return current;
  return by_flag(kDuplex, flag & 0x7u)->code;
}

}  // namespace zrq::print
