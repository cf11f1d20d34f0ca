// Code 128, EAN/UPC and Code 93 symbols encoded by zxing-cpp's writer,
// drawn at each module width and quarter turn, read by the engine; zxing-cpp
// reads the same pages and must agree.

#include <gtest/gtest.h>

#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

struct Symbol {
  uint16_t bit;        // enabled for the read
  uint16_t symbology;  // reported
  BarcodeFormat format;
  std::wstring encoded;
  std::string text;  // ours
  std::string peer;  // zxing-cpp's, when it differs from ours
};

const Symbol kSymbols[] = {
    {bar::kCode128, bar::kCode128, BarcodeFormat::Code128, L"Code-128 b", "Code-128 b", ""},
    // Set C: the check character's two digits are not in the text.
    {bar::kCode128, bar::kCode128, BarcodeFormat::Code128, L"12345678", "12345678", ""},
    // Set A for the control character.
    {bar::kCode128, bar::kCode128, BarcodeFormat::Code128,
     L"AB\x01"
     L"CD",
     "AB\x01"
     "CD",
     ""},
    {bar::kEan13, bar::kEan13, BarcodeFormat::EAN13, L"590123412345", "590123412345", "5901234123457"},
    {bar::kEan13, bar::kEan13, BarcodeFormat::EAN8, L"9638507", "9638507", "96385074"},
    {bar::kUpcA, bar::kUpcA, BarcodeFormat::UPCA, L"03600029145", "03600029145", "036000291452"},
    // UPC-A read as EAN-13: the leading 0 and its 11 digits.
    {bar::kEan13, bar::kEan13, BarcodeFormat::UPCA, L"03600029145", "003600029145", "036000291452"},
    {bar::kUpcE, bar::kUpcE, BarcodeFormat::UPCE, L"0123453", "01230000045", "01234531"},
    {bar::kCode93, bar::kCode93, BarcodeFormat::Code93, L"CODE-93 $/+", "CODE-93 $/+", ""},
    {bar::kCode93, bar::kCode93, BarcodeFormat::Code93, L"a!\r", "a!\r", ""},
    {bar::kCode128, bar::kCode128, BarcodeFormat::Code128,
     L"\xF1"
     L"0112",
     "\x81"
     "0112",
     "0112"},
};

constexpr uint16_t kOrientationOfTurn[] = {bar::kLeftToRight, bar::kTopToBottom, bar::kRightToLeft, bar::kBottomToTop};

