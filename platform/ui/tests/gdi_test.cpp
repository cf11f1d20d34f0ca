// Drawing compared with expected pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ui_test_support.h"
#include "win/ui/device.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The second test
// is nested because a preprocessor without __has_feature could not parse the call if it stood in
// the same condition.
#define ZV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ASAN 1
#endif
#endif
#ifdef ZV_TEST_ASAN
// Declared by hand with C linkage so that the name matches the runtime's unmangled symbol.
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the address sanitizer's runtime
#else
#include <malloc.h>
#endif

using namespace uitest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// All pixels of a canvas, for before-and-after comparisons.
std::vector<COLORREF> snapshot(const Canvas& c) {
  // Rows follow one another from the top, so pixel (x, y) is element y * width + x. The tests that
  // look up an untouched pixel in a snapshot index it this way.
  std::vector<COLORREF> v;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) v.push_back(c.at(x, y));
  }
  return v;
}

// Bytes the process's heap holds now.
size_t heap_in_use() {
#ifdef ZV_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  // uordblks counts the bytes in use inside the arenas and hblkhd those in blocks mapped on their
  // own. A large block such as a printer page can land in either, so both are added.
  return m.uordblks + m.hblkhd;
#endif
}

// Fills a canvas with a busy background so that XOR has something to undo.
void busy_background(Canvas& c) {
  for (int y = 0; y < c.height; ++y) {
    // Odd factors make neighbouring pixels differ: (0, 0) asks for black and (1, 1) for RGB(37,
    // 53, 22). The masks keep the channels within a byte.
    for (int x = 0; x < c.width; ++x) SetPixelV(c.dc, x, y, RGB((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
  }
}

// Relies on (d ^ p) ^ p == d: the second drawing must touch exactly the pixels of the first, with
// the same pen value, or the two snapshots differ. It also holds for wide and dashed pens only if
// no pixel is struck an uneven number of times across the two passes.
TEST(Drawing, XorPenDrawnTwiceLeavesTheImage) {
  struct Shape {
    const char* name;
    int pen_width;
    int pen_style;
    // The lambdas capture nothing, so they convert to a plain function pointer. A shape runs twice
    // on one DC, so the line shapes set their own start with MoveToEx; the position left by the
    // first run would otherwise shift the second.
    void (*draw)(HDC);
  };
  const Shape shapes[] = {
      {"line", 1, PS_SOLID, [](HDC dc) { MoveToEx(dc, 2, 3, nullptr); LineTo(dc, 37, 21); }},
      {"dashed line", 1, PS_DASH, [](HDC dc) { MoveToEx(dc, 1, 30, nullptr); LineTo(dc, 39, 2); }},
      {"polyline", 1, PS_SOLID,
       [](HDC dc) {
         POINT p[] = {{1, 1}, {30, 5}, {10, 25}, {38, 38}};
         Polyline(dc, p, 4);
       }},
      {"rectangle", 1, PS_SOLID, [](HDC dc) { Rectangle(dc, 4, 4, 30, 20); }},
      {"wide line", 5, PS_SOLID, [](HDC dc) { MoveToEx(dc, 5, 5, nullptr); LineTo(dc, 30, 33); }},
      {"ellipse", 1, PS_SOLID, [](HDC dc) { Ellipse(dc, 3, 6, 35, 30); }},
      {"polygon", 1, PS_SOLID,
       [](HDC dc) {
         POINT p[] = {{20, 2}, {38, 30}, {2, 30}};
         Polygon(dc, p, 3);
       }},
  };
  for (int bpp : {24, 8, 1}) {
    for (const Shape& s : shapes) {
      Canvas c(40, 40, bpp);
      busy_background(c);
      auto before = snapshot(c);
      // On one bit a pixel the pen must map to white to change anything.
      HPEN pen = CreatePen(s.pen_style, s.pen_width, bpp == 1 ? RGB(255, 255, 255) : RGB(200, 30, 90));
      HGDIOBJ old = SelectObject(c.dc, pen);
      // Without a brush the closed shapes draw their outline alone, so the comparison is about the
      // pen.
      SelectObject(c.dc, GetStockObject(NULL_BRUSH));
      SetROP2(c.dc, R2_XORPEN);
      s.draw(c.dc);
      auto once = snapshot(c);
      // Guards the check below: a drawing call that did nothing would also leave the image equal
      // to the first snapshot.
      EXPECT_NE(once, before) << s.name << " at " << bpp << " bits drew nothing";
      s.draw(c.dc);
      EXPECT_EQ(snapshot(c), before) << s.name << " at " << bpp << " bits";
      // The pen has to leave the DC before it is deleted.
      SelectObject(c.dc, old);
      DeleteObject(pen);
    }
  }
}

// A monochrome pattern brush fills with the background colour where its
// bitmap has 1 and the text colour where it has 0, aligned to the brush
// origin, and leaves the pixels outside the rectangle alone.
TEST(Drawing, PatternBrushFillsFromItsBitmap) {
  static constexpr uint8_t kRows[8] = {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xC3};
  WORD words[8];
  // CreateBitmap reads rows of 16-bit words with the leftmost pixels in the first byte. On a
  // little-endian machine that is the low byte of the word, so the row value lands in the 8
  // visible columns and the high byte is padding.
  for (int i = 0; i < 8; ++i) words[i] = kRows[i];
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, words);
  HBRUSH brush = CreatePatternBrush(bits);
  struct Case {
    int bpp;
    COLORREF text, back;
  };
  for (const Case c : {Case{24, RGB(200, 0, 0), RGB(0, 0, 220)}, Case{8, kBlack, kWhite}}) {
    SCOPED_TRACE(c.bpp);
    Canvas canvas(32, 16, c.bpp);
    busy_background(canvas);
    const std::vector<COLORREF> before = snapshot(canvas);
    SetTextColor(canvas.dc, c.text);
    SetBkColor(canvas.dc, c.back);
    // Puts the pattern's pixel (0, 0) at canvas pixel (3, 2), so that neither axis lines up with
    // the canvas or with the rectangle filled below.
    SetBrushOrgEx(canvas.dc, 3, 2, nullptr);
    const RECT area{5, 1, 29, 15};
    FillRect(canvas.dc, &area, brush);
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // Maps a canvas pixel back into the 8 x 8 cell, the leftmost column being the top bit.
        // Adding 8 keeps the remainder from going negative left of or above the origin. Pixel (10,
        // 2) is row 0, column 7: 0x01 >> 0 is 1, so the background colour; pixel (5, 2) is column
        // 2: 0x01 >> 5 is 0, so the text colour.
        const bool set = (kRows[(y - 2 + 8) % 8] >> (7 - (x - 3 + 8) % 8)) & 1;
        const COLORREF expected = !inside ? before[static_cast<size_t>(y * canvas.width + x)] : set ? c.back : c.text;
        ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
      }
    }
  }
  DeleteObject(brush);
  DeleteObject(bits);
}

