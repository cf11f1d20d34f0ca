#pragma once
// Width classes: which pixel widths count as 1, 2, 3 or 4 modules under one
// reading hypothesis, the lists of hypotheses tried for each narrow width,
// and the node chains the decoders walk.

#include <array>
#include <cstdint>
#include <span>

namespace bar {

struct ClassRange {
  int32_t max, min;
  constexpr bool holds(int w) const { return min <= w && w <= max; }
};

// One reading hypothesis: spaces, then bars, for 1 to 4 modules.
struct BarClassRanges {
  ClassRange space[4];
  ClassRange bar[4];
  constexpr const ClassRange* of(bool isBar) const { return isBar ? bar : space; }
  constexpr bool end() const { return space[0].max == -1; }
};
static_assert(sizeof(BarClassRanges) == 64);

// A list of hypotheses, tried in order (its end entry not counted).
using BarClassList = std::span<const BarClassRanges>;

struct BarClassNode {
  const BarClassNode* next;
  BarClassList list;
  mutable uint16_t found;  // bit 1: a start was accepted with it this find; bit 0: a symbol decoded
  uint16_t ratio;   // 0 or 0x10
  uint16_t narrow;  // pixels (0 for the fixed chains)
};

// The fixed lists by name (two-width T1..T7, four-width Q2..Q7).
enum class ListName { T1, T2, T3, T4, T5, T6, T7, Q2, Q3, Q4, Q5, Q6, Q7, W10 };
BarClassList class_list(ListName name);

// The two-width list for a narrow width of 2 to 7 pixels and ratio 2 or 3.
BarClassList two_width_list(int narrow, int ratio);
// The four-width list for 2 to 7 pixels; `variant` picks Q6 for width 7.
BarClassList four_width_list(int narrow, bool variant);

// Computed classes for a narrow width of 8 pixels or more.
BarClassRanges computed_two_width(int narrow, int ratio);
BarClassRanges computed_four_width(int narrow);

// The chains tried when no width is given.
inline constexpr std::array kTwoWidthChain = {ListName::W10, ListName::T6, ListName::T2, ListName::T3,
                                       ListName::T4,  ListName::T5, ListName::T7, ListName::T1};
inline constexpr std::array kFourWidthChain = {ListName::Q6, ListName::Q2, ListName::Q3,
                                        ListName::Q4, ListName::Q5, ListName::Q7};

}  // namespace bar
