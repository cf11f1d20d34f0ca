// The engine's frame and search on drawn symbols: open rules, the quiet
// zone, checks, slopes, bar heights and several symbols on one line.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/context.h"
#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

uint32_t open_status(uint16_t mask, uint16_t narrow = 0) {
  bar::BarOpenBlock open{0, mask, narrow, 0xFFFF, 0};
  bar::BarEngineOpen(open);
  return open.status;
}

void close_engine() {
  bar::BarCloseBlock close{0, 0};
  bar::BarEngineClose(close);
}

TEST(EngineOpen, MasksWidthsAndTheOneSlot) {
  struct Case {
    uint16_t mask, narrow;
    uint32_t status;
  };
  const Case cases[] = {
      {0x018, 0, bar::kEngineInvalid}, {0x202, 0, bar::kEngineInvalid}, {0x000, 0, bar::kEngineInvalid},
      {0x400, 0, bar::kEngineInvalid}, {0x030, 0, bar::kEngineOk},      {0x001, 1, bar::kEngineInvalid},
      {0x001, 4, bar::kEngineOk},      {0x100, 1, bar::kEngineOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open_status(c.mask, c.narrow), c.status) << std::hex << c.mask << " " << c.narrow;
    close_engine();
  }
  // A refused width leaves the slot free; a second open is refused.
  EXPECT_EQ(open_status(0x001, 1), bar::kEngineInvalid);
  EXPECT_EQ(open_status(0x001), bar::kEngineOk);
  EXPECT_EQ(open_status(0x001), bar::kEngineSlotTaken);
  close_engine();
  bar::BarCloseBlock other{1, 0};
  bar::BarEngineClose(other);
  EXPECT_EQ(other.status, bar::kEngineInvalid);
}

TEST(EngineOpen, QuietLength) {
  struct Case {
    uint16_t mask, narrow, ratio;
    int quiet;
  };
  const Case cases[] = {
      {0x005, 4, 0, 4 + 36 + 16 + 20},  // Code 39 and Code 128, ratio 3
      {0x005, 0, 0, 40},
      {0x002, 8, 0x10, 0 + 8 * 3},
      {0x001, 2, 0x10, 4 + 12 + 9},
  };
  for (const Case& c : cases) {
    bar::BarOpenBlock open{c.ratio, c.mask, c.narrow, 0, 0};
    bar::BarEngineOpen(open);
    ASSERT_EQ(open.status, 0u);
    EXPECT_EQ(bar::engine().config.quiet, c.quiet) << c.narrow;
    close_engine();
  }
}

TEST(EngineFind, RefusedBlocksAndAContinueWithNothingStored) {
  const RawPage raw(Page(64, 64));
  ASSERT_EQ(open_status(bar::kCode39), 0u);
  bar::BarFindBlock f{};
  f.page = raw.start();
  f.bitsPerLine = 64;
  f.width = 64;
  f.height = 64;
  f.spacing = 4;
  f.flags = bar::kLeftToRight | bar::kContinue;
  bar::BarEngineFindNext(f);
  EXPECT_EQ(f.status, bar::kEngineInvalid);
  f.flags = bar::kLeftToRight;
  for (auto spoil : {+[](bar::BarFindBlock& b) { b.spacing = 0; }, +[](bar::BarFindBlock& b) { b.page = nullptr; },
                     +[](bar::BarFindBlock& b) { b.bitsPerLine = 7; }, +[](bar::BarFindBlock& b) { b.handle = 1; },
                     +[](bar::BarFindBlock& b) { b.width = 65; }}) {
    bar::BarFindBlock bad = f;
    spoil(bad);
    bar::BarEngineFindNext(bad);
    EXPECT_EQ(bad.status, bar::kEngineInvalid);
  }
  bar::BarEngineFindNext(f);
  EXPECT_EQ(f.status, 0u);
  EXPECT_EQ(f.findStatus, 1);
  close_engine();
}

// A page with a symbol at (100, 60).
Page page_with(const std::vector<bool>& wide, const Style& style, int w = 700, int h = 300) {
  Page page(w, h);
  paste(page, symbol_page(wide, style), 100, 60);
  return page;
}