TEST(Drawing, HatchBrushStaysAlignedToTheBrushOrigin) {
  Canvas whole(32, 16), halves(32, 16), shifted(32, 16);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kBlack);
  RECT all{0, 0, 32, 16};
  FillRect(whole.dc, &all, hatch);
  // The split at 13 is not a multiple of 8, so the right half starts at column 5 of a hatch cell.
  // A brush aligned to the filled rectangle instead of to the origin would show a seam here.
  RECT left{0, 0, 13, 16}, right{13, 0, 32, 16};
  FillRect(halves.dc, &left, hatch);
  FillRect(halves.dc, &right, hatch);
  EXPECT_EQ(snapshot(halves), snapshot(whole)) << "two fills meet without a seam";
  SetBrushOrgEx(shifted.dc, 3, 0, nullptr);
  FillRect(shifted.dc, &all, hatch);
  for (int y = 0; y < 16; ++y) {
    // Starts at 3 because the matching column in the unshifted canvas is x - 3, which would be
    // negative before that.
    for (int x = 3; x < 32; ++x) ASSERT_EQ(shifted.at(x, y), whole.at(x - 3, y)) << x << "," << y;
  }
  // A transparent background leaves the pixels between the lines alone.
  Canvas red(16, 16);
  RECT r{0, 0, 16, 16};
  HBRUSH solid = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(red.dc, &r, solid);
  SetBkMode(red.dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(red.dc, hatch);
  // PatBlt paints with the brush selected into the DC, hence the SelectObject around it; FillRect
  // takes its brush as an argument.
  PatBlt(red.dc, 0, 0, 16, 16, PATCOPY);
  SelectObject(red.dc, old);
  // The first row of the HS_DIAGCROSS cell is 0x81, so column 0 lies on a line and column 1 in a
  // gap, where the red must show through.
  EXPECT_EQ(red.at(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(red.at(0, 0), kBlack);
  DeleteObject(solid);
  DeleteObject(hatch);
}

// Fills one cell from each hatch style and compares it bit by bit with a mask, which pins down
// both the direction of the diagonals and the row and column on which the straight lines fall.
TEST(Drawing, EachHatchDrawsItsLines) {
  // Row masks of the 8 x 8 cell at brush origin 0, bit 7 - x for column x.
  struct Case {
    int style;
    std::array<unsigned, 8> rows;
  };
  const Case cases[] = {
      {HS_HORIZONTAL, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {HS_VERTICAL, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {HS_CROSS, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
  };
  for (const Case& c : cases) {
    Canvas cell(8, 8);
    HBRUSH hatch = CreateHatchBrush(c.style, kBlack);
    SetBkColor(cell.dc, RGB(255, 255, 255));
    RECT all{0, 0, 8, 8};
    FillRect(cell.dc, &all, hatch);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Column 0 is the top bit. In row 2 of HS_FDIAGONAL the mask is 0x20, which equals 0x80 >>
        // 2, so the line crosses at column 2.
        const bool line = (c.rows[static_cast<size_t>(y)] & (0x80u >> x)) != 0;
        EXPECT_EQ(cell.at(x, y), line ? kBlack : RGB(255, 255, 255)) << "style " << c.style << " at " << x << "," << y;
      }
    }
    DeleteObject(hatch);
  }
}

// A 1-bit bottom-up page: white with one black column and one black row.
struct Page {
  // 64 columns fill two 32-bit words exactly, so the rows carry no padding, and both sides halve
  // evenly to 32 x 24.
  int width = 64, height = 48;
  std::vector<uint8_t> bits;
  std::vector<uint8_t> info;
  Page() {
    // DIB rows are rounded up to whole 32-bit words: (64 + 31) / 32 * 4 is 8 bytes.
    size_t stride = ((width + 31) / 32) * 4;
    // Set bits are index 1, which the colour table below makes white, so the page starts blank.
    bits.assign(stride * height, 0xFF);
    auto set_black = [&](int x, int y) {
      // Bottom-up rows: y = 0 is the last row in memory, at 47 * 8 = 376 bytes.
      size_t row = static_cast<size_t>(height - 1 - y) * stride;
      // The leftmost pixel is the top bit of its byte. Column 21 is byte 2 with mask 0x80 >> 5, or
      // 0x04, and clearing that bit selects black.
      bits[row + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    };
    for (int y = 0; y < height; ++y) set_black(21, y);
    for (int x = 0; x < width; ++x) set_black(x, 13);
    // BITMAPINFO declares room for a single colour, so the header lives in a byte buffer sized for
    // the two that a 1-bit DIB needs. The zero fill also leaves the compression field at BI_RGB.
    info.assign(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    bi->bmiHeader.biHeight = height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 1;
    bi->bmiColors[0] = {0, 0, 0, 0};
    bi->bmiColors[1] = {255, 255, 255, 0};
  }
  // Worked out from the vector on each call, so a copied Page hands out its own header and not the
  // one it was copied from.
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Halving makes each output pixel stand for a 2 x 2 block of the page, and the stretch mode
// decides what becomes of a block that is partly black.
TEST(Drawing, StretchDibitsOfAOneBitPageToHalfSize) {
  Page page;
  struct Case {
    int mode;
    bool keeps_lines;
    COLORREF on_line;
  };
  // A block crossed by one line has two black and two white pixels. BLACKONWHITE ands them to
  // black, WHITEONBLACK ors them to white, and HALFTONE averages them: 2 * 255 / 4 is 127 after
  // truncation.
  const Case cases[] = {
      {BLACKONWHITE, true, kBlack},
      {WHITEONBLACK, false, kWhite},
      {HALFTONE, true, RGB(127, 127, 127)},
  };
  for (const Case& c : cases) {
    Canvas out(32, 24);
    SetStretchBltMode(out.dc, c.mode);
    int rows = StretchDIBits(out.dc, 0, 0, 32, 24, 0, 0, page.width, page.height, page.bits.data(), page.bmi(),
                             DIB_RGB_COLORS, SRCCOPY);
    // The result counts scan lines of the source, 48, and not the 24 rows written.
    EXPECT_EQ(rows, page.height) << c.mode;
    // Column 21 falls into output column 10, row 13 into output row 6.
    EXPECT_EQ(out.at(10, 2), c.on_line) << "mode " << c.mode;
    EXPECT_EQ(out.at(5, 6), c.on_line) << "mode " << c.mode;
    // The last two probes are blocks that neither line crosses, columns 10-11 with rows 4-5 and
    // the far corner, so they stay white in every mode.
    EXPECT_EQ(out.at(5, 2), kWhite) << "mode " << c.mode;
    EXPECT_EQ(out.at(31, 23), kWhite) << "mode " << c.mode;
    if (c.mode == BLACKONWHITE) {
      // Row 6 is included: there the black row and the black column meet, and the block is still
      // black.
      for (int y = 0; y < 24; ++y) EXPECT_EQ(out.at(10, y), kBlack) << "the thin column survives at row " << y;
    }
  }
}

TEST(Drawing, StretchDibitsSourceRectangleCountsFromTheBottom) {
  // A bottom-up 8-bit DIB of 4 rows, each row its own gray.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // A gray ramp, so a pixel's byte value is also the value of its three channels and the expected
  // colours can be read off the bytes.
  for (int i = 0; i < 256; ++i) bi->bmiColors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  std::vector<uint8_t> bits(16);
  // Rows hold 10, 20, 30 and 40 from the first in memory on. Four 8-bit pixels make exactly one
  // 32-bit word, so no padding is needed between them.
  for (int row = 0; row < 4; ++row) std::memset(&bits[row * 4], 10 * (row + 1), 4);  // memory row 0 = bottom
  Canvas out(4, 4);
  // Source rows 0 and 1 from the bottom: grays 10 and 20, drawn with 20 on top.
  StretchDIBits(out.dc, 0, 0, 4, 2, 0, 0, 4, 2, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(out.at(0, 0), RGB(20, 20, 20));
  EXPECT_EQ(out.at(0, 1), RGB(10, 10, 10));
  // A top-down DIB counts from the top.
  bi->bmiHeader.biHeight = -4;
  // Same bytes, but a negative height makes memory row 0 the top one, so 10 is now drawn above 20.
  // It goes to output rows 2 and 3, clear of the result already checked.
  StretchDIBits(out.dc, 0, 2, 4, 2, 0, 0, 4, 2, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(out.at(0, 2), RGB(10, 10, 10));
  EXPECT_EQ(out.at(0, 3), RGB(20, 20, 20));
  // Headers it cannot draw.
  bi->bmiHeader.biBitCount = 16;
  EXPECT_EQ(StretchDIBits(out.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY),
            static_cast<int>(GDI_ERROR));
  // The depth is put back to one it can draw, so that the negative width alone is the cause of the
  // next failure.
  bi->bmiHeader.biBitCount = 8;
  bi->bmiHeader.biWidth = -4;
  EXPECT_EQ(StretchDIBits(out.dc, 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY),
            static_cast<int>(GDI_ERROR));
}

TEST(Drawing, StretchDibitsOfAnEightBitPageOntoTrueColour) {
  // Every index under a palette of unrelated colours, on rows long enough
  // for whole blocks of 64 pixels and the pixels after them.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  // The three channels follow different rules, so swapped channels cannot pass unnoticed, and an
  // odd factor modulo 256 gives each index its own colour. Index 2 is blue 17, green 27, red 253.
  for (int i = 0; i < 256; ++i) bi->bmiColors[i] = {BYTE(i * 7 + 3), BYTE(i * 13 + 1), BYTE(255 - i), 0};
  // RGBQUAD stores blue first while COLORREF is built from red first, so the fields are picked by
  // name.
  const auto colour = [&](uint8_t i) {
    return RGB(bi->bmiColors[i].rgbRed, bi->bmiColors[i].rgbGreen, bi->bmiColors[i].rgbBlue);
  };
  struct Case {
    int width, dest_x, source_x, shown;  // shown columns; twice the width enlarges
  };
  // The widths sit below, at and above one block of 64. The other fields move the first pixel off
  // a block boundary in the destination (5, 3, 1) or in the source (7), and the last case doubles
  // 130 columns to 260.
  const Case cases[] = {{1, 0, 0, 1}, {63, 5, 0, 63}, {64, 0, 0, 64}, {200, 3, 0, 200},
                        {200, 0, 7, 150}, {130, 1, 0, 260}};
  for (const Case& c : cases) {
    // Rows are rounded up to 4 bytes: 63 becomes 64 and 130 becomes 132. The negative height in
    // the header below makes the DIB top-down, so canvas row y is memory row y.
    const int stride = (c.width + 3) & ~3, height = 3;
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bits(size_t(stride) * height);
    // Stepping by an odd number visits all 256 indexes in any 256 consecutive bytes; the three
    // rows of 200 are long enough for that.
    for (size_t k = 0; k < bits.size(); ++k) bits[k] = uint8_t(k * 97 + 11);
    const bool doubled = c.shown > c.width;
    // When enlarging, the source rectangle is the whole row; otherwise it is as wide as the
    // output, so nothing is scaled.
    const int drawn = doubled ? c.width : c.shown;
    Canvas out(c.dest_x + c.shown + 2, height);
    StretchDIBits(out.dc, c.dest_x, 0, c.shown, height, c.source_x, 0, drawn, height, bits.data(), bi, DIB_RGB_COLORS,
                  SRCCOPY);
    // Mismatches are counted and reported once per case, which keeps a broken row from printing
    // hundreds of failures.
    long wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < c.shown; ++x) {
        // At double width two neighbouring output columns show one source column: 0 and 1 show 0,
        // 2 and 3 show 1.
        const int sx = c.source_x + (doubled ? x / 2 : x);
        wrong += out.at(c.dest_x + x, y) != colour(bits[size_t(y) * stride + sx]);
      }
      wrong += out.at(c.dest_x + c.shown, y) != kWhite;  // nothing past the row
    }
    EXPECT_EQ(wrong, 0) << c.width << " wide from " << c.source_x << " at " << c.dest_x << ", " << c.shown << " shown";
  }
}

// Source, destination and brush are three solid colours, so a single pixel inside the block shows
// the result of the operation. Their bit patterns differ in such a way that and, or and xor give
// distinct values.
TEST(Drawing, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF expect;  // source 0x0000F0, destination 0x00FF00 per channel below, pattern 0xCC
  };
  // Source RGB(0xF0, 0x0F, 0x33), destination RGB(0xAA, 0x55, 0x0F), brush RGB(0xCC, 0x33, 0x00).
  auto s = [](BYTE a, BYTE b, BYTE c) { return RGB(a, b, c); };
  // The operations act on each channel bitwise. SRCAND, for instance, gives 0xF0 & 0xAA = 0xA0,
  // 0x0F & 0x55 = 0x05 and 0x33 & 0x0F = 0x03, while MERGECOPY ands the brush with the source and
  // ignores the destination.
  const Case cases[] = {
      {SRCCOPY, s(0xF0, 0x0F, 0x33)},
      {SRCAND, s(0xF0 & 0xAA, 0x0F & 0x55, 0x33 & 0x0F)},
      {SRCPAINT, s(0xF0 | 0xAA, 0x0F | 0x55, 0x33 | 0x0F)},
      {SRCINVERT, s(0xF0 ^ 0xAA, 0x0F ^ 0x55, 0x33 ^ 0x0F)},
      {NOTSRCCOPY, s(0x0F, 0xF0, 0xCC)},
      {DSTINVERT, s(0x55, 0xAA, 0xF0)},
      {PATCOPY, s(0xCC, 0x33, 0x00)},
      {PATINVERT, s(0xCC ^ 0xAA, 0x33 ^ 0x55, 0x00 ^ 0x0F)},
      {MERGECOPY, s(0xCC & 0xF0, 0x33 & 0x0F, 0x00)},
      {BLACKNESS, s(0, 0, 0)},
      {WHITENESS, s(255, 255, 255)},
  };
  Canvas src(8, 8);
  HBRUSH sb = CreateSolidBrush(RGB(0xF0, 0x0F, 0x33));
  RECT all{0, 0, 8, 8};
  FillRect(src.dc, &all, sb);
  HBRUSH db = CreateSolidBrush(RGB(0xAA, 0x55, 0x0F));
  HBRUSH pb = CreateSolidBrush(RGB(0xCC, 0x33, 0x00));
  for (const Case& c : cases) {
    Canvas dst(8, 8);
    FillRect(dst.dc, &all, db);
    // PATCOPY, PATINVERT and MERGECOPY take their pattern from the brush selected into the
    // destination DC.
    SelectObject(dst.dc, pb);
    // Covers columns and rows 2 to 5, so (3, 3) lies inside the block and (1, 1) just outside it.
    EXPECT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, c.rop));
    EXPECT_EQ(dst.at(3, 3), c.expect) << std::hex << c.rop;
    EXPECT_EQ(dst.at(1, 1), RGB(0xAA, 0x55, 0x0F)) << "outside the block";
    // The brush is shared by all cases, so it is taken out of this canvas's DC before the canvas
    // goes and before the brush is deleted after the loop.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(sb);
  DeleteObject(db);
  DeleteObject(pb);
}

TEST(Drawing, MonochromeAndColourConvert) {
  HDC screen = GetDC(0);
  HDC mono = CreateCompatibleDC(screen);
  // Little-endian words put 0xF0 in the first byte, which holds all 8 pixels of the row; the
  // second byte is padding.
  HBITMAP bm = CreateBitmap(8, 1, 1, 1, std::data({WORD{0x00F0}}));  // first 4 pixels 1 (white)
  HGDIOBJ old = SelectObject(mono, bm);
  Canvas colour(8, 1);
  SetTextColor(colour.dc, RGB(255, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 255));
  BitBlt(colour.dc, 0, 0, 8, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.at(0, 0), RGB(0, 0, 255)) << "1 bits take the destination's background colour";
  EXPECT_EQ(colour.at(7, 0), RGB(255, 0, 0)) << "0 bits take its text colour";
  // Back to monochrome: the source's background colour becomes white.
  SetPixelV(colour.dc, 5, 0, RGB(1, 2, 3));
  SetBkColor(colour.dc, RGB(1, 2, 3));
  // The comparison is with the background colour of the source DC, set just above. Pixels 0-4, 6
  // and 7 are pure blue or red and turn to 0.
  BitBlt(mono, 0, 0, 8, 1, colour.dc, 0, 0, SRCCOPY);
  BYTE bits[2] = {};
  GetBitmapBits(bm, 2, bits);
  // Pixel 5 counted from the top bit is 0x80 >> 5, or 0x04.
  EXPECT_EQ(bits[0], 0x04) << "only pixel 5 matched the background";
  // The bitmap has to leave the DC first, or DeleteObject would refuse it and the check below
  // would fail.
  SelectObject(mono, old);
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(mono);
  ReleaseDC(0, screen);
}

// Bits of a monochrome bitmap of `width` pixels, rows of whole 16-bit words.
struct MonoBits {
  int width, height;
  size_t stride;
  std::vector<uint8_t> bytes;
  // For 70 pixels the stride is (70 + 15) / 16 * 2 = 10 bytes. The size of bytes is taken from
  // stride, so stride must stay declared before it: members are initialized in the order of
  // declaration.
  MonoBits(int w, int h) : width(w), height(h), stride(static_cast<size_t>((w + 15) / 16 * 2)), bytes(stride * h) {}
  bool at(int x, int y) const { return (bytes[stride * y + x / 8] >> (7 - x % 8)) & 1; }
};

// Copies between 1-bit pictures at every alignment of source and
// destination, onto a destination whose other pixels must stay: a monochrome
// bitmap onto another, and a 1-bit DIB of either palette order (black first,
// or white first, which turns its bits over) onto a monochrome bitmap.
TEST(Drawing, OneBitCopiesAtEveryAlignment) {
  // 70 columns go past a 64-bit word and end in the middle of a byte, so both long runs and ragged
  // ends occur.
  constexpr int kW = 70, kH = 2;
  MonoBits source(kW, kH);
  for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i * 151 + 7);
  struct Case {
    int dx, sx, width;
  };
  // Among these are a single pixel (9, 2, 1), runs that cross a byte boundary, and runs that end
  // on the last column of the source (1, 62, 8) or of the destination (60, 0, 10), where reading
  // or writing too far would matter.
  const Case cases[] = {{0, 0, 70}, {0, 0, 64}, {3, 0, 20}, {0, 5, 30}, {7, 1, 9}, {9, 2, 1},
                        {13, 13, 40}, {1, 62, 8}, {16, 8, 50}, {5, 3, 5}, {60, 0, 10}};
  HDC screen = GetDC(0);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP sb = CreateBitmap(kW, kH, 1, 1, source.bytes.data());
  HGDIOBJ old_from = SelectObject(from, sb);
  // The DIB's rows: whole 4-byte words, bottom-up.
  constexpr size_t kDibStride = (kW + 31) / 32 * 4;
  std::vector<uint8_t> dib_bits(kDibStride * kH, 0);
  for (int y = 0; y < kH; ++y) {
    // Turns the picture upside down for the bottom-up DIB and copies the 9 bytes that hold pixels;
    // the padding keeps its zeros.
    std::memcpy(&dib_bits[kDibStride * (kH - 1 - y)], &source.bytes[source.stride * y], (kW + 7) / 8);
  }
  for (const Case& c : cases) {
    // Road 0 is BitBlt between bitmaps, road 1 a DIB with black first, road 2 a DIB with white
    // first. Each run gets a fresh destination bitmap, so no case sees the pixels of another.
    for (int road = 0; road < 3; ++road) {
      MonoBits before(kW, kH);
      for (size_t i = 0; i < before.bytes.size(); ++i) before.bytes[i] = static_cast<uint8_t>(i * 73 + 11);
      HBITMAP db = CreateBitmap(kW, kH, 1, 1, before.bytes.data());
      HGDIOBJ old_to = SelectObject(to, db);
      const bool turned = road == 2;
      if (road == 0) {
        ASSERT_TRUE(BitBlt(to, c.dx, 0, c.width, kH, from, c.sx, 0, SRCCOPY));
      } else {
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        // The 2 near the end is the number of colours in the table that the next lines fill.
        bi->bmiHeader = {sizeof(BITMAPINFOHEADER), kW, kH, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        bi->bmiColors[0] = turned ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
        bi->bmiColors[1] = turned ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
        ASSERT_EQ(StretchDIBits(to, c.dx, 0, c.width, kH, c.sx, 0, c.width, kH, dib_bits.data(), bi, DIB_RGB_COLORS,
                                SRCCOPY),
                  kH);
      }
      // The bitmap leaves the DC before its bits are read back and it is deleted.
      SelectObject(to, old_to);
      MonoBits after(kW, kH);
      GetBitmapBits(db, static_cast<LONG>(after.bytes.size()), after.bytes.data());
      DeleteObject(db);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const bool inside = x >= c.dx && x < c.dx + c.width;
          // Comparing with turned inverts the bit on road 2 and leaves it as it is on the others.
          // With dx 3 and sx 0, destination column 5 comes from source column 2; columns outside
          // the run keep their old bit.
          const bool want = inside ? source.at(c.sx + x - c.dx, y) != turned : before.at(x, y);
          ASSERT_EQ(after.at(x, y), want) << "road " << road << " dx " << c.dx << " sx " << c.sx << " width "
                                          << c.width << " at " << x << "," << y;
        }
      }
    }
  }
  SelectObject(from, old_from);
  DeleteObject(sb);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(0, screen);
}

// BLACKNESS and WHITENESS set every bit of the pixels they cover, at any
// alignment, and leave the others: on a monochrome bitmap and in colour.
TEST(Drawing, BlacknessAndWhitenessFillOnlyTheirPixels) {
  constexpr int kW = 70;
  struct Case {
    int x, width;
  };
  // The runs cover the full row, two pixels within one byte, ragged ends on both sides (columns 5
  // to 24), exactly one whole byte, a long run starting one pixel into a byte, and one that
  // crosses from byte 7 into byte 8 and reaches the last column.
  const Case cases[] = {{0, 70}, {3, 2}, {5, 20}, {8, 8}, {9, 60}, {63, 7}};
  HDC mem = CreateCompatibleDC(0);
  for (const Case& c : cases) {
    for (const DWORD rop : {BLACKNESS, WHITENESS}) {
      MonoBits before(kW, 1);
      for (size_t i = 0; i < before.bytes.size(); ++i) before.bytes[i] = static_cast<uint8_t>(i * 73 + 11);
      HBITMAP bm = CreateBitmap(kW, 1, 1, 1, before.bytes.data());
      HGDIOBJ old = SelectObject(mem, bm);
      ASSERT_TRUE(PatBlt(mem, c.x, 0, c.width, 1, rop));
      SelectObject(mem, old);
      MonoBits after(kW, 1);
      GetBitmapBits(bm, static_cast<LONG>(after.bytes.size()), after.bytes.data());
      DeleteObject(bm);
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= c.x && x < c.x + c.width;
        // rop == WHITENESS is the expected bit itself: 1 for white, 0 for black.
        ASSERT_EQ(after.at(x, 0), inside ? rop == WHITENESS : before.at(x, 0)) << c.x << "+" << c.width << " at " << x;
      }
    }
  }
  DeleteDC(mem);
  Canvas colour(12, 2);
  busy_background(colour);
  const std::vector<COLORREF> was = snapshot(colour);
  PatBlt(colour.dc, 3, 0, 5, 1, BLACKNESS);
  PatBlt(colour.dc, 3, 1, 5, 1, WHITENESS);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 12; ++x) {
      // The fills cover columns 3 to 7, black in row 0 and white in row 1; the rest comes from the
      // snapshot.
      const COLORREF want = x < 3 || x >= 8 ? was[static_cast<size_t>(y * 12 + x)] : y == 0 ? kBlack : kWhite;
      EXPECT_EQ(colour.at(x, y), want) << x << "," << y;
    }
  }
}

