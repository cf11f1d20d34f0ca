// The line model against a reference that walks pixels: chains, border
// lines, content lines and the edge modes with their tie rules.

#include <random>

#include "border_pages.h"
#include "line_model.h"

namespace {

using namespace bordertest;

// The index is unchecked, so callers keep x inside the row; any character other than '#' counts as
// white.
bool black(const std::string& row, int64_t x) { return row[static_cast<size_t>(x)] == '#'; }

// The left chain walked pixel by pixel from column 0: it exists when the
// margin is at most g, and goes on while no white stretch passes g.
struct PixelChain {
  bool exists;
  int64_t at;  // left: one past the last black pixel; right: the first
  // For a left chain, the white after its last black up to the right edge is at most g; for a
  // right chain, no black lies left of its start.
  bool to_edge;
};
// Counts the white since the last black and moves end only on black, so a notch joins the chain
// only once black follows it. With g 3, "####...####" gives 11, while a notch of four gives 4.
PixelChain pixel_left(const std::string& row, int64_t g) {
  const int64_t w = static_cast<int64_t>(row.size());
  int64_t white = 0, end = 0;
  bool any = false;
  for (int64_t x = 0; x < w; ++x) {
    if (black(row, x)) {
      // The margin is judged when the first black is met, and strictly: a margin of exactly g
      // still starts the chain.
      if (!any && white > g) return {false, 0, false};
      any = true;
      white = 0;
      end = x + 1;
    } else if (++white > g && any) {
      // Returns at the first white pixel beyond g; end still marks the last black, so the white
      // just walked is not part of the chain.
      return {true, end, false};
    }
  }
  if (!any) return {false, 0, false};
  // A row that gets here with black seen has no stretch above g behind its last black, so the
  // chain joins the right edge.
  return {true, end, white <= g};
}
// The mirror walk, from the last column down. Without a chain it gives the width, the value
// right_chain's start is compared with.
PixelChain pixel_right(const std::string& row, int64_t g) {
  const int64_t w = static_cast<int64_t>(row.size());
  int64_t white = 0, start = w;
  bool any = false;
  for (int64_t x = w - 1; x >= 0; --x) {
    if (black(row, x)) {
      if (!any && white > g) return {false, w, false};
      any = true;
      white = 0;
      start = x;
    } else if (++white > g && any) {
      // The white before the line's first run is never looked at.
      const bool more = row.find('#') < static_cast<size_t>(x);
      // With g 3, "......#....##..#####" stops at column 7 with start 11; the black at column 6 is
      // still to come, so the chain does not reach the edge.
      return {true, start, !more};
    }
  }
  if (!any) return {false, w, false};
  return {true, start, true};  // reached the line's first run
}
// Both margins count as white stretches here. An all-white row no wider than g is therefore a
// border line although it has no left chain, which is why the two results are checked separately.
bool pixel_border(const std::string& row, int64_t g) {
  int64_t white = 0;
  for (char c : row) {
    white = c == '#' ? 0 : white + 1;
    if (white > g) return false;
  }
  return true;
}

// Edge modes by brute force: counters as the pixel chains give them, each
// window summed on its own.
bdr::EdgeMode pixel_mode(const Rows& rows, int64_t g, int64_t window, bool left) {
  const int64_t w = static_cast<int64_t>(rows[0].size());
  // Positions run from 0 to w inclusive, since a left end or a missing right chain can be w.
  std::vector<int64_t> count(static_cast<size_t>(w + 1));
  for (const std::string& row : rows) {
    if (left) {
      const PixelChain c = pixel_left(row, g);
      const bool white = row.find('#') == std::string::npos;
      if (white && w <= g) continue;  // the white run reaches the edge
      if (!c.exists) {
        // A line without a left chain votes for column 0, while a chain that joins the edge casts
        // no vote.
        ++count[0];
      } else if (!c.to_edge) {
        ++count[static_cast<size_t>(c.at)];
      }
    } else {
      const PixelChain c = pixel_right(row, g);
      if (!c.exists) {
        // A missing right chain votes for the width. All-white lines count here however narrow
        // they are, unlike on the left.
        ++count[static_cast<size_t>(w)];
      } else if (!c.to_edge) {
        ++count[static_cast<size_t>(c.at)];
      }
    }
  }
  bdr::EdgeMode best;
  auto sum_at = [&](int64_t from) {
    int64_t s = 0;
    for (int64_t i = from; i < from + window; ++i) s += count[static_cast<size_t>(i)];
    return s;
  };
  if (left) {
    // Only a strictly larger sum replaces best, so going upwards leaves a tie with the smallest
    // column. If no window fits into the w + 1 counters, best keeps its initial value.
    for (int64_t p = 0; p + window <= w + 1; ++p) {
      if (sum_at(p) > best.support) best = {p, static_cast<uint32_t>(sum_at(p))};
    }
  } else {
    // The right window ends at p and covers p - window + 1 to p, so its lowest column is 1 and
    // votes at column 0 are never summed. Going downwards gives a tie to the largest column.
    for (int64_t p = w; p >= window; --p) {
      if (sum_at(p - window + 1) > best.support) best = {p, static_cast<uint32_t>(sum_at(p - window + 1))};
    }
  }
  return best;
}

TEST(BorderLineModel, ChainsOfListedLines) {
  struct Case {
    const char* what;
    std::string row;
    int64_t g;
    int64_t left_end;     // 0 without a left chain
    bool to_edge;
    int64_t right_start;  // the width without a right chain
  };
  const Case cases[] = {
      {"a notch of g keeps the chain", "####...####.........", 3, 11, false, 20},
      {"a notch of g + 1 ends it", "####....####........", 3, 4, false, 20},
      {"a margin of g still starts it", "...###..............", 3, 6, false, 20},
      {"a margin of g + 1 does not", "....###.............", 3, 0, false, 20},
      {"a border line", "###..####..###...###", 3, 20, true, 0},
      {"a final white run of g joins the edge", "##########.........#", 3, 10, false, 19},
      {"a right chain across narrow gaps", "......#....##..#####", 3, 0, false, 11},
      {"no black", "....................", 3, 0, false, 20},
      {"no gap at all", "....................", 0, 0, false, 20},
      {"a huge gap joins everything", "..#.......#.........", 0xFFFFFFFF, 11, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bdr::Page page = page_of({c.row});
    const auto w = static_cast<uint32_t>(c.row.size());
    const bdr::LeftChain left = bdr::left_chain(page.line(0), c.g, w);
    EXPECT_EQ(left.exists ? left.end : 0, c.left_end);
    EXPECT_EQ(left.to_edge, c.to_edge);
    EXPECT_EQ(bdr::right_chain(page.line(0), c.g, w).start, c.right_start);
    // The two agree for these rows because the all-white ones, 20 columns wide, are wider than
    // their g; a narrower one would be a border line without a chain.
    EXPECT_EQ(bdr::border_line(page.line(0), c.g, w), c.to_edge);
  }
}

Rows random_rows(std::mt19937& rng, size_t w, size_t h) {
  Rows rows(h, std::string(w, '.'));
  std::uniform_int_distribution<int> border(0, 6), run(0, 4), density(0, 9);
  for (std::string& row : rows) {
    const int d = density(rng);
    // d / 3 is 0 to 3 and run has five values, so a row's black share is none, one, two or three
    // fifths.
    for (char& c : row) c = run(rng) < d / 3 ? '#' : '.';
    // Each side then gets 0 to 6 solid black columns, capped at the width, so that chains from
    // both edges are common.
    for (size_t x = std::min<size_t>(border(rng), w); x-- > 0;) row[x] = '#';
    for (size_t x = std::min<size_t>(border(rng), w); x-- > 0;) row[w - 1 - x] = '#';
  }
  return rows;
}

TEST(BorderLineModel, AgreesWithThePixelWalk) {
  // The fixed seed makes a failing round repeat.
  std::mt19937 rng(45);
  for (int round = 0; round < 300; ++round) {
    // Widths start at 1 while g goes up to 4, so rows no wider than the gap, and pages too narrow
    // for a window of 3, come up as well.
    const size_t w = 1 + rng() % 30, h = 1 + rng() % 12;
    const int64_t g = rng() % 5;
    const Rows rows = random_rows(rng, w, h);
    const bdr::Page page = page_of(rows);
    for (size_t y = 0; y < h; ++y) {
      SCOPED_TRACE(rows[y] + " g " + std::to_string(g));
      const auto line = page.line(static_cast<uint32_t>(y));
      const PixelChain pl = pixel_left(rows[y], g), pr = pixel_right(rows[y], g);
      const bdr::LeftChain left = bdr::left_chain(line, g, static_cast<uint32_t>(w));
      ASSERT_EQ(left.exists, pl.exists);
      ASSERT_EQ(left.exists ? left.end : 0, pl.at);
      ASSERT_EQ(left.to_edge, pl.to_edge);
      ASSERT_EQ(bdr::right_chain(line, g, static_cast<uint32_t>(w)).start, pr.at);
      ASSERT_EQ(bdr::border_line(line, g, static_cast<uint32_t>(w)), pixel_border(rows[y], g));
    }
    for (uint32_t window : {1u, 3u}) {
      bdr::EdgeMode left, right;
      // The line range includes its last line, hence h - 1.
      ASSERT_EQ(bdr::left_edge_mode(page, g, 0, static_cast<int64_t>(h) - 1, window, left), 0);
      ASSERT_EQ(bdr::right_edge_mode(page, g, 0, static_cast<int64_t>(h) - 1, window, right), 0);
      const bdr::EdgeMode pl = pixel_mode(rows, g, window, true), pr = pixel_mode(rows, g, window, false);
      ASSERT_EQ(left.column, pl.column) << "window " << window << " g " << g << " first " << rows[0];
      ASSERT_EQ(left.support, pl.support);
      ASSERT_EQ(right.column, pr.column) << "window " << window;
      ASSERT_EQ(right.support, pr.support);
    }
  }
}

TEST(BorderLineModel, EdgeModesOfListedPages) {
  struct Case {
    const char* what;
    Rows rows;
    uint32_t window;
    bdr::EdgeMode left, right;
  };
  // In the first case the outer lines vote for column 0 on the left but not at all on the right,
  // where their chain reaches the line's first run; only the middle line supports 22. In the
  // third, left ends 4, 5 and 7 give 2 votes first at window start 3, and three right starts at 17
  // give window end 19.
  const Case cases[] = {
      {"lines with only the right border run do not count",
       {"......................#####", "..#...................#####", "......................#####"},
       1, {0, 2}, {22, 1}},
      {"a tie goes left on the left, right on the right",
       {"####.........##.......#####", "######.......##.........###"},
       1, {4, 1}, {24, 1}},
      {"the window joins neighbouring columns",
       {"####.............#...######", "#####............#...######", "#######..........#...######"},
       3, {3, 2}, {19, 3}},
      {"no lines examined",
       {}, 1, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bdr::Page page = page_of(c.rows.empty() ? Rows{"#####"} : c.rows);
    // An empty list becomes a one-row page with the range 0 to -1, so the modes see a valid page
    // but examine no line.
    const int64_t last = c.rows.empty() ? -1 : static_cast<int64_t>(c.rows.size()) - 1;
    bdr::EdgeMode left, right;
    ASSERT_EQ(bdr::left_edge_mode(page, 3, 0, last, c.window, left), 0);
    ASSERT_EQ(bdr::right_edge_mode(page, 3, 0, last, c.window, right), 0);
    EXPECT_EQ(left.column, c.left.column);
    EXPECT_EQ(left.support, c.left.support);
    EXPECT_EQ(right.column, c.right.column);
    EXPECT_EQ(right.support, c.right.support);
  }
}

TEST(BorderLineModel, ContentLines) {
  const Rows framed = {"##########", "##########", "###....###", "###.....##", "##########"};
  EXPECT_EQ(bdr::first_content_line(page_of(framed), 3), 2);
  EXPECT_EQ(bdr::last_content_line(page_of(framed), 3), 3);
  const Rows black = {"##########", "##########"};
  // With no content line both searches give the height, here 2.
  EXPECT_EQ(bdr::first_content_line(page_of(black), 3), 2);
  EXPECT_EQ(bdr::last_content_line(page_of(black), 3), 2) << "the height, not -1";
}

}  // namespace
