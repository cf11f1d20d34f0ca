// Symbols encoded by other programs (zxing-cpp's writer for Code 39,
// Interleaved 2 of 5 and Codabar, zint for Linear 2 of 5), drawn at each
// narrow width, ratio and quarter turn, read by the engine; zxing-cpp reads
// the same pages and must agree.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

// Linear 2 of 5 as zint's IATA 2 of 5 draws it (guards: narrow bar, space,
// narrow bar; wide bar, narrow space, narrow bar).
std::vector<bool> zint_iata(const std::string& digits) {
  const std::string command = "zint -b 4 --dump -d " + digits;
  // unique_ptr calls pclose on every return, but not on a null pipe, so a failed popen falls
  // through to the check below and gives an empty result.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string bits;
  char line[4096];
  if (pipe == nullptr || fgets(line, sizeof line, pipe.get()) == nullptr) return {};
  // Each hex digit becomes four bits, highest first, so D gives 1101. Skipping other characters,
  // such as the line end, also keeps stoi from throwing.
  for (const char* p = line; *p; ++p) {
    if (!std::isxdigit(static_cast<unsigned char>(*p))) continue;
    const int v = std::stoi(std::string(1, *p), nullptr, 16);
    for (int b = 3; b >= 0; --b) bits.push_back((v >> b) & 1 ? '1' : '0');
  }
  while (!bits.empty() && bits.back() == '0') bits.pop_back();
  std::vector<int> modules;
  // Equal neighbouring bits collapse into one run length, so 1101 becomes 2, 1, 1; colours
  // alternate, so the widths alone describe the symbol.
  for (size_t i = 0; i < bits.size();) {
    size_t j = i;
    while (j < bits.size() && bits[j] == bits[i]) ++j;
    modules.push_back(static_cast<int>(j - i));
    i = j;
  }
  return elements_from(modules);
}

// The expected text can differ from the encoded one: Codabar's start and stop letters are not
// reported, so A40156B reads as 40156.
struct Symbol {
  uint16_t bit;
  BarcodeFormat format;  // None: zint
  const char* encoded;
  const char* text;
};
const Symbol kSymbols[] = {
    {bar::kCode39, BarcodeFormat::Code39, "CODE-39", "CODE-39"},
    {bar::kInterleaved25, BarcodeFormat::ITF, "12345678", "12345678"},
    {bar::kCodabar, BarcodeFormat::Codabar, "A40156B", "40156"},
    {bar::kLinear25, BarcodeFormat::None, "123456", "123456"},
};

std::vector<bool> elements(const Symbol& s) {
  return s.format == BarcodeFormat::None ? zint_iata(s.encoded) : elements_of(s.format, s.encoded);
}

constexpr uint16_t kOrientationOfTurn[] = {bar::kLeftToRight, bar::kTopToBottom, bar::kRightToLeft,
                                           bar::kBottomToTop};

TEST(GeneratedSymbols, EveryWidthRatioAndTurnIsRead) {
  for (const Symbol& sym : kSymbols) {
    const std::vector<bool> wide = elements(sym);
    // An empty pattern means the encoder gave nothing, as when zint cannot be run; stop here
    // rather than test blank pages.
    ASSERT_FALSE(wide.empty()) << sym.encoded;
    for (uint32_t dpi : {200u, 300u}) {
      for (int narrow : {2, 3, 4, 6}) {
        for (int ratio : {2, 3}) {
          // Bars are half an inch tall at either resolution: 100 lines at 200 dpi, 150 at 300.
          const Style style{narrow, ratio, static_cast<int>(dpi / 2)};
          const Page symbol = symbol_page(wide, style);
          for (int turn = 0; turn < 4; ++turn) {
            const Page shape = turned(symbol, turn);
            // The 100 white pixels on each side fix the positions expected below.
            Page page(shape.w + 200, shape.h + 200);
            paste(page, shape, 100, 100);
            // The same page is read with the width given as 0 and as drawn; both must give the
            // same result.
            for (uint16_t given : {uint16_t(0), uint16_t(narrow)}) {
              EngineRun run;
              run.symbologies = sym.bit;
              run.narrow = given;
              run.ratio = ratio == 2 ? bar::kRatioTwo : 0;
              run.flags = 0xF | bar::kFromTop;
              run.dpi = dpi;
              run.spacing = 20;
              const auto finds = run.run(RawPage(page));
              SCOPED_TRACE(testing::Message() << sym.encoded << " dpi " << dpi << " narrow " << narrow << " ratio "
                                              << ratio << " turn " << turn << " given " << given);
              // A search that finds nothing can also leave one entry, so the count alone proves no
              // reading and findStatus is checked next.
              ASSERT_EQ(finds.size(), 1u);
              const bar::BarFindBlock& f = finds[0];
              EXPECT_EQ(f.findStatus, 0);
              if (f.findStatus != 0) continue;
              EXPECT_EQ(text_of(f), sym.text);
              EXPECT_EQ(f.symbology, sym.bit);
              EXPECT_EQ(f.orientation, kOrientationOfTurn[turn]);
              // The start lies on the symbol's leading edge along the scan.
              if (turn % 2 == 0) {
                // The bars' left edge is expected for turn 2 as well, although that symbol reads
                // from the right.
                EXPECT_NEAR(f.column, 100, 3);
                EXPECT_GE(f.line, 100);
                EXPECT_LT(f.line, 100 + shape.h);
              } else {
                EXPECT_NEAR(f.line, 100, 3);
                EXPECT_GE(f.column, 100);
                EXPECT_LT(f.column, 100 + shape.w);
              }
            }
            // This runs once per page, outside the loop over given widths; 2-pixel symbols are
            // left to the engine alone.
            if (sym.format != BarcodeFormat::None && narrow >= 3) {
              EXPECT_EQ(zxing_text(page, sym.format), sym.text) << sym.encoded << " turn " << turn;
            }
          }
        }
      }
    }
  }
}

}  // namespace