std::string read_text(const Page& page, EngineRun run = {}) {
  const auto finds = run.run(RawPage(page));
  return finds.empty() || finds[0].findStatus != 0 ? "<none>" : text_of(finds[0]);
}

TEST(EngineDecode, CheckCharactersAndTheirRemoval) {
  // X, Y, Z and their modulo-43 character G.
  const Page checked = page_with(elements_of(BarcodeFormat::Code39, "XYZG"), {3, 3, 80});
  const Page plain = page_with(elements_of(BarcodeFormat::Code39, "XYZ"), {3, 3, 80});
  const Page wrong = page_with(elements_of(BarcodeFormat::Code39, "XYZH"), {3, 3, 80});
  // 2 of 5 "1234567" and its check digit 0 (weights 3 and 1 from the right).
  const Page itf = page_with(elements_of(BarcodeFormat::ITF, "12345670"), {3, 3, 80});
  const Page itfWrong = page_with(elements_of(BarcodeFormat::ITF, "12345678"), {3, 3, 80});
  // Codabar: values A=16, 1, 2, 3, 2 (the check), B=17 sum to 41... and a sum of 48.
  const Page codabar = page_with(elements_of(BarcodeFormat::Codabar, "A1239B"), {3, 3, 80});
  struct Case {
    const Page& page;
    uint16_t symbology, flags;
    const char* text;
  };
  constexpr uint16_t kBase = bar::kLeftToRight | bar::kFromTop;
  constexpr uint16_t kCheck = bar::kCheckChar, kDrop = bar::kCheckChar | bar::kDropCheck;
  const Case cases[] = {
      {checked, bar::kCode39, 0, "XYZG"},        {checked, bar::kCode39, kCheck, "XYZG"},
      {checked, bar::kCode39, kDrop, "XYZ"},     {plain, bar::kCode39, 0, "XYZ"},
      {wrong, bar::kCode39, kCheck, "<none>"},   {itf, bar::kInterleaved25, kDrop, "1234567"},
      {itf, bar::kInterleaved25, 0, "12345670"}, {itfWrong, bar::kInterleaved25, kCheck, "<none>"},
      {codabar, bar::kCodabar, kDrop, "123"},    {codabar, bar::kCodabar, kCheck, "1239"},
  };
  for (const Case& c : cases) {
    EngineRun run;
    run.symbologies = c.symbology;
    run.flags = kBase | c.flags;
    EXPECT_EQ(read_text(c.page, run), c.text) << c.symbology << " " << c.flags;
  }
}

TEST(EngineDecode, UnevenPairsAndCodabarWithoutQuietSpaceAreNotRead) {
  // Interleaved 2 of 5 whose second pair is drawn twice as wide.
  std::vector<bool> wide = elements_of(BarcodeFormat::ITF, "123456");
  Style style{3, 3, 80};
  Page even = page_with(wide, style);
  Page uneven(800, 300);
  int x = 100;
  for (size_t i = 0; i < wide.size(); ++i) {
    const int scale = (i >= 14 && i < 24) ? 2 : 1;
    const int w = (wide[i] ? 9 : 3) * scale;
    if (i % 2 == 0) uneven.fill(x, 60, w, 80);
    x += w;
  }
  EngineRun i25;
  i25.symbologies = bar::kInterleaved25;
  EXPECT_EQ(read_text(even, i25), "123456");
  EXPECT_EQ(read_text(uneven, i25), "<none>");

  // Codabar with a bar 12 pixels after its stop character.
  const std::vector<bool> cb = elements_of(BarcodeFormat::Codabar, "A1234B");
  Page crowded = page_with(cb, style);
  crowded.fill(100 + symbol_width(cb, style) + 12, 60, 3, 80);
  EngineRun codabar;
  codabar.symbologies = bar::kCodabar;
  codabar.flags = bar::kLeftToRight | bar::kFromTop;
  EXPECT_EQ(read_text(page_with(cb, style), codabar), "1234");
  EXPECT_EQ(read_text(crowded, codabar), "<none>");
  codabar.flags |= bar::kCheckChar;  // with the check flag the space is not asked for
  // 1+2+3+4 + A(16) + B(17) = 43: not a multiple of 16.
  EXPECT_EQ(read_text(crowded, codabar), "<none>");
}

