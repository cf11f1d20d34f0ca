// The edge erosion: stable lines and split bounds, the two passes in both
// line orders, the line union and intersection, and the three modes.

#include "border_pages.h"
#include "erosion.h"

namespace {

using namespace bordertest;

TEST(BorderErosion, SplitBoundsFallBackToTheWholePage) {
  // Every line black: no chain settles (it reaches the right edge, and the
  // right chain starts at 0), so the split is over the whole page.
  const bdr::Page black = page_of(Rows(9, std::string(12, '#')));
  EXPECT_EQ(bdr::left_stable_line(black, 3, false), 9);
  EXPECT_EQ(bdr::left_stable_line(black, 3, true), -1);
  EXPECT_EQ(bdr::right_stable_line(black, 3, false), 9);
  const bdr::Split s = bdr::split_bounds(black, 3);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.bottom, 8);
}

TEST(BorderErosion, TheSplitLineIsHalfTheDistanceBetweenTheBounds) {
  // Bounds 0 and 8: the split line is 4. Line 5 is then the last line of the
  // lower half, eroded after lines 8 to 6 (reach 16, limit 17); were it in
  // the upper half it would follow line 4 (reach 10, limit 11).
  Rows rows;
  for (int edge : {10, 10, 10, 10, 10, 30, 16, 16, 16}) rows.push_back(std::string(edge, '#') + std::string(40 - edge, '.'));
  bdr::Page page = page_of(rows);
  bdr::erode_left(page, 2, 0, 8, 0);
  EXPECT_EQ(rows_of(page)[5], std::string(17, '.') + std::string(13, '#') + std::string(10, '.'));
  // Bounds 4 and 8 give 2, not 4 + 2 (which would put line 5 after line 4).
  bdr::Page other = page_of(rows);
  bdr::erode_left(other, 2, 4, 8, 0);
  EXPECT_EQ(rows_of(other)[5], std::string(17, '.') + std::string(13, '#') + std::string(10, '.'));
}

TEST(BorderErosion, StableLinesAreTheFirstOfFourSteadyLines) {
  // Left chain ends 3, 9, 15, then 4, 5, 6, 7, 8 (text after a long white
  // run on every line): the steady stretch starts at line 3.
  Rows rows;
  for (int end : {3, 9, 15, 4, 5, 6, 7, 8}) rows.push_back(std::string(end, '#') + std::string(24 - end, '.') + "#...");
  const bdr::Page page = page_of(rows);
  EXPECT_EQ(bdr::left_stable_line(page, 2, false), 3);
  EXPECT_EQ(bdr::left_stable_line(page, 2, true), 7);
}

// A page of 8 lines, a left border whose inner edge is the line's value and
// a short word joined to it across a one-pixel gap on lines 0 and 7.
Rows left_border(const std::vector<int>& edge) {
  Rows rows;
  for (int e : edge) rows.push_back(std::string(e, '#') + std::string(24 - e, '.'));
  rows[0].replace(rows[0].find('.') + 1, 2, "##");
  rows.back().replace(rows.back().find('.') + 1, 2, "##");
  for (std::string& row : rows) row[20] = '#';  // text that stays
  return rows;
}

TEST(BorderErosion, TheLeftPassEatsOneColumnBeyondTheLastReach) {
  // Split bounds 0 and 7 give the split line 3: order 0 erodes lines 0 to 3
  // down and 7 to 4 up. Each half's first line loses everything joined to
  // the edge; a later line only up to one column past the reach before it.
  const Rows rows = left_border({4, 6, 9, 6, 6, 9, 6, 4});
  bdr::Page page = page_of(rows);
  bdr::erode_left(page, 2, 0, 7, 0);
  const Rows want = {
      "....................#...",  // reach 7 (the word)
      "....................#...",  // limit 8: 6 goes
      ".......##...........#...",  // limit 7: trimmed to start there
      "....................#...",  // limit 8
      "....................#...",  // limit 8 (from line 5's reach 7)
      ".......##...........#...",  // limit 7 (line 6's reach 6, one column on)
      "....................#...",  // limit 8 (from line 7's reach 7)
      "....................#...",  // first line of its half
  };
  EXPECT_EQ(rows_of(page), want);
}

TEST(BorderErosion, ALineAwayFromTheEdgeLetsTheLimitGrow) {
  // Line 0 reaches 3 (limit 4); line 1 starts beyond g and stays, and line
  // 2's limit is 5, so its border is trimmed to start there.
  const Rows rows = {"###.........", ".....##.....", "#######.....", "............"};
  bdr::Page page = page_of(rows);
  bdr::erode_left(page, 2, 0, 4, 0);  // split line 2: lines 0 to 2 down, then 3
  const Rows want = {"............", ".....##.....", ".....##.....", "............"};
  EXPECT_EQ(rows_of(page), want);
}

