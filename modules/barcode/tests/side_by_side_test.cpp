// Symbols side by side on the same scan lines, in every symbology: each is
// read with its own position by the search that takes a found symbol's
// stretch out of the lines and searches what is left; a symbol with one
// character's bars damaged gives no text, never a wrong one.

#include <gtest/gtest.h>

#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

struct Symbology {
  uint16_t bit;
  BarcodeFormat format;
  bool fourWidth;
  std::string left, right;          // encoded
  std::string leftText, rightText;  // read
};

const Symbology kSymbologies[] = {
    {bar::kCode39, BarcodeFormat::Code39, false, "LEFT-39", "RIGHT-39", "LEFT-39", "RIGHT-39"},
    {bar::kInterleaved25, BarcodeFormat::ITF, false, "12345678", "87654321", "12345678", "87654321"},
    {bar::kCode128, BarcodeFormat::Code128, true, "Left 128", "Right 128", "Left 128", "Right 128"},
    {bar::kEan13, BarcodeFormat::EAN13, true, "590123412345", "400638133393", "590123412345", "400638133393"},
    {bar::kUpcA, BarcodeFormat::UPCA, true, "03600029145", "04210000526", "03600029145", "04210000526"},
    {bar::kUpcE, BarcodeFormat::UPCE, true, "0123453", "0654321", "01230000045", "06510000432"},
    {bar::kCodabar, BarcodeFormat::Codabar, false, "A123456B", "C654321D", "123456", "654321"},
    {bar::kCode93, BarcodeFormat::Code93, true, "LEFT-93", "RIGHT-93", "LEFT-93", "RIGHT-93"},
};

constexpr int kModule = 4, kHeight = 150, kLeftX = 60, kRightX = 900, kTop = 40;

Page symbol_of(const Symbology& s, const std::string& text) {
  if (s.fourWidth) return module_page(module_runs(s.format, std::wstring(text.begin(), text.end())), kModule, kHeight);
  return symbol_page(elements_of(s.format, text), Style{kModule, 3, kHeight});
}

EngineRun several_per_line(uint16_t bit) {
  EngineRun run;
  run.symbologies = bit;
  run.narrow = kModule;
  run.flags = bar::kLeftToRight | bar::kRightToLeft | bar::kFromTop | bar::kSeveralPerLine | bar::kReportAdvance;
  return run;
}

TEST(SideBySide, BothSymbolsOfEverySymbologyWithTheirPositions) {
  for (const Symbology& s : kSymbologies) {
    SCOPED_TRACE(s.leftText);
    Page page(1800, kHeight + 2 * kTop);
    paste(page, symbol_of(s, s.left), kLeftX, kTop);
    paste(page, symbol_of(s, s.right), kRightX, kTop);
    const auto finds = several_per_line(s.bit).run(RawPage(page), 1);
    ASSERT_EQ(finds.size(), 2u);
    ASSERT_EQ(finds[0].findStatus, 0);
    EXPECT_EQ(finds[0].waiting, 1);
    EXPECT_EQ(text_of(finds[0]), s.leftText);
    EXPECT_NEAR(finds[0].column, kLeftX, 2);
    ASSERT_EQ(finds[1].status, 0u);
    EXPECT_EQ(text_of(finds[1]), s.rightText);
    EXPECT_NEAR(finds[1].column, kRightX, 2);
  }
}

// A bar drawn over the first space past five eighths of the right symbol
// joins two of one character's elements.
TEST(SideBySide, ADamagedCharacterReadsNothingWrong) {
  for (const Symbology& s : kSymbologies) {
    SCOPED_TRACE(s.leftText);
    Page page(1800, kHeight + 2 * kTop);
    paste(page, symbol_of(s, s.left), kLeftX, kTop);
    const Page right = symbol_of(s, s.right);
    paste(page, right, kRightX, kTop);
    const int from = kRightX + right.w * 5 / 8;
    int x = from;
    while (page.at(x, kTop)) ++x;  // the space after the bar there
    page.fill(x, 0, 2 * kModule, page.h);
    const auto finds = several_per_line(s.bit).run(RawPage(page), 1);
    std::vector<std::string> texts;
    for (const auto& f : finds) {
      if (f.status == 0 && f.findStatus == 0) texts.push_back(text_of(f));
    }
    // No text but the two symbols'; where check characters guard every
    // character, the damaged one is not read at all.
    for (const std::string& t : texts) EXPECT_TRUE(t == s.leftText || t == s.rightText) << t;
    if (s.fourWidth) {
      EXPECT_EQ(texts, std::vector<std::string>{s.leftText});
    }
  }
}

}  // namespace