TEST(FourWidthSymbols, EveryModuleWidthAndTurnIsRead) {
  for (const Symbol& sym : kSymbols) {
    const std::vector<int> runs = module_runs(sym.format, sym.encoded);
    ASSERT_FALSE(runs.empty()) << sym.text;
    for (uint32_t dpi : {200u, 300u}) {
      for (int module : {2, 3, 4, 6}) {
        const Page symbol = module_page(runs, module, static_cast<int>(dpi / 2));
        for (int turn = 0; turn < 4; ++turn) {
          const Page shape = turned(symbol, turn);
          Page page(shape.w + 200, shape.h + 200);
          paste(page, shape, 100, 100);
          for (uint16_t given : {uint16_t(0), uint16_t(module)}) {
            EngineRun run;
            run.symbologies = sym.bit;
            run.narrow = given;
            run.flags = 0xF | bar::kFromTop;
            run.dpi = dpi;
            run.spacing = 20;
            const auto finds = run.run(RawPage(page));
            SCOPED_TRACE(testing::Message() << sym.text << " dpi " << dpi << " module " << module << " turn " << turn
                                            << " given " << given);
            ASSERT_EQ(finds.size(), 1u);
            const bar::BarFindBlock& f = finds[0];
            EXPECT_EQ(f.findStatus, 0);
            if (f.findStatus != 0) continue;
            EXPECT_EQ(text_of(f), sym.text);
            EXPECT_EQ(f.symbology, sym.symbology);
            EXPECT_EQ(f.orientation, kOrientationOfTurn[turn]);
            EXPECT_NEAR(turn % 2 == 0 ? f.column : f.line, 100, 3);
          }
          if (module >= 3) {
            EXPECT_EQ(zxing_text(page, sym.format), sym.peer.empty() ? sym.text : sym.peer)
                << sym.text << " turn " << turn;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// One symbol drawn at 3 pixels a module, read left to right.
bar::BarFindBlock read_runs(const std::vector<int>& runs, uint16_t symbologies) {
  const Page symbol = module_page(runs, 3, 120);
  Page page(symbol.w + 200, symbol.h + 200);
  paste(page, symbol, 100, 100);
  EngineRun run;
  run.symbologies = symbologies;
  run.flags = 0xF | bar::kFromTop;
  run.spacing = 20;
  return run.run(RawPage(page)).at(0);
}

// UPC-E expands to UPC-A by its last digit.
TEST(FourWidthSymbols, UpcEExpandsByItsLastDigit) {
  const char* const kExpanded[] = {"01200000345", "01210000345", "01220000345", "01230000045", "01234000005",
                                   "01234500005", "01234500006", "01234500007", "01234500008", "01234500009"};
  for (int last = 0; last < 10; ++last) {
    const std::wstring encoded = L"012345" + std::to_wstring(last);
    const bar::BarFindBlock f = read_runs(module_runs(BarcodeFormat::UPCE, encoded), bar::kUpcE);
    EXPECT_EQ(f.findStatus, 0) << last;
    EXPECT_EQ(text_of(f), kExpanded[last]) << last;
  }
}

// Elements [from, from + n) and [to, to + n) swapped.
std::vector<int> swapped(std::vector<int> runs, size_t from, size_t to, size_t n) {
  std::swap_ranges(runs.begin() + from, runs.begin() + from + n, runs.begin() + to);
  return runs;
}
// Elements [to, to + n) replaced by [from, from + n).
std::vector<int> copied(std::vector<int> runs, size_t from, size_t to, size_t n) {
  std::copy_n(runs.begin() + from, n, runs.begin() + to);
  return runs;
}

// A symbol whose check character no longer fits its data is not read; the
// same symbol untouched is.
TEST(FourWidthSymbols, AWrongCheckCharacterReadsNothing) {
  const auto ean = module_runs(BarcodeFormat::EAN13, L"590123412345");  // right digits 1 2 3 4 5 7
  const auto upca = module_runs(BarcodeFormat::UPCA, L"03600029145");   // right digits 0 2 9 1 4 5 2
  const auto upce = module_runs(BarcodeFormat::UPCE, L"0123453");
  const auto c128 = module_runs(BarcodeFormat::Code128, L"Code");
  const auto c93 = module_runs(BarcodeFormat::Code93, L"CODE");
  struct Case {
    const char* what;
    std::vector<int> good, bad;
    uint16_t bit;
  };
  const Case kCases[] = {
      // Right digits 3 and 4 swapped (weights 3 and 1: the sum moves by 2).
      {"EAN-13 digits", ean, swapped(ean, 40, 44, 4), bar::kEan13},
      {"UPC-A digits", upca, swapped(upca, 36, 40, 4), bar::kUpcA},
      // The fourth digit's pattern (G) in place of the third (L): a parity no check digit has.
      {"UPC-E parity", upce, copied(upce, 15, 11, 4), bar::kUpcE},
      // Data characters 2 and 3 ("o", "d") swapped.
      {"Code 128 data", c128, swapped(c128, 12, 18, 6), bar::kCode128},
      {"Code 93 C", c93, swapped(c93, 6, 12, 6), bar::kCode93},
      // K (sixth character) replaced by the first data character.
      {"Code 93 K", c93, copied(c93, 6, 36, 6), bar::kCode93},
  };
  for (const Case& k : kCases) {
    EXPECT_EQ(read_runs(k.good, k.bit).findStatus, 0) << k.what;
    EXPECT_NE(read_runs(k.bad, k.bit).findStatus, 0) << k.what;
  }
}

// Shift takes the one character after it from the other of sets A and B
// (drawn from the standard's patterns: Start A, "A", Shift, "a" of set B,
// the check 12, stop).
TEST(FourWidthSymbols, Code128ShiftReadsOneCharacterOfTheOtherSet) {
  std::vector<int> runs;
  for (const char* p : {"211412", "111323", "411311", "121124", "112232", "2331112"}) {
    for (const char* m = p; *m; ++m) runs.push_back(*m - '0');
  }
  const bar::BarFindBlock f = read_runs(runs, bar::kCode128);
  EXPECT_EQ(f.findStatus, 0);
  EXPECT_EQ(text_of(f),
            "A\x80"
            "a");
}

// A symbol cut short anywhere reads nothing.
TEST(FourWidthSymbols, TruncatedSymbolsReadNothing) {
  for (size_t i : {0u, 3u, 5u, 7u, 8u, 9u}) {
    const Symbol& sym = kSymbols[i];
    const std::vector<int> runs = module_runs(sym.format, sym.encoded);
    for (size_t cut = 12; cut + 1 < runs.size(); cut += 3) {
      const std::vector<int> head(runs.begin(), runs.begin() + cut);
      const std::vector<int> tail(runs.end() - cut, runs.end());
      EXPECT_NE(read_runs(head, sym.bit).findStatus, 0) << sym.text << " first " << cut;
      EXPECT_NE(read_runs(tail, sym.bit).findStatus, 0) << sym.text << " last " << cut;
    }
  }
}

// With every symbology that goes together enabled, each symbol still reads
// as itself (start patterns of one pass the start tests of others).
TEST(FourWidthSymbols, EverySymbolAmongAllSymbologies) {
  constexpr uint16_t kAll = 0x0EF;  // all but UPC-A, POSTNET and Linear 2 of 5
  for (const Symbol& sym : kSymbols) {
    const uint16_t mask = sym.bit == bar::kUpcA ? uint16_t((kAll & ~bar::kEan13) | bar::kUpcA) : kAll;
    const std::vector<int> runs = module_runs(sym.format, sym.encoded);
    for (int turn = 0; turn < 4; ++turn) {
      const Page shape = turned(module_page(runs, 3, 120), turn);
      Page page(shape.w + 200, shape.h + 200);
      paste(page, shape, 100, 100);
      EngineRun run;
      run.symbologies = mask;
      run.flags = 0xF | bar::kFromTop;
      run.spacing = 20;
      const bar::BarFindBlock f = run.run(RawPage(page)).at(0);
      EXPECT_EQ(text_of(f), sym.text) << sym.text << " turn " << turn;
      EXPECT_EQ(f.symbology, sym.symbology) << sym.text << " turn " << turn;
    }
  }
}

}  // namespace