TEST(BorderErosion, TheRightPassMirrorsTheLeft) {
  const Rows rows = {"#.........######", "#..........#####", "#......#########", "#.........######"};
  bdr::Page page = page_of(rows);
  bdr::erode_right(page, 2, 0, 3, 0);  // mid 1: lines 0, 1 down, then 3, 2 up
  // Line 3 reaches 10, so line 2's limit is 9 and its border ends there.
  const Rows want = {"#...............", "#...............", "#......##.......", "#..............."};
  EXPECT_EQ(rows_of(page), want);
}

TEST(BorderErosion, RemovingEmptyRuns) {
  bdr::Page page = page_of({"##..##..##"});
  auto line = page.line(0);
  line[1].end = line[1].start;
  page.remove_empty_runs(0);
  EXPECT_EQ(rows_of(page)[0], "##......##");
  EXPECT_EQ(page.line(0).size(), 2u);
}

TEST(BorderErosion, UnionOfPages) {
  const Rows a = {"##..##....", "..........", "#########.", "...##....#"};
  const Rows b = {".##...##..", "#.........", "....##....", "...##....#"};
  bdr::Page out;
  ASSERT_EQ(bdr::page_union(page_of(a), page_of(b), out), 0);
  EXPECT_EQ(rows_of(out), either(a, b));
  EXPECT_EQ(bdr::page_union(page_of(a), page_of({"#"}), out), ZERR_BAD_DATA);
}

// A page whose border meets text: the two line orders eat different parts.
Rows ragged_page() {
  Rows rows(16, std::string(20, '.'));
  const int edge[16] = {3, 3, 4, 3, 8, 9, 9, 3, 3, 4, 12, 4, 3, 3, 3, 3};
  for (int y = 0; y < 16; ++y) {
    rows[y].replace(0, edge[y], std::string(edge[y], '#'));
    rows[y].replace(17, 3, "###");
    if (y % 3 == 0) rows[y].replace(13, 2, "##");
  }
  for (int x = 0; x < 20; ++x) rows[0][x] = rows[15][x] = '#';
  return rows;
}

Rows eroded(const Rows& rows, int order) {
  bdr::Page page = page_of(rows);
  const bdr::Split s = bdr::split_bounds(page, 2);
  bdr::erode_left(page, 2, s.top, s.bottom, order);
  bdr::erode_right(page, 2, s.top, s.bottom, order);
  return rows_of(page);
}

TEST(BorderErosion, ModeOneKeepsWhatEitherOrderKept) {
  const Rows rows = ragged_page();
  HIPLIMAGE image = image_of(rows);
  bdr::Page page = page_of(rows), none;
  ASSERT_EQ(bdr::erode_borders(image, page, none, 2, 1), 0);
  const Rows got = rows_of_image(image);
  EXPECT_EQ(got, either(eroded(rows, 0), eroded(rows, 1)));
  EXPECT_NE(eroded(rows, 0), eroded(rows, 1)) << "the fixture tells the orders apart";
  IPLImageClose(image);
}

TEST(BorderErosion, ModeTwoKeepsOnlyWhatBothDirectionsKept) {
  const Rows rows = ragged_page();
  const Rows across = either(eroded(rows, 0), eroded(rows, 1));
  const Rows quarter = turned(rows);
  // Turned back: three quarter turns.
  const Rows down = turned(turned(turned(either(eroded(quarter, 0), eroded(quarter, 1)))));
  HIPLIMAGE image = image_of(rows);
  bdr::Page page = page_of(rows), turned_page = page_of(quarter);
  ASSERT_EQ(bdr::erode_borders(image, page, turned_page, 2, 2), 0);
  EXPECT_EQ(rows_of_image(image), both(across, down));
  EXPECT_NE(both(across, down), across);
  IPLImageClose(image);
}

TEST(BorderErosion, ModeZeroErodesInPlace) {
  const Rows rows = ragged_page();
  HIPLIMAGE image = image_of(rows);
  bdr::Page page = page_of(rows), none;
  ASSERT_EQ(bdr::erode_borders(image, page, none, 2, 0), 0);
  EXPECT_EQ(rows_of_image(image), eroded(rows, 0));
  IPLImageClose(image);
}

}  // namespace
