// The straight cut, the full-frame test, the crop rectangle and the clip on
// small drawn pages.

#include "border_pages.h"
#include "straight_cut.h"

namespace {

using namespace bordertest;

// A 40 x 30 page of text (two words) inside a frame: bands of `band` lines
// at the top and bottom, sides of `side` columns.
Rows framed_page(int band = 4, int side = 5) {
  Rows rows(30, std::string(40, '.'));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool frame = y < band || y >= 30 - band || x < side || x >= 40 - side;
      if (frame) rows[y][x] = '#';
    }
  }
  for (int y = 10; y < 13; ++y) rows[y].replace(12, 6, "##.###");
  for (int y = 16; y < 20; ++y) rows[y].replace(20, 9, "#.#.####.");
  return rows;
}

Rows text_only() {
  Rows rows(30, std::string(40, '.'));
  for (int y = 10; y < 13; ++y) rows[y].replace(12, 6, "##.###");
  for (int y = 16; y < 20; ++y) rows[y].replace(20, 9, "#.#.####.");
  return rows;
}

Rows cut(const Rows& rows, bdr::Gap g) {
  bdr::Page page = page_of(rows);
  EXPECT_EQ(bdr::straight_cut(page, g), 0);
  return rows_of(page);
}

TEST(BorderStraightCut, AFramedPageKeepsOnlyItsText) {
  // g 3: half 1; content lines 4 to 25, so lines 0 to 5 and 24 to 29 go
  // white; the modal edges 5 and 35 move to 6 and 34.
  EXPECT_EQ(cut(framed_page(), 3), text_only());
}

TEST(BorderStraightCut, BandsGoWhiteToTheContentLinesWithHalfTheGap) {
  // A page with bands only: the text line at 12 and its neighbours stay.
  Rows rows(20, std::string(16, '#'));
  for (int y = 5; y < 15; ++y) rows[y] = "................";
  rows[9] = ".....###........";
  for (bdr::Gap g : {0, 3, 5}) {
    SCOPED_TRACE(g);
    const Rows out = cut(rows, g);
    const int half = static_cast<int>(g / 2);
    for (int y = 0; y < 20; ++y) {
      const bool white = y <= 5 + half || y >= 14 - half;
      EXPECT_EQ(out[y], white ? std::string(16, '.') : rows[y]) << y;
    }
  }
}

TEST(BorderStraightCut, AnAllBlackPageTurnsWhite) {
  const Rows black(6, std::string(9, '#'));
  EXPECT_EQ(cut(black, 3), Rows(6, std::string(9, '.')));
  EXPECT_EQ(cut(Rows{"#"}, 0xFFFFFFFF), Rows{"."}) << "1 x 1, the largest gap";
}

// A 30-column page with a left border of 5 columns on every line; lines 8
// to 12 reach further, to the columns of `reach`.
Rows protrusions(const std::vector<int>& reach) {
  Rows rows(20, std::string(30, '.'));
  for (int y = 0; y < 20; ++y) rows[y].replace(0, 5, "#####");
  for (size_t i = 0; i < reach.size(); ++i) rows[8 + i].replace(0, reach[i], std::string(reach[i], '#'));
  for (int y = 2; y < 18; ++y) rows[y][25] = '#';  // text far off
  return rows;
}

