// Reading runs: lookup, mapping through a column table, gray accumulation.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bitonal_lines.h"
#include "runs/ree.h"

namespace {

using namespace imglib::runs;

// Builds the bare entries that the functions here read: positions and closing copies, with no
// length word in front.
std::vector<uint16_t> closed(std::vector<uint16_t> positions, uint16_t width) {
  positions.insert(positions.end(), kMinCopies, width);
  return positions;
}

// The run found is the first one whose end is at or after a, provided it starts no later than the
// larger of a and b. For a 21 and b 35 the run 10 to 20 ends too early and 30 to 40 starts in
// time; with b 25 it starts too late. The index is that of the run's start among the entries, so
// 30 gives 2.
TEST(RunsLookup, FindsTheRunAtOrAfterAColumn) {
  const auto line = closed({10, 20, 30, 40, 90}, 100);
  struct Case {
    uint32_t a, b;
    bool found;
    uint16_t start, end;
    size_t index;
  };
  const Case cases[] = {
      {0, 5, false, 0, 0, 0},     // the first run starts after b
      {0, 10, true, 10, 20, 0},
      {15, 15, true, 10, 20, 0},  // a inside the run
      {20, 25, true, 10, 20, 0},  // a run ending at a still counts
      {21, 25, false, 0, 0, 0},
      {21, 35, true, 30, 40, 2},
      {35, 0, true, 30, 40, 2},   // b below a: a is the limit
      {41, 20, false, 0, 0, 0},
      {95, 95, true, 90, 100, 4}, // the run to the edge ends at the width
      {100, 200, true, 90, 100, 4},
      {101, 200, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a " + std::to_string(c.a) + " b " + std::to_string(c.b));
    const BlackRun r = find_black_run(line, c.a, c.b, 100);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.start, c.start);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.index, c.index);
  }
  EXPECT_FALSE(find_black_run(closed({}, 100), 0, 100, 100).found);
  const std::vector<uint16_t> unended{10, 20, 30};
  // The 30 lies between 25 and 99, but no entry follows to end its run, so it does not count as
  // found.
  EXPECT_FALSE(find_black_run(unended, 25, 99, 100).found);
}