TEST(EngineSearch, TheWhiteRunBeforeASymbolFollowsTheResolution) {
  const std::vector<bool> wide = elements_of(BarcodeFormat::Code39, "AB12");
  const Style style{3, 3, 120};
  struct Case {
    uint32_t dpi;
    int needed;
  };
  for (const Case c : {Case{200, 16}, Case{300, 32}, Case{400, 32}, Case{600, 48}}) {
    for (int gap : {c.needed, c.needed - 4}) {
      // Ink before the symbol in pieces too short to be a bar (9 lines of
      // every 10, the scan lines in their middle), ending `gap` pixels
      // before it.
      Page page = page_with(wide, style);
      for (int y = 0; y < page.h; ++y) {
        if (y % 10 != 9) page.fill(40, y, 60 - gap, 1);
      }
      EngineRun run;
      run.dpi = c.dpi;
      const bool read = read_text(page, run) == "AB12";
      EXPECT_EQ(read, gap == c.needed) << c.dpi << " dpi, gap " << gap;
    }
  }
}

TEST(EngineSearch, SlopesAndBarHeights) {
  const Page symbol = symbol_page(elements_of(BarcodeFormat::Code39, "SLOPE"), {4, 3, 200});
  struct Case {
    double degrees;
    bool read;
  };
  for (const Case c :
       {Case{0, true}, Case{20, true}, Case{-30, true}, Case{45, true}, Case{-45, true}, Case{56, false}}) {
    Page page(900, 900);
    paste_rotated(page, symbol, c.degrees, 450, 450);
    EngineRun run;
    run.flags = bar::kLeftToRight | bar::kFromTop;
    EXPECT_EQ(read_text(page, run) == "SLOPE", c.read) << c.degrees;
  }
  for (const auto& [height, read] : {std::pair{20, false}, std::pair{30, true}}) {
    const Page page = page_with(elements_of(BarcodeFormat::Code39, "LOW"), {3, 3, height});
    EngineRun run;
    run.spacing = 3;
    EXPECT_EQ(read_text(page, run) == "LOW", read) << height;
  }
}

TEST(EngineSearch, TwoSymbolsOnOneLine) {
  const Style style{3, 3, 100};
  Page page(1400, 300);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "LEFT"), style), 100, 80);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "RIGHT"), style), 800, 90);
  EngineRun run;
  run.flags = bar::kLeftToRight | bar::kFromTop | bar::kSeveralPerLine | bar::kReportAdvance;
  const auto finds = run.run(RawPage(page), 2);
  ASSERT_EQ(finds.size(), 3u);
  EXPECT_EQ(text_of(finds[0]), "LEFT");
  EXPECT_EQ(finds[0].waiting, 1);
  EXPECT_GT(finds[0].rowAdvance, 180);  // past the bars
  EXPECT_EQ(finds[1].status, 0u);
  EXPECT_EQ(text_of(finds[1]), "RIGHT");
  EXPECT_NEAR(finds[1].column, 800, 3);
  EXPECT_EQ(finds[1].waiting, 0);
  EXPECT_EQ(finds[2].status, bar::kEngineInvalid) << "nothing left for a third continue";
  // One per line: the first only, nothing waiting.
  run.flags &= ~bar::kSeveralPerLine;
  const auto one = run.run(RawPage(page));
  EXPECT_EQ(text_of(one[0]), "LEFT");
  EXPECT_EQ(one[0].waiting, 0);
}

