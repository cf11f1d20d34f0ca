// Fonts and text: metrics that are the same everywhere, clipping and layout.

#include <gtest/gtest.h>

#include <climits>

#include "ui_test_support.h"

using namespace uitest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// A negative height asks for the character height and a positive one for the whole cell. The
// escapement is in tenths of a degree and doubles as the orientation. The caller owns the font and
// must select another into the DC before deleting it.
HFONT font(const char* face, int height, int weight = FW_NORMAL, int escapement = 0, bool underline = false) {
  return CreateFontA(height, 0, escapement, escapement, weight, 0, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

// The box around every pixel of a colour.
RECT ink_box(const Canvas& c, COLORREF ink) {
  // Starts inside out so that the first match sets all four sides; it stays so if nothing matches.
  // Right and bottom lie one past the last pixel, as in other rectangles.
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Exact matches only: a pixel blended with the background does not count as ink.
      if (c.at(x, y) != ink) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

TEST(Text, MetricsComeFromTheFontDesign) {
  // Arial's widths in units of 2048 (the metric-compatible face shares
  // them): H 1479, e 1139, l 455, o 1139; ascent 1854, descent 434.
  struct Case {
    const char* face;
    int height;
    int weight;
    LONG hello;
    LONG cell;
    LONG ascent;
  };
  // At 11 pixels H is 1479 * 11 / 2048 = 7.9, so 8, and e 6.1, l 2.4 and o 6.1 give 6, 2 and 6.
  // Each letter is rounded by itself: 8 + 6 + 2 + 2 + 6 = 24, where rounding the sum would give
  // 25. The ascent is 9.96, so 10, the descent 2.3, so 2, and the cell 12. For a cell of 20 the
  // ascent is 20 * 1854 / 2288 = 16.2, so 16.
  const Case cases[] = {
      {"Arial", -11, FW_NORMAL, 8 + 6 + 2 + 2 + 6, 12, 10},
      {"MS Sans Serif", -11, FW_NORMAL, 24, 12, 10},  // drawn with the same face
      {"Arial", 20, FW_BOLD, 44, 20, 16},             // a cell height of 20
      {"Times New Roman", -16, FW_NORMAL, 35, 17, 14},
      {"Courier New", -12, FW_NORMAL, 35, 14, 10},    // 7 pixels a character
  };
  HDC dc = CreateCompatibleDC(0);
  for (const Case& c : cases) {
    HFONT f = font(c.face, c.height, c.weight);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Hello", 5, &size));
    EXPECT_EQ(size.cx, c.hello) << c.face << " " << c.height;
    EXPECT_EQ(size.cy, c.cell) << c.face;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.face;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmWeight, c.weight);
    // A font must not be deleted while a DC still holds it.
    SelectObject(dc, old);
    DeleteObject(f);
  }
  DeleteDC(dc);
}

TEST(Text, ExtentsAddUp) {
  HDC dc = CreateCompatibleDC(0);
  HFONT f = font("Arial", -13);
  SelectObject(dc, f);
  SIZE whole, a, b;
  GetTextExtentPoint32A(dc, "Scanner Properties", 18, &whole);
  GetTextExtentPoint32A(dc, "Scanner ", 8, &a);
  GetTextExtentPoint32A(dc, "Properties", 10, &b);
  EXPECT_EQ(whole.cx, a.cx + b.cx) << "no kerning: widths add up";
  int fit = 0;
  int dx[18];
  SIZE ex;
  // The limit is exactly the width of "Scanner ", so its 8 characters must just fit. dx holds
  // running widths, expected here for all 18 characters and not only for those that fit.
  GetTextExtentExPointA(dc, "Scanner Properties", 18, a.cx, &fit, dx, &ex);
  EXPECT_EQ(fit, 8);
  EXPECT_EQ(dx[17], whole.cx);
  INT widths[3];
  // The range includes both ends, so three widths are written.
  GetCharWidth32A(dc, 'a', 'c', widths);
  SIZE abc;
  GetTextExtentPoint32A(dc, "abc", 3, &abc);
  EXPECT_EQ(widths[0] + widths[1] + widths[2], abc.cx);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteDC(dc);
}

TEST(Text, ClippedTextStaysInsideTheClip) {
  Canvas c(80, 24);
  HFONT f = font("Arial", -16, FW_BOLD);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  IntersectClipRect(c.dc, 10, 0, 30, 24);
  // The letters start at 0 and run well past 30, so ink has to touch both edges of the clip.
  TextOutA(c.dc, 0, 2, "WWWWWWWW", 8);
  // GetPixel answers CLR_INVALID outside the clip region, so ink that had escaped would go unseen
  // if the clip were still set.
  SelectClipRgn(c.dc, 0);
  RECT box = ink_box(c, kBlack);
  EXPECT_EQ(box.left, 10) << "the ink is cut at the clip";
  EXPECT_EQ(box.right, 30);
  // ExtTextOut clips to its rectangle and fills it.
  Canvas e(80, 24);
  SelectObject(e.dc, f);
  SetBkColor(e.dc, RGB(0, 0, 255));
  RECT r{20, 4, 40, 18};
  ExtTextOutA(e.dc, 0, 2, ETO_CLIPPED | ETO_OPAQUE, &r, "WWWWWWWW", 8, nullptr);
  RECT ink = ink_box(e, kBlack);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 40);
  EXPECT_GE(ink.top, 4);
  // Column 19 is just left of the rectangle and keeps the canvas white. (39, 17) below is its last
  // pixel, since right 40 and bottom 18 are exclusive.
  EXPECT_EQ(e.at(19, 10), RGB(255, 255, 255));
  EXPECT_EQ(e.at(39, 17), RGB(0, 0, 255)) << "the opaque rectangle, where no ink is";
  // Both canvases live until the end of the test, so each must let go of the font before it is
  // deleted.
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, AlignmentMovesTheReferencePoint) {
  Canvas c(100, 40);
  HFONT f = font("Arial", -20);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  SIZE size;
  GetTextExtentPoint32A(c.dc, "HH", 2, &size);
  // The point given to TextOutA is now the right end of the baseline. H has no descender, so its
  // last row of ink is 29 and the box ends at 30.
  SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
  TextOutA(c.dc, 90, 30, "HH", 2);
  RECT box = ink_box(c, kBlack);
  EXPECT_EQ(box.bottom, 30) << "H sits on the baseline";
  EXPECT_LE(box.right, 90);
  EXPECT_GE(box.left, 90 - size.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, EscapementTurnsTheLine) {
  Canvas c(60, 120);
  // 900 tenths are 90 degrees counterclockwise: the line starts near the bottom, at y 110, and
  // runs towards the top.
  HFONT f = font("Arial", -16, FW_NORMAL, 900);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  TextOutA(c.dc, 20, 110, "Vertical", 8);
  RECT box = ink_box(c, kBlack);
  EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left)) << "a line turned a quarter runs upwards";
  EXPECT_LE(box.bottom, 111);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, DrawTextLayout) {
  HDC dc = CreateCompatibleDC(0);
  HFONT f = font("MS Sans Serif", -11);
  SelectObject(dc, f);
  SIZE word;
  GetTextExtentPoint32A(dc, "alpha", 5, &word);
  struct Case {
    const char* text;
    UINT format;
    int width;
    LONG height;  // what DT_CALCRECT gives
  };
  // A line of this font is 12 pixels high, so the heights are 12 times the lines. "\r\n" counts as
  // one break. A width of word.cx + 2 has room for one word a line, which gives 3 lines and 36,
  // while DT_SINGLELINE overrides DT_WORDBREAK.
  const Case cases[] = {
      {"alpha", DT_SINGLELINE, 200, 12},
      {"alpha\nbeta", 0, 200, 24},
      {"alpha\r\nbeta\r\ngamma", 0, 200, 36},
      {"alpha beta gamma", DT_WORDBREAK, word.cx + 2, 36},
      {"alpha beta gamma", DT_SINGLELINE | DT_WORDBREAK, 10, 12},
  };
  for (const Case& c : cases) {
    // DT_CALCRECT draws nothing and writes the size into the rectangle, so every case needs a
    // fresh one.
    RECT r{0, 0, c.width, 0};
    int h = DrawTextA(dc, c.text, -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(h, c.height) << c.text;
    EXPECT_EQ(r.bottom, c.height) << c.text;
  }
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SIZE file;
  GetTextExtentPoint32A(dc, "File", 4, &file);
  EXPECT_EQ(r.right, file.cx) << "the '&' takes no room";
  r = RECT{0, 0, 0, 0};
  // A doubled '&' stands for one real '&'. GetTextExtentPoint32A knows no prefixes, so it measures
  // "a&b" as it is written.
  DrawTextA(dc, "a&&b", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SIZE amp;
  GetTextExtentPoint32A(dc, "a&b", 3, &amp);
  EXPECT_EQ(r.right, amp.cx);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteDC(dc);
}

TEST(Text, DrawTextAlignsClipsAndMarksPrefixes) {
  Canvas c(100, 30);
  HFONT f = font("MS Sans Serif", -11);
  SelectObject(c.dc, f);
  SIZE size;
  GetTextExtentPoint32A(c.dc, "OK", 2, &size);
  RECT r{0, 0, 100, 30};
  DrawTextA(c.dc, "OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT box = ink_box(c, kBlack);
  // The tolerance is for the empty space around the letters: the layout centres the text's cell,
  // not its ink.
  EXPECT_NEAR((box.left + box.right) / 2.0, 50, 2);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 15, 3);
  // Clipped to the rectangle unless DT_NOCLIP.
  Canvas k(100, 30);
  SelectObject(k.dc, f);
  RECT small{0, 0, 8, 30};
  // The clipped call has to come first, since the ink of the second stays on the same canvas.
  DrawTextA(k.dc, "WWWW", -1, &small, DT_SINGLELINE);
  EXPECT_LE(ink_box(k, kBlack).right, 8);
  DrawTextA(k.dc, "WWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(ink_box(k, kBlack).right, 8);
  // The marked letter is underlined below the baseline.
  Canvas u(60, 20);
  SelectObject(u.dc, f);
  RECT all{0, 0, 60, 20};
  DrawTextA(u.dc, "&Up", -1, &all, DT_SINGLELINE);
  TEXTMETRICA tm;
  GetTextMetricsA(u.dc, &tm);
  // With an ascent of 10 this is row 11, the last of the 12-pixel cell.
  int under = tm.tmAscent + 1;
  EXPECT_EQ(u.at(2, under), kBlack) << "under the U";
  SIZE up;
  GetTextExtentPoint32A(u.dc, "U", 1, &up);
  EXPECT_NE(u.at(up.cx + 2, under), kBlack) << "not under the p";
  for (Canvas* x : {&c, &k, &u}) SelectObject(x->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, EndEllipsisFitsTheWidth) {
  Canvas c(200, 20);
  HFONT f = font("MS Sans Serif", -11);
  SelectObject(c.dc, f);
  RECT r{0, 0, 60, 20};
  RECT calc = r;
  DrawTextA(c.dc, "A rather long caption text", -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(calc.right, 60);
  // DT_NOCLIP takes clipping out of play, so only the shortened text can keep the ink within 60.
  DrawTextA(c.dc, "A rather long caption text", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(ink_box(c, kBlack).right, 60);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

}  // namespace
