// Readings of symbols as scans spoil them (skewed, widths smeared, bars cut
// by specks) where the engine once gave a wrong text or missed the symbol:
// every scan line across a skewed symbol gives its whole text or nothing,
// elements whose widths straddle the fixed width classes still read, a
// find reports the height of the bars it stands on, 2 of 5 digits seen on
// one scan line only are no symbol, and EAN-13 with leading digit 0 is not
// taken for EAN-8.

#include <gtest/gtest.h>

#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

// One scan line read: the engine given the line as its starting line with
// a limit of one line.
std::string read_one_line(const RawPage& page, uint16_t symbology, uint16_t narrow, int line) {
  bar::BarOpenBlock open{0, symbology, narrow, 0, 0};
  bar::BarEngineOpen(open);
  EXPECT_EQ(open.status, 0u);
  bar::BarFindBlock f{};
  f.page = page.start();
  f.bitsPerLine = uint16_t(page.pitch * 8);
  f.width = uint16_t(page.width);
  f.height = uint16_t(page.height);
  f.flags = bar::kLeftToRight | bar::kRightToLeft | bar::kFromTop;
  f.spacing = 10;
  f.startLine = uint16_t(line);
  f.lineLimit = 1;
  f.trace = 2;
  f.dpiCode = bar::BarDpiCode(300);
  bar::BarEngineFindNext(f);
  bar::BarCloseBlock close{0, 0};
  bar::BarEngineClose(close);
  return f.status == 0 && f.findStatus == 0 ? text_of(f) : std::string();
}

// The engine's first find on a page, its text empty when nothing was found.
bar::BarFindBlock first_find(const Page& page, uint16_t symbology, uint16_t narrow, uint32_t dpi = 300,
                             uint16_t spacing = 10) {
  EngineRun run;
  run.symbologies = symbology;
  run.narrow = narrow;
  run.dpi = dpi;
  run.spacing = spacing;
  const auto finds = run.run(RawPage(page));
  EXPECT_EQ(finds.size(), 1u);
  bar::BarFindBlock f = finds.empty() ? bar::BarFindBlock{} : finds[0];
  if (f.findStatus != 0) f.textLength = 0;
  return f;
}

// A scan line that meets a skewed symbol's top or bottom edge starts in the
// white beside the edge, and the path it then follows along the bars runs
// out of the symbol again: the last pair and the stop of an Interleaved 2 of
// 5 symbol once read as a symbol of their own.
TEST(HardReadings, EveryLineAcrossASkewedSymbolGivesItsTextOrNothing) {
  struct Case {
    uint16_t symbology;
    BarcodeFormat format;
    const char* text;
    double degrees;
  };
  const Case cases[] = {
      {bar::kInterleaved25, BarcodeFormat::ITF, "6340637980", 10},
      {bar::kInterleaved25, BarcodeFormat::ITF, "6340637980", -10},
      {bar::kInterleaved25, BarcodeFormat::ITF, "307920", 8},
      {bar::kCode39, BarcodeFormat::Code39, "AB-12", 10},
      {bar::kCode39, BarcodeFormat::Code39, "AB-12", 30},
      {bar::kCode39, BarcodeFormat::Code39, "AB-12", -35},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.degrees));
    Page page(700, 420);
    paste_rotated(page, symbol_page(elements_of(k.format, k.text), Style{4, 3, 150}), k.degrees, 350, 210);
    const RawPage raw(page);
    int read = 0;
    for (int line = 1; line < page.h; ++line) {
      const std::string t = read_one_line(raw, k.symbology, 4, line);
      if (t.empty()) continue;
      EXPECT_EQ(t, k.text) << "line " << line;
      ++read;
    }
    EXPECT_GT(read, 20);
  }
}

// Codabar as a skewed scan measures it: wide elements of 7 to 9 pixels and
// narrow ones of 3 to 5 at a narrow width of 4, where the classes of that
// width put 7 among the narrow; each character's own widths tell them apart.
TEST(HardReadings, SmearedWidthsReadByEachCharactersOwnWidths) {
  const std::vector<bool> wide = elements_of(BarcodeFormat::Codabar, "A398493977B");
  constexpr int kWide[] = {8, 7, 9}, kNarrow[] = {4, 5, 3};
  Page page(40 + 9 * int(wide.size()) + 60, 150);
  int x = 40;
  for (size_t i = 0; i < wide.size(); ++i) {
    const int w = wide[i] ? kWide[i % 3] : kNarrow[i % 3];
    if (i % 2 == 0) page.fill(x, 0, w, page.h);
    x += w;
  }
  EXPECT_EQ(text_of(first_find(page, bar::kCodabar, 4)), "398493977");
}

// The start bar cut every 30 lines by a 3-line speck: the slope trace stops
// at each cut, yet the find reports the bars' whole height, which tells a
// second find of the symbol further down from another symbol.
TEST(HardReadings, AFindReportsTheWholeHeightOfItsBars) {
  const std::wstring text = L"52355264263";
  Page symbol = module_page(module_runs(BarcodeFormat::UPCA, text), 4, 240);
  for (int y = 27; y < symbol.h; y += 30) symbol.fill(0, y, 4, 3, 0);
  Page page(symbol.w + 120, 320);
  paste(page, symbol, 60, 40);
  const bar::BarFindBlock f = first_find(page, bar::kUpcA, 4);
  EXPECT_EQ(text_of(f), "52355264263");
  EXPECT_GE(f.extentAcross, 200);
}

// Text strokes that form an Interleaved 2 of 5 pair between a start and a
// stop on one scan line: the start bar is tall enough to trace, the rest
// only three lines high. Drawn whole, the same symbol reads.
TEST(HardReadings, TwoOfFiveSeenOnOneLineOnlyIsNoSymbol) {
  const std::vector<bool> wide = elements_of(BarcodeFormat::ITF, "36");
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    Page page(40 + symbol_width(wide, Style{4, 3, 0}) + 80, 160);
    int x = 40;
    for (size_t i = 0; i < wide.size(); ++i) {
      const int w = wide[i] ? 12 : 4;
      if (i % 2 == 0) page.fill(x, i == 0 || whole ? 40 : 79, w, i == 0 || whole ? 80 : 3);
      x += w;
    }
    EXPECT_EQ(text_of(first_find(page, bar::kInterleaved25, 4, 300, 40)), whole ? "36" : "");
  }
}

// Leading digit 0: six left digits in the L patterns, of which the first
// four are followed by a digit whose elements a hypothesis of 3-pixel
// modules can count as the five of a centre guard.
TEST(HardReadings, Ean13WithLeadingZeroIsNotTakenForEan8) {
  for (const char* number : {"086131624246", "090441439347", "041122641827"}) {
    SCOPED_TRACE(number);
    const std::string n = number;
    const Page symbol = module_page(module_runs(BarcodeFormat::EAN13, std::wstring(n.begin(), n.end())), 3, 100);
    Page page(symbol.w + 120, 160);
    paste(page, symbol, 60, 30);
    EXPECT_EQ(text_of(first_find(page, bar::kEan13, 3, 200)), number);
  }
}

}  // namespace