// A Code 39 start character followed by bars that are no character: every
// scan line across it is a candidate that never decodes. A candidate is read
// once, at the 32 offsets, then with method 1 at 31 offsets (65 readings);
// methods 2 to 4 add a reading and three offsets each (77), but method 2
// only for a candidate 50 lines or more from the last one given it.
TEST(EngineSearch, MethodTwoOnlyEveryFiftyLines) {
  std::vector<bool> wide = elements_of(BarcodeFormat::Code39, "A");
  wide.resize(10);  // the start character and its gap
  for (int i = 0; i < 19; ++i) wide.push_back(false);
  Page page(600, 1000);
  paste(page, symbol_page(wide, {3, 3, 400}), 100, 300);
  struct Case {
    uint16_t spacing;
    int plain, taken, blocked;
  };
  // Spacing 40: lines 4 to 964, ten across the bars (324 to 684), every
  // other one 40 lines from the last given method 2. Spacing 60: lines 4 to
  // 964, seven across (304 to 664), each 60 from the last.
  for (const Case c : {Case{40, 15, 5, 5}, Case{60, 10, 7, 0}}) {
    EngineRun run;
    run.spacing = c.spacing;
    const auto finds = run.run(RawPage(page));
    EXPECT_EQ(finds[0].findStatus, 1);
    EXPECT_EQ(finds[0].linesTried, c.plain + 77 * c.taken + 65 * c.blocked) << c.spacing;
    EXPECT_EQ(finds[0].seen, 1) << "a start seen on more than three readings";
  }
}

// Nine symbols side by side: the first and at most seven more from one line.
TEST(EngineSearch, AtMostEightSymbolsComeFromOneLine) {
  Page page(2000, 200);
  for (int i = 0; i < 9; ++i) {
    const std::string text(1, char('A' + i));
    paste(page, symbol_page(elements_of(BarcodeFormat::Code39, text), {2, 3, 80}), 60 + 210 * i, 40);
  }
  EngineRun run;
  run.flags = bar::kLeftToRight | bar::kFromTop | bar::kSeveralPerLine;
  const auto finds = run.run(RawPage(page), 9);
  ASSERT_GE(finds.size(), 9u);
  EXPECT_EQ(finds[0].waiting, 7);
  std::string texts;
  for (int i = 0; i < 8; ++i) texts += text_of(finds[i]);
  EXPECT_EQ(texts, "ABCDEFGH");
  EXPECT_EQ(finds[8].status, bar::kEngineInvalid);
}

// Bars with white holes inside them on every line past the start character:
// no single line decodes; the further reading methods, which vote over
// neighbouring or traced lines, do (rows and columns).
TEST(EngineSearch, HolesOnEveryLineAreOutvoted) {
  const Style style{3, 3, 120};
  const Page clean = symbol_page(elements_of(BarcodeFormat::Code39, "VOTE1234"), style);
  Page holed = clean;
  std::mt19937 rng(5);
  for (int y = 0; y < holed.h; ++y) {
    for (int k = 0; k < 3;) {
      const int x = 60 + int(rng() % unsigned(holed.w - 60));
      if (clean.at(x, y) && clean.black(x - 1, y) && clean.black(x + 1, y) && holed.at(x, y)) holed.at(x, y) = 0, ++k;
    }
  }
  for (int turn : {0, 1}) {
    Page page(900, 900);
    paste(page, turned(holed, turn), 150, 150);
    EngineRun run;
    run.flags = 0xF | bar::kFromTop;
    run.spacing = 30;
    const auto finds = run.run(RawPage(page));
    EXPECT_EQ(text_of(finds[0]), "VOTE1234") << turn;
    // The clean symbol is read by the first line that crosses it; the holed
    // one only after the re-readings of that line.
    Page plain(900, 900);
    paste(plain, turned(clean, turn), 150, 150);
    const auto first = run.run(RawPage(plain));
    EXPECT_EQ(text_of(first[0]), "VOTE1234") << turn;
    EXPECT_GT(finds[0].linesTried, first[0].linesTried) << turn;
  }
}