// A compatible bitmap takes its depth from what the DC holds at that moment: the screen's 24 bits,
// the 1 bit of a fresh memory DC, then 8 once an 8-bit bitmap is selected.
TEST(Drawing, CompatibleBitmapsOfEachDepth) {
  HDC screen = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
  HBITMAP colour = CreateCompatibleBitmap(screen, 10, 10);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(colour, sizeof info, &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmBitsPixel, 24);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP from_mem = CreateCompatibleBitmap(mem, 10, 10);
  GetObjectA(from_mem, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory DC holds a monochrome bitmap";
  HBITMAP eight = CreateBitmap(10, 10, 1, 8, nullptr);
  HGDIOBJ old = SelectObject(mem, eight);
  HBITMAP like = CreateCompatibleBitmap(mem, 4, 4);
  GetObjectA(like, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 8);
  EXPECT_EQ(info.bmWidthBytes, 4) << "rows of whole 16-bit words";
  EXPECT_FALSE(DeleteObject(eight)) << "a bitmap in a DC is not deleted";
  // Putting the first bitmap back frees the 8-bit one, and the same DeleteObject call that has
  // just failed now succeeds.
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(eight));
  EXPECT_EQ(SelectObject(mem, eight), 0u) << "a deleted bitmap cannot be selected";
  for (HBITMAP b : {colour, from_mem, like}) EXPECT_TRUE(DeleteObject(b));
  DeleteDC(mem);
  ReleaseDC(0, screen);
}