// Starts and ends are both looked up in the table. With a quarter of the width, 12 to 13 becomes 3
// to 3: dropped, or kept as 3 to 4. Kept after 8 to 12, which becomes 2 to 3, the run from 13 to
// 14 also becomes 3 to 4 and joins it, giving 2 to 4.
TEST(RunsMap, MapsThroughTheTable) {
  std::vector<uint16_t> identity(100), half(100), quarter(100), shifted(100);
  for (uint16_t c = 0; c < 100; ++c) {
    identity[c] = c;
    half[c] = c / 2;
    quarter[c] = c / 4;
    shifted[c] = c < 20 ? 0 : uint16_t(c - 20);  // a view that starts at column 20
  }
  struct Case {
    const char* what;
    const std::vector<uint16_t>& table;
    std::vector<uint16_t> src;
    // Runs that end at or before the column `first` are skipped. With 20, the run 15 to 25 is
    // still used and starts at 0, while 5 to 20 is not.
    uint32_t dst_width, first;
    ShortRuns mode;
    std::vector<uint16_t> dst;  // positions, before the copies
  };
  const Case cases[] = {
      {"identity", identity, {3, 5, 50, 60}, 100, 0, ShortRuns::drop, {3, 5, 50, 60}},
      {"half", half, {10, 20, 31, 41}, 50, 0, ShortRuns::drop, {5, 10, 15, 20}},
      {"run to the edge", half, {90}, 50, 0, ShortRuns::drop, {45, 50}},
      {"thin run dropped", quarter, {12, 13}, 25, 0, ShortRuns::drop, {}},
      {"thin run kept", quarter, {12, 13}, 25, 0, ShortRuns::keep, {3, 4}},
      {"kept run joins the one before", quarter, {8, 12, 13, 14}, 25, 0, ShortRuns::keep, {2, 4}},
      {"touching runs join", half, {10, 20, 21, 30}, 50, 0, ShortRuns::drop, {5, 15}},
      {"run at 0 dropped even when kept", quarter, {0, 1, 8, 12}, 25, 0, ShortRuns::keep, {2, 3}},
      {"runs before the first column skipped", shifted, {5, 10, 15, 25, 30, 40}, 80, 20, ShortRuns::drop,
       {0, 5, 10, 20}},
      {"end at the first column skipped", shifted, {5, 20, 30, 40}, 80, 20, ShortRuns::drop, {10, 20}},
      {"stops at the destination width", identity, {10, 20, 30, 40, 60, 70}, 35, 0, ShortRuns::drop,
       {10, 20, 30, 35}},
      {"empty line", identity, {}, 100, 0, ShortRuns::keep, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly the positions and kMinCopies closing copies, so the mapping has to manage without
    // spare room, and the pattern shows an entry it did not write.
    std::vector<uint16_t> dst(c.dst.size() + kMinCopies, 0xEEEE);
    ASSERT_EQ(map_positions(c.table, closed(c.src, 100), dst, 100, c.dst_width, c.first, c.mode), ZERR_OK);
    // The copies that close the output hold the destination width. An end at the source edge also
    // becomes that width, as the table has no entry for column 100.
    EXPECT_EQ(dst, closed(c.dst, uint16_t(c.dst_width)));
  }
}

TEST(RunsMap, RefusesWhatDoesNotFit) {
  std::vector<uint16_t> table(100);
  for (uint16_t c = 0; c < 100; ++c) table[c] = c;
  const auto src = closed({10, 20, 30, 40}, 100);
  std::vector<uint16_t> dst(8);
  // The table needs an entry for each of the 100 source columns; 99 are refused before a lookup
  // could run past its end.
  EXPECT_EQ(map_positions(std::span(table).first(99), src, dst, 100, 100, 0, ShortRuns::keep), ZERR_BAD_PARAM);
  EXPECT_EQ(map_positions(table, src, std::span(dst).first(7), 100, 100, 0, ShortRuns::keep), ZERR_BUFFER_SMALL);
  // Three entries do not even hold the four positions, while seven above hold them but not all the
  // closing copies.
  EXPECT_EQ(map_positions(table, src, std::span(dst).first(3), 100, 100, 0, ShortRuns::keep), ZERR_BUFFER_SMALL);
  const std::vector<uint16_t> unended{10, 20, 30};
  EXPECT_EQ(map_positions(table, unended, dst, 100, 100, 0, ShortRuns::keep), ZERR_BAD_DATA);
  // The destination width is written as a 16-bit entry, and 0x10000 does not fit one.
  EXPECT_EQ(map_positions(table, src, dst, 100, 0x10000, 0, ShortRuns::keep), ZERR_BAD_PARAM);
}

// Each sum covers four columns. The run 1 to 6 has columns 1, 2 and 3 in the first group and 4 and
// 5 in the second, giving 3 and 2, or 6 and 4 with weight 2. The open run from 12 fills the last
// group: four pixels at weight 2 are 8.
TEST(RunsGray, CountsBlackPixelsPerFourColumns) {
  struct Case {
    std::vector<uint16_t> positions;
    unsigned weight;
    std::vector<uint8_t> sums;
  };
  const Case cases[] = {
      {{1, 6}, 1, {3, 2, 0, 0}},
      {{1, 6}, 2, {6, 4, 0, 0}},
      {{2, 14}, 1, {2, 4, 4, 2}},
      {{5, 6, 7, 8}, 1, {0, 2, 0, 0}},
      {{12}, 2, {0, 0, 0, 8}},
      {{}, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sums(4);
    ASSERT_EQ(accumulate_gray(sums, closed(c.positions, 16), 16, c.weight), ZERR_OK);
    EXPECT_EQ(sums, c.sums);
  }
}

TEST(RunsGray, AddsUpOverLines) {
  std::mt19937 rng(3);
  const uint32_t width = 1001;
  // Rounded up: 1001 columns need 251 sums, the last for a single column.
  std::vector<uint8_t> sums((width + 3) / 4), expected(sums.size());
  for (int line = 0; line < 4; ++line) {
    const auto raw = bitonal::random_line(rng, width, 0.5, 7);
    const unsigned weight = 1 + line % 2;
    for (uint32_t c = 0; c < width; ++c)
      if (bitonal::pixel(raw, c)) expected[c / 4] = uint8_t(expected[c / 4] + weight);
    // The sums are not cleared between lines, so the call must add to what is there. The weights
    // 1, 2, 1 and 2 bring a sum to 24 at most, which fits a byte.
    ASSERT_EQ(accumulate_gray(sums, closed(bitonal::positions_of(raw, width), width), width, weight), ZERR_OK);
  }
  EXPECT_EQ(sums, expected);
  // One sum short is refused even for an empty line, which would add nothing.
  EXPECT_EQ(accumulate_gray(std::span(sums).first(250), closed({}, width), width, 1), ZERR_BUFFER_SMALL);
}

}  // namespace