TEST(BorderStraightCut, CrossingBlocksAreCutOrRemovedWhole) {
  struct Case {
    const char* what;
    std::vector<int> reach;
    bool kept;  // the black from the cut column on stays
  };
  const Case cases[] = {
      {"ends within 3 columns stay from the cut column", {8, 9, 11, 9, 8}, true},
      {"a smooth diagonal edge goes whole", {8, 9, 10, 11, 12}, false},
      {"a jump of two columns keeps it", {8, 9, 11, 12, 13}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows out = cut(protrusions(c.reach), 1);  // half 0: the cut column is 5
    for (int y = 1; y < 19; ++y) {
      std::string want(30, '.');
      if (y >= 2 && y < 18) want[25] = '#';
      const int i = y - 8;
      if (c.kept && i >= 0 && i < 5) want.replace(5, c.reach[i] - 5, std::string(c.reach[i] - 5, '#'));
      EXPECT_EQ(out[y], want) << y;
    }
  }
}

TEST(BorderStraightCut, ANeighbourTouchingTheBlockKeepsIt) {
  // The smooth diagonal again, but the line above reaches into its columns.
  Rows rows = protrusions({8, 9, 10, 11, 12});
  rows[7] = "#####.##......................";
  rows[7][25] = '#';
  const Rows out = cut(rows, 1);
  EXPECT_EQ(out[8].substr(0, 9), ".....###.");
}

TEST(BorderStraightCut, TouchesLooksAtStartsBeforeDAndAtEnds) {
  const bdr::Page page = page_of({"...###.....##....#"});
  const auto line = page.line(0);
  EXPECT_TRUE(bdr::touches(line, 4, 4, 1, 4, 18)) << "start 3 within [3, 5] and before 4";
  EXPECT_FALSE(bdr::touches(line, 4, 4, 1, 3, 18)) << "start 3 not before 3";
  EXPECT_TRUE(bdr::touches(line, 13, 13, 0, 0, 18)) << "end 13";
  EXPECT_FALSE(bdr::touches(line, 14, 16, 0, 0, 18));
}

TEST(BorderFrame, AFramedPagePassesTheFullFrameTest) {
  struct Case {
    const char* what;
    Rows rows;
    bool frame;
  };
  // A border that slants: its edge moves four columns a line.
  Rows slanted = text_only();
  for (int y = 0; y < 30; ++y) slanted[y].replace(0, 1 + (y * 4) % 11, std::string(1 + (y * 4) % 11, '#'));
  const Case cases[] = {
      {"framed on four sides", framed_page(), true},
      // Lines without a border agree on having none: no frame is needed.
      {"no frame", text_only(), true},
      {"a slanting border", slanted, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bdr::Page page = page_of(c.rows);
    HIPLIMAGE image = image_of(c.rows);
    HIPLIMAGE rotated = 0;
    bdr::Page quarter;
    bool frame = !c.frame;
    ASSERT_EQ(bdr::full_frame_test(image, page, 3, &rotated, quarter, frame), 0);
    EXPECT_EQ(frame, c.frame);
    ASSERT_NE(rotated, 0u);
    EXPECT_EQ(rows_of_image(rotated), turned(c.rows)) << "the quarter turn is handed back";
    EXPECT_EQ(rows_of(quarter), turned(c.rows));
    IPLImageClose(rotated);
    IPLImageClose(image);
  }
}

TEST(BorderFrame, CropRectangles) {
  struct Case {
    const char* what;
    Rows rows;
    IPLClipRect rect;
  };
  Rows gap_lines = framed_page();
  for (int y = 14; y < 17; ++y) gap_lines[y] = std::string(40, '.');
  const Case cases[] = {
      // Inside the bands: line 4 on; the narrowest steady edges, 5 and 35.
      {"framed", framed_page(), {4, 5, 30, 22}},
      {"three lines without black: no crop at the sides", gap_lines, {4, 0, 40, 22}},
      {"no frame", text_only(), {0, 0, 40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IPLClipRect r = bdr::crop_rect(page_of(c.rows), 3);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

TEST(BorderFrame, ClipMakesANewImageUnlessTheRectangleIsWhole) {
  const Rows rows = framed_page();
  HIPLIMAGE image = image_of(rows);
  HIPLIMAGE clipped = 0;
  ASSERT_EQ(bdr::clip(image, {0, 0, 40, 30}, &clipped), 0);
  EXPECT_EQ(clipped, 0u);
  ASSERT_EQ(bdr::clip(image, {10, 12, 6, 3}, &clipped), 0);
  ASSERT_NE(clipped, 0u);
  EXPECT_EQ(rows_of_image(clipped), Rows(3, "##.###"));
  bdr::ImageShape shape;
  ASSERT_EQ(bdr::shape_of(clipped, shape), 0);
  EXPECT_EQ(shape.hdpi, 300u);
  IPLImageClose(clipped);
  IPLImageClose(image);
}

}  // namespace