// A printer DC's page is made when the DC is first drawn on or its raster
// asked for: a DC only asked about its device (a job printing to file draws
// into a bitmap of its own) holds no page. Made late, it is the white page
// of the device's size; a reset gives a new white page, made late too.
TEST(Drawing, APrinterDcMakesItsPageWhenFirstUsed) {
  constexpr int kWidth = 4800, kHeight = 6400;  // 3.7 MB at a bit a pixel
  // 4800 / 8 * 6400 is 3,840,000 bytes, large enough to stand out from everything else allocated
  // in between.
  constexpr size_t kPage = size_t{kWidth} / 8 * kHeight;
  const ZwinDeviceInfo device{DT_RASPRINTER, kWidth, kHeight, 1, 600, 600};
  const ZwinPaper paper{kWidth + 200, kHeight + 200, 100, 100};
  // Taken before the DC exists, so the differences below include the DC itself and the small
  // objects made from it.
  const size_t before = heap_in_use();
  const HDC printer = zwin_create_printer_dc(&device, &paper, FALSE);
  ASSERT_NE(printer, 0u);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), kWidth);
  const HDC memory = CreateCompatibleDC(printer);
  const HBITMAP band = CreateCompatibleBitmap(printer, 64, 64);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(band, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1) << "the printer's depth";
  // A quarter of a page leaves ample room for the two DCs and the 64 x 64 bitmap, yet would expose
  // a page made too early. The device questions and the compatible objects above must come before
  // the first drawing for this to mean anything.
  EXPECT_LT(heap_in_use() - before, kPage / 4) << "no page before one is drawn";

  // The first drawing makes the page: white but for what was drawn.
  EXPECT_TRUE(PatBlt(printer, 10, 20, 3, 2, BLACKNESS));
  EXPECT_GE(heap_in_use() - before, kPage);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The block covers columns 10 to 12 and rows 20 to 21, so (12, 21) is its last pixel and (13,
  // 21) the first one past it. The corners show that the rest of the page is white.
  const Probe drawn[] = {{10, 20, kBlack}, {12, 21, kBlack}, {13, 21, kWhite}, {0, 0, kWhite},
                         {kWidth - 1, kHeight - 1, kWhite}};
  for (const Probe& p : drawn) EXPECT_EQ(GetPixel(printer, p.x, p.y), p.colour) << p.x << "," << p.y;

  // A reset lets the page go; asked for, the new one is white and of the new
  // size.
  const ZwinDeviceInfo smaller{DT_RASPRINTER, 300, 200, 1, 600, 600};
  const size_t drawn_on = heap_in_use();
  ASSERT_TRUE(zwin_reset_device_dc(printer, &smaller, &paper));
  // Written as a sum so that the unsigned sizes cannot wrap below zero. Half a page of slack
  // absorbs small allocations; a page of the new size at one bit a pixel needs only about 8 KB.
  EXPECT_LT(heap_in_use() + kPage / 2, drawn_on) << "the old page is gone";
  // Asking for the DC's bitmap counts as use, so this call makes the new page without any drawing.
  const auto raster = static_cast<HBITMAP>(GetCurrentObject(printer, OBJ_BITMAP));
  ASSERT_EQ(GetObjectA(raster, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 300);
  EXPECT_EQ(info.bmHeight, 200);
  // This pixel was black on the old page; the next one is the last pixel of the new size.
  EXPECT_EQ(GetPixel(printer, 10, 20), kWhite);
  EXPECT_EQ(GetPixel(printer, 299, 199), kWhite);

  EXPECT_TRUE(DeleteObject(band));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(printer));
}