// Hostile pages: noise, bars without quiet zones, symbols cut by every
// edge, lines of more elements than a reading holds, the widest page.
TEST(EngineSearch, HostilePagesEndWithoutFault) {
  std::mt19937 rng(48);
  std::vector<Page> pages;
  pages.push_back(cleantest::random_page(rng, 500, 400, 0.5, 3));
  pages.push_back(cleantest::random_page(rng, 300, 300, 0.2, 40));
  Page bars(600, 200);
  for (int x = 0; x < 600; x += 4) bars.fill(x, 0, 2, 200);  // 300 bars edge to edge
  pages.push_back(bars);
  Page wide(4000, 60);
  for (int x = 0; x < 4000; x += 2) wide.fill(x, 0, 1, 60);  // 2000 elements on one line
  pages.push_back(wide);
  // Symbols cut by every edge, each way round.
  for (const Page& symbol : {symbol_page(elements_of(BarcodeFormat::Codabar, "A123456B"), {2, 3, 60}),
                             module_page(module_runs(BarcodeFormat::EAN13, L"590123412345"), 2, 60)}) {
    for (int turn = 0; turn < 4; ++turn) {
      const Page s = turned(symbol, turn);
      Page edges(s.w + 40, s.h + 40);
      paste(edges, s, -s.w / 2, -s.h / 2);
      paste(edges, s, edges.w - s.w / 2, edges.h - s.h / 2);
      pages.push_back(edges);
    }
  }
  constexpr uint16_t kMasks[] = {bar::kCode39 | bar::kCodabar | bar::kInterleaved25,
                                 bar::kCode128 | bar::kEan13 | bar::kUpcE | bar::kCode93, bar::kUpcA | bar::kLinear25,
                                 bar::kPostnet};
  for (const Page& page : pages) {
    for (uint16_t flags : {uint16_t(0x0F | bar::kFromTop), uint16_t(0x8F | bar::kReportAdvance),
                           uint16_t(0x0F | bar::kThinVariant), uint16_t(0x0F | bar::kThickVariant | 0x40)}) {
      for (uint16_t mask : kMasks) {
        EngineRun run;
        run.symbologies = mask;
        run.flags = flags;
        run.spacing = 7;
        const auto finds = run.run(RawPage(page), 8);
        ASSERT_FALSE(finds.empty());
        EXPECT_EQ(finds[0].status, 0u);
      }
    }
  }
  // The widest page the engine's 16-bit bits per line can carry.
  Page widest(65520, 40);
  paste(widest, symbol_page(elements_of(BarcodeFormat::Code39, "FAR"), {3, 3, 40}), 65000, 0);
  EngineRun run;
  run.spacing = 5;
  EXPECT_EQ(read_text(widest, run), "FAR");
}

}  // namespace

namespace {

// The row walk's word steps against the page's own pixel reads, on a page
// whose last byte holds pixels past the width and whose rows are padded:
// runs, lone pixels, a full row, windows ending inside a word, starts before
// the page and rows outside it.
TEST(EnginePage, NextBlackAndWhiteMatchThePixels) {
  constexpr int kWidth = 203, kPitch = 32, kHeight = 5;
  std::vector<uint8_t> bytes(kPitch * kHeight, 0);
  std::mt19937 random(7);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  // Row 0 sparse, row 1 white up to its last pixels and padding, row 2 full,
  // rows 3-4 noise.
  for (int x = 0; x < kPitch; ++x) bytes[x] = 0;
  bytes[9] = 0x10;
  bytes[25] = 0x80;  // pixel 207: past the width
  for (int x = 0; x < kPitch; ++x) bytes[kPitch + x] = x >= 25 ? 0xFF : 0;
  for (int x = 0; x < kPitch; ++x) bytes[2 * kPitch + x] = 0xFF;
  const bar::PageView page{bytes.data(), kPitch, kWidth, kHeight};
  for (int y = -1; y <= kHeight; ++y) {
    for (int end : {0, 1, 64, 77, kWidth - 1, kWidth, kWidth + 40}) {
      for (int x = -3; x <= end + 1; ++x) {
        // The first such pixel at or after x before the end; the end when none.
        int black = std::min(x, end), white = std::min(x, end);
        while (black < end && !page.black(black, y)) ++black;
        while (white < end && page.black(white, y)) ++white;
        ASSERT_EQ(page.next_black(x, end, y), black) << x << " " << end << " " << y;
        ASSERT_EQ(page.next_white(x, end, y), white) << x << " " << end << " " << y;
      }
    }
  }
}

}  // namespace
