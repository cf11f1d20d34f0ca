// The width-class lists. Each list's first entry holds the classes of its
// narrow width; the later entries move the narrow/wide boundaries of spaces
// and bars against each other by one or two pixels (ink spread makes bars
// wider and spaces narrower, a light print the reverse), and some lower the
// wide bounds.

#include "engine/classes.h"

#include <algorithm>

namespace bar {
namespace {

// Boundary moves of the later entries: (spaces, bars) in pixels, in the
// order they are tried.
struct Move {
  int8_t space, bar;
};
constexpr Move kMoves[] = {
    {0, 0},   {-1, 1}, {1, -1}, {-1, 0}, {0, 1},   {1, 0},   {0, -1},  {-2, 2},  {2, -2},  {-1, -1},
    {1, 1},   {-2, 1}, {-1, 2}, {2, -1}, {1, -2},  {-2, 0},  {0, 2},   {2, 0},   {0, -2},  {-2, -2},
    {2, 2},   {-2, -1}, {-1, -2}, {2, 1}, {1, 2},  {-3, 3},  {3, -3},  {-3, 2},  {2, -3},  {-3, 1},
    {1, -3},  {3, -1}, {-1, 3}, {-3, 0}, {0, 3},   {3, 0},   {0, -3},  {-3, -3}, {3, 3},
};
static_assert(std::size(kMoves) == 39);

constexpr ClassRange moved(ClassRange r, int by, bool lowerEnd) {
  // The lower bound of the 1-module class stays at 1.
  return {r.max + by, lowerEnd ? r.min : std::max(1, r.min + by)};
}

constexpr BarClassRanges moved(const BarClassRanges& first, Move m, int classes) {
  BarClassRanges out = first;
  for (int k = 0; k < classes; ++k) {
    out.space[k] = moved(first.space[k], m.space, k == 0);
    out.bar[k] = moved(first.bar[k], m.bar, k == 0);
    if (k > 0) {
      // Classes stay apart: a class starts past the one below it.
      out.space[k].min = std::max(out.space[k].min, out.space[k - 1].max + 1);
      out.bar[k].min = std::max(out.bar[k].min, out.bar[k - 1].max + 1);
    }
  }
  return out;
}

constexpr BarClassRanges kEnd = {{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};

template <size_t N>
constexpr std::array<BarClassRanges, N + 1> make_list(BarClassRanges first, int classes) {
  std::array<BarClassRanges, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = moved(first, kMoves[i], classes);
  out[N] = kEnd;
  return out;
}

constexpr BarClassRanges two(int nmin, int nmax, int wmin, int wmax) {
  return {{{nmax, nmin}, {wmax, wmin}, {0, 0}, {0, 0}}, {{nmax, nmin}, {wmax, wmin}, {0, 0}, {0, 0}}};
}
constexpr BarClassRanges four(ClassRange a, ClassRange b, ClassRange c, ClassRange d, ClassRange barD) {
  return {{a, b, c, d}, {a, b, c, barD}};
}

constexpr auto kT1 = make_list<22>(two(1, 5, 6, 16), 2);
constexpr auto kT2 = make_list<20>(two(1, 5, 6, 16), 2);
constexpr auto kT3 = make_list<3>(two(1, 7, 8, 18), 2);
constexpr auto kT4 = make_list<4>(two(1, 9, 10, 24), 2);
constexpr auto kT5 = make_list<6>(two(1, 7, 8, 16), 2);
constexpr auto kT6 = make_list<5>(two(1, 11, 12, 26), 2);
constexpr auto kT7 = make_list<12>(two(1, 8, 9, 19), 2);
constexpr auto kW10 = make_list<1>(two(1, 16, 17, 46), 2);
constexpr auto kQ2 = make_list<12>(four({2, 1}, {4, 3}, {6, 5}, {10, 7}, {10, 7}), 4);
constexpr auto kQ3 = make_list<39>(four({4, 1}, {7, 5}, {10, 8}, {16, 11}, {16, 11}), 4);
constexpr auto kQ4 = make_list<12>(four({6, 1}, {10, 7}, {13, 11}, {18, 14}, {18, 14}), 4);
constexpr auto kQ5 = make_list<3>(four({7, 2}, {12, 8}, {17, 13}, {22, 18}, {22, 18}), 4);
constexpr auto kQ6 = make_list<5>(four({8, 3}, {14, 9}, {20, 15}, {26, 20}, {28, 20}), 4);
constexpr auto kQ7 = make_list<3>(four({9, 3}, {16, 10}, {23, 17}, {36, 24}, {36, 24}), 4);

static_assert(kT1.size() == 23 && kT2.size() == 21 && kT3.size() == 4 && kT4.size() == 5 && kT5.size() == 7 &&
              kT6.size() == 6 && kT7.size() == 13);
static_assert(kQ2.size() == 13 && kQ3.size() == 40 && kQ4.size() == 13 && kQ5.size() == 4 && kQ6.size() == 6 &&
              kQ7.size() == 4);
static_assert(kT1[0].bar[1].min == 6 && kT1[0].bar[1].max == 16 && kT1[22].end());
static_assert(kQ6[0].bar[3].max == 28 && kQ6[0].space[3].max == 26);

template <size_t N>
constexpr BarClassList entries(const std::array<BarClassRanges, N>& list) {
  return BarClassList(list.data(), N - 1);
}

}  // namespace

BarClassList class_list(ListName name) {
  switch (name) {
    case ListName::T1: return entries(kT1);
    case ListName::T2: return entries(kT2);
    case ListName::T3: return entries(kT3);
    case ListName::T4: return entries(kT4);
    case ListName::T5: return entries(kT5);
    case ListName::T6: return entries(kT6);
    case ListName::T7: return entries(kT7);
    case ListName::Q2: return entries(kQ2);
    case ListName::Q3: return entries(kQ3);
    case ListName::Q4: return entries(kQ4);
    case ListName::Q5: return entries(kQ5);
    case ListName::Q6: return entries(kQ6);
    case ListName::Q7: return entries(kQ7);
    case ListName::W10: return entries(kW10);
  }
  return {};
}

BarClassList two_width_list(int narrow, int ratio) {
  constexpr ListName kRatio3[] = {ListName::T1, ListName::T2, ListName::T3, ListName::T4, ListName::T6, ListName::T6};
  constexpr ListName kRatio2[] = {ListName::T1, ListName::T1, ListName::T2, ListName::T5, ListName::T7, ListName::T7};
  const int i = std::clamp(narrow, 2, 7) - 2;
  return class_list(ratio == 2 ? kRatio2[i] : kRatio3[i]);
}

BarClassList four_width_list(int narrow, bool variant) {
  constexpr ListName kLists[] = {ListName::Q2, ListName::Q3, ListName::Q4, ListName::Q5, ListName::Q6, ListName::Q7};
  const int i = std::clamp(narrow, 2, 7) - 2;
  return class_list(i == 5 && variant ? ListName::Q6 : kLists[i]);
}

BarClassRanges computed_two_width(int c, int ratio) {
  const int rc = ratio * c;
  const ClassRange narrow{c + (c + 1) / 2, c - (c + 1) / 2};
  const ClassRange wide{rc + rc / 3 + 1, rc - (rc / 3 + 1)};
  return {{narrow, wide, {0, 0}, {0, 0}}, {narrow, wide, {0, 0}, {0, 0}}};
}

BarClassRanges computed_four_width(int c) {
  const int f = (c - 1) / 2;
  BarClassRanges out{};
  for (int k = 1; k <= 4; ++k) {
    out.space[k - 1] = {k * c + f, k * c - f};
    out.bar[k - 1] = out.space[k - 1];
  }
  return out;
}

}  // namespace bar