// A device DC that takes no drawing (a printer's outside a page) fails every
// call that would draw on it and changes nothing, while the calls that only
// read it answer as before: its pixels, its clip, a copy from it, text
// measured.
TEST(Drawing, ADeviceDcThatTakesNoDrawingIsStillRead) {
  const ZwinDeviceInfo device{DT_RASPRINTER, 40, 30, 24, 100, 100};
  const ZwinPaper paper{60, 50, 10, 10};
  const HDC printer = zwin_create_printer_dc(&device, &paper, FALSE);
  ASSERT_NE(printer, 0u);
  // Leaves a black mark in the corner while drawing is still allowed, which the reading calls
  // further down must find again.
  ASSERT_TRUE(PatBlt(printer, 0, 0, 2, 2, BLACKNESS));
  ASSERT_TRUE(zwin_set_device_drawing(printer, FALSE));
  const HDC memory = CreateCompatibleDC(printer);
  const HBITMAP copy = CreateCompatibleBitmap(printer, 4, 4);
  const HGDIOBJ replaced = SelectObject(memory, copy);
  RECT box{4, 4, 8, 8};
  // The five calls report failure in their own ways, FALSE or 0, and aim at the same area from (4,
  // 4), so the one pixel at (5, 5) tells whether something got through.
  EXPECT_FALSE(PatBlt(printer, 4, 4, 4, 4, BLACKNESS));
  EXPECT_EQ(FillRect(printer, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(TextOutA(printer, 4, 4, "ink", 3));
  EXPECT_FALSE(BitBlt(printer, 4, 4, 4, 4, memory, 0, 0, SRCCOPY));
  EXPECT_EQ(DrawTextA(printer, "ink", 3, &box, DT_LEFT), 0);
  EXPECT_EQ(GetPixel(printer, 5, 5), kWhite) << "nothing was drawn";

  EXPECT_EQ(GetPixel(printer, 1, 1), kBlack);
  RECT clip{};
  EXPECT_EQ(GetClipBox(printer, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, 40);
  // Here the printer is the source, and the memory DC being drawn on is not restricted, so the
  // copy succeeds and carries the black mark along.
  EXPECT_TRUE(BitBlt(memory, 0, 0, 4, 4, printer, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(memory, 1, 1), kBlack);
  RECT measured{0, 0, 0, 0};
  // With DT_CALCRECT the text is measured and not drawn, so the call works where the DrawTextA
  // above failed; it widens the empty rectangle to fit the text.
  EXPECT_GT(DrawTextA(printer, "ink", 3, &measured, DT_CALCRECT), 0);
  EXPECT_GT(measured.right, 0);

  // Taking drawing again, it draws.
  ASSERT_TRUE(zwin_set_device_drawing(printer, TRUE));
  EXPECT_TRUE(PatBlt(printer, 4, 4, 4, 4, BLACKNESS));
  EXPECT_EQ(GetPixel(printer, 5, 5), kBlack);
  EXPECT_FALSE(zwin_set_device_drawing(memory, FALSE)) << "a memory DC is no device's";

  SelectObject(memory, replaced);
  EXPECT_TRUE(DeleteObject(copy));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(printer));
}

// Writes rows into a bitmap with SetDIBits, reads them back with GetDIBits under the same header,
// and expects identical bytes, padding included.
TEST(Drawing, DibRowsRoundTrip) {
  for (int bpp : {1, 8, 24}) {
    for (bool top_down : {false, true}) {
      const int w = 13, h = 5;
      // For 13 pixels this gives 4, 16 and 40 bytes at 1, 8 and 24 bits, of which 13 bits, 13
      // bytes and 39 bytes hold pixels. All three depths therefore have padding.
      size_t stride = ((w * bpp + 31) / 32) * 4;
      std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
      auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
      bi->bmiHeader = {sizeof(BITMAPINFOHEADER), w, top_down ? -h : h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
      for (int i = 0; i < (bpp <= 8 ? 1 << bpp : 0); ++i) {
        // At one bit the two entries are black and white; at eight they form a gray ramp. A 24-bit
        // DIB has no table and skips the loop.
        BYTE v = bpp == 1 ? BYTE(i * 255) : BYTE(i);
        bi->bmiColors[i] = {v, v, v, 0};
      }
      std::vector<uint8_t> in(stride * h);
      for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 + 3);
      // Padding bits past the width do not come back; clear them.
      for (int y = 0; y < h; ++y) {
        uint8_t* row = &in[y * stride];
        size_t used_bits = static_cast<size_t>(w) * bpp;
        for (size_t bit = used_bits; bit < stride * 8; ++bit) row[bit / 8] &= static_cast<uint8_t>(~(0x80 >> (bit % 8)));
      }
      // A bitmap that holds the DIB's pixels exactly.
      HBITMAP bm;
      if (bpp == 8) {
        void* ignored;
        // A DIB section takes its colour table from the same header, so the indexes come back
        // unchanged. CreateBitmap is given no table, and an 8-bit bitmap made that way could match
        // colours to other indexes.
        bm = CreateDIBSection(0, bi, DIB_RGB_COLORS, &ignored, 0, 0);
      } else {
        bm = CreateBitmap(w, h, 1, bpp, nullptr);
      }
      ASSERT_EQ(SetDIBits(0, bm, 0, h, in.data(), bi, DIB_RGB_COLORS), h) << bpp;
      // The filler makes unwritten bytes visible. Since the padding of the input was cleared, the
      // rows read back must have zeros there too.
      std::vector<uint8_t> out(stride * h, 0xEE);
      // GetDIBits writes to the header and colour table it is given, so it gets a copy and the
      // original stays as it was.
      std::vector<uint8_t> out_info(info);
      ASSERT_EQ(GetDIBits(0, bm, 0, h, out.data(), reinterpret_cast<BITMAPINFO*>(out_info.data()), DIB_RGB_COLORS),
                h);
      EXPECT_EQ(out, in) << bpp << " bits, top-down " << top_down;
      DeleteObject(bm);
    }
  }
}

TEST(Drawing, ClipRegionsLimitDrawing) {
  Canvas c(20, 20);
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn stores its result in an existing region, so an empty one is made to receive it.
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int kind;
    POINT in;
    POINT out;
  };
  // The 10 x 10 squares overlap in the square from 5 to 10. AND leaves that one rectangle, hence
  // SIMPLEREGION; the other modes leave shapes that take several rectangles.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {18, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {2, 2}, {12, 12}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(both, a, b, k.mode), k.kind);
    EXPECT_TRUE(PtInRegion(both, k.in.x, k.in.y));
    EXPECT_FALSE(PtInRegion(both, k.out.x, k.out.y));
  }
  // The loop ended with RGN_DIFF, so the XOR region is built again for the clip.
  CombineRgn(both, a, b, RGN_XOR);
  SelectClipRgn(c.dc, both);
  RECT all{0, 0, 20, 20};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(c.dc, 7, 7), CLR_INVALID) << "GetPixel outside the clip";
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  // The clip box is the bounding rectangle of the whole region, which reaches to the right edge of
  // the second square.
  EXPECT_EQ(box.right, 15);
  // The clip is lifted before the canvas is read, because GetPixel gives CLR_INVALID outside it
  // and the pixels checked next include some that were clipped away.
  SelectClipRgn(c.dc, 0);
  EXPECT_EQ(c.at(2, 2), kBlack);
  EXPECT_EQ(c.at(7, 7), kWhite) << "the overlap is outside an XOR region";
  EXPECT_EQ(c.at(17, 17), kWhite);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // RGN_COPY uses the first source alone, so the second handle may be 0.
  CombineRgn(copy, both, 0, RGN_COPY);
  EXPECT_TRUE(EqualRgn(copy, both));
  OffsetRgn(copy, 1, 0);
  EXPECT_FALSE(EqualRgn(copy, both));
  for (HRGN r : {a, b, both, copy}) DeleteObject(r);
}

TEST(Drawing, RectanglesLeaveOutTheirRightAndBottomEdges) {
  Canvas c(10, 10);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(c.dc, 2, 2, 6, 6);
  // The window starts at (1, 1), one pixel outside the figure, so a drawn border on any side would
  // show. Pen and fill together cover columns and rows 2 to 5.
  EXPECT_EQ(c.rows(kBlack, 1, 1, 6, 6),
            (std::vector<std::string>{"......", ".####.", ".####.", ".####.", ".####.", "......"}));
  Canvas n(10, 10);
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  SelectObject(n.dc, GetStockObject(BLACK_BRUSH));
  Rectangle(n.dc, 2, 2, 6, 6);
  EXPECT_EQ(n.rows(kBlack, 1, 1, 6, 6),
            (std::vector<std::string>{"......", ".###..", ".###..", ".###..", "......", "......"}))
      << "without a pen the fill is a pixel smaller";
}

// Solid one-pixel lines leave out their end point whichever way they run;
// a clip region of two pieces cuts lines and fills alike, at every depth.
TEST(Drawing, StraightLinesLeaveOutTheirEndPointAndKeepToTheClip) {
  struct Case {
    const char* name;
    POINT from;
    POINT to;
    bool clipped;
    // Drawn with the canvas's own pen; # marks a black pixel. A run from 1 to 6 fills columns 1 to
    // 5 going right, but 2 to 6 going left.
    std::vector<std::string> rows;  // the 8 x 4 pixels at (0, 0)
  };
  const Case cases[] = {
      {"right", {1, 1}, {6, 1}, false, {"........", ".#####..", "........", "........"}},
      {"left", {6, 1}, {1, 1}, false, {"........", "..#####.", "........", "........"}},
      {"down", {3, 0}, {3, 3}, false, {"...#....", "...#....", "...#....", "........"}},
      {"up", {3, 3}, {3, 0}, false, {"........", "...#....", "...#....", "...#...."}},
      {"clipped across", {0, 2}, {8, 2}, true, {"........", "........", "##..####", "........"}},
      {"clipped down", {3, 0}, {3, 4}, true, {"........", "........", "........", "........"}},
      {"a point", {2, 2}, {2, 2}, false, {"........", "........", "........", "........"}},
  };
  for (int bpp : {24, 8, 1}) {
    for (const Case& k : cases) {
      Canvas c(8, 4, bpp);
      if (k.clipped) {
        // Columns 0-1 and 4-7.
        HRGN a = CreateRectRgn(0, 0, 4, 4);
        HRGN b = CreateRectRgn(2, 0, 8, 4);
        // The squares overlap in columns 2 and 3, which XOR removes. The result may go into one of
        // its own sources, so no third region is needed.
        CombineRgn(a, a, b, RGN_XOR);
        SelectClipRgn(c.dc, a);
        // SelectClipRgn works on a copy of the region, so both can be deleted while the clip stays
        // in force.
        DeleteObject(a);
        DeleteObject(b);
      }
      MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
      LineTo(c.dc, k.to.x, k.to.y);
      EXPECT_EQ(c.rows(kBlack, 0, 0, 8, 4), k.rows) << k.name << " at " << bpp << " bits";
    }
  }
  Canvas f(8, 4);
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(2, 0, 8, 4);
  CombineRgn(a, a, b, RGN_XOR);
  SelectClipRgn(f.dc, a);
  SelectObject(f.dc, GetStockObject(NULL_PEN));
  SelectObject(f.dc, GetStockObject(BLACK_BRUSH));
  // Without a pen the fill covers columns 1 to 6 and rows 1 to 2, and the clip then takes out
  // columns 2 and 3.
  Rectangle(f.dc, 1, 1, 8, 4);
  EXPECT_EQ(f.rows(kBlack, 0, 0, 8, 4), (std::vector<std::string>{"........", ".#..###.", ".#..###.", "........"}));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Drawing, PenStylesAndOpaqueGaps) {
  Canvas c(40, 3);
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  SelectObject(c.dc, dot);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 12, 1);
  EXPECT_EQ(c.rows(kBlack, 0, 1, 13, 1)[0], "###...###....") << "3 on, 3 off, last point left out";
  // The background mode decides about the gaps: TRANSPARENT above left them untouched, OPAQUE
  // paints them in the background colour. Column 4 lies in the first gap, columns 3 to 5.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 255, 0));
  MoveToEx(c.dc, 0, 2, nullptr);
  LineTo(c.dc, 6, 2);
  EXPECT_EQ(c.at(4, 2), RGB(0, 255, 0)) << "an opaque gap is drawn in the background colour";
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

TEST(Drawing, BadHandlesFailWithoutHarm) {
  Canvas c(4, 4);
  EXPECT_FALSE(DeleteObject(0));
  EXPECT_FALSE(DeleteObject(0x12345));
  EXPECT_EQ(SelectObject(c.dc, 0x12345), 0u);
  EXPECT_FALSE(BitBlt(0x12345, 0, 0, 1, 1, c.dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(c.dc, 0, 0, 1, 1, 0x12345, 0, 0, SRCCOPY));
  // A handle that was valid once and whose DC is gone must fail just like a number that never was
  // a handle.
  HDC gone = CreateCompatibleDC(0);
  DeleteDC(gone);
  EXPECT_FALSE(PatBlt(gone, 0, 0, 1, 1, BLACKNESS));
  EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)) == FALSE) << "stock objects report success and stay";
  // The stock brush still has a type after the delete, so the handle remains usable.
  EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
}

TEST(Palettes, RealizeAndIndexes) {
  // LOGPALETTE already declares one entry, so the buffer has room for one more than the three
  // used.
  std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {1, 2, 3, 0};
  lp->palPalEntry[1] = {201, 17, 99, 0};
  lp->palPalEntry[2] = {0, 0, 0, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, 0u);
  HDC screen = GetDC(0);
  EXPECT_EQ(GetSystemPaletteUse(screen), static_cast<UINT>(SYSPAL_STATIC));
  PALETTEENTRY sys[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  EXPECT_EQ(sys[0].peRed, 0);
  EXPECT_EQ(sys[255].peRed, 255);
  EXPECT_EQ(sys[249].peRed, 255) << "the static red";
  HPALETTE old = SelectPalette(screen, pal, FALSE);
  // Of the three entries, black matches one that the system palette already has, so two are newly
  // placed. Placing them is what makes the count of 201, 17, 99 further down come to one.
  EXPECT_EQ(RealizePalette(screen), 2u) << "black is there already";
  EXPECT_EQ(RealizePalette(screen), 0u) << "realized once, nothing changes again";
  GetSystemPaletteEntries(screen, 0, 256, sys);
  int found = 0;
  for (const PALETTEENTRY& e : sys) found += e.peRed == 201 && e.peGreen == 17 && e.peBlue == 99;
  EXPECT_EQ(found, 1);
  // Entry 1 differs by 1, 3 and 1 in its channels; the other two are nearly black and far off.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(200, 20, 100)), 1u);
  // Colours by index draw the palette's colour.
  Canvas c(2, 1);
  SelectPalette(c.dc, pal, TRUE);
  SetPixelV(c.dc, 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(c.at(0, 0), RGB(201, 17, 99));
  // A DIB whose table holds palette indexes.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(WORD), 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  // The DIB's table holds positions in the selected palette in place of colours. Pixel value 0
  // leads to table entry 0, then to palette entry 1, so the first pixel is RGB(201, 17, 99) and
  // the second is entry 0, RGB(1, 2, 3).
  WORD idx[2] = {1, 0};
  std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), idx, sizeof idx);
  uint8_t px[4] = {0, 1, 0, 0};
  StretchDIBits(c.dc, 0, 0, 2, 1, 0, 0, 2, 1, px, bi, DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(c.at(0, 0), RGB(201, 17, 99));
  EXPECT_EQ(c.at(1, 0), RGB(1, 2, 3));
  // The palette is replaced in both DCs before it is deleted.
  SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
  SelectPalette(screen, old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
  ReleaseDC(0, screen);
}

TEST(Palettes, ScreenDepthSetByATestMakesAPaletteDevice) {
  struct Restore {
    // Runs on every way out, including the early return of a failed ASSERT, so the tests that
    // follow find the screen at 24 bits again.
    ~Restore() { zwin_test_screen_depth(24); }
  } restore;
  HDC before = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(before, RASTERCAPS) & RC_PALETTE, 0);
  ReleaseDC(0, before);
  zwin_test_screen_depth(8);
  // A new screen DC is fetched after the depth changes, and its capabilities are read from that
  // one.
  HDC screen = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  ReleaseDC(0, screen);
  DEVMODEA mode{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmBitsPerPel, 8u);
  EXPECT_EQ(mode.dmPelsWidth, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));
  // The last two calls name a second display and a mode number past the current settings; both
  // must be refused.
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 1, &mode));
  zwin_test_screen_depth(16);  // not a depth the screen can have: ignored
  screen = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  ReleaseDC(0, screen);
}

}  // namespace
