// The learn step: the vote table's winner, the bar learn on drawn symbols,
// the POSTNET learn's spacings, refused input.

#include "engine/learn.h"

#include <gtest/gtest.h>

#include <vector>

#include "postnet_symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

struct Learned {
  bar::BarLearnBlock block{};
  std::string text;
};

Learned learn(const Page& content, uint16_t symbologies, uint16_t orientations = 0xF) {
  static std::vector<RawPage> keep;  // the block points into the page
  keep.assign(1, RawPage(content));
  const RawPage& page = keep[0];
  Learned out;
  bar::BarLearnBlock& b = out.block;
  b.page = page.start();
  b.bitsPerLine = static_cast<uint16_t>(page.pitch * 8);
  b.width = static_cast<uint16_t>(page.width);
  b.height = static_cast<uint16_t>(page.height);
  b.orientations = orientations;
  b.symbologies = symbologies;
  char text[bar::kTextSize] = {};
  bar::BarEngineLearn(b, text);
  out.text.assign(text, b.textLength);
  return out;
}

Page with_margin(const Page& symbol, int margin = 100) {
  Page page(symbol.w + 2 * margin, symbol.h + 2 * margin);
  paste(page, symbol, margin, margin);
  return page;
}

TEST(LearnVotes, TheMeasuredWidthAndRatioGetATenthMore) {
  const auto table = bar::BarLearnVoteTable();
  ASSERT_EQ(table.size(), 34u);
  auto index_of = [&](uint16_t ratio, uint16_t narrow) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i].ratio == ratio && table[i].narrow == narrow && table[i].variant == 0) return int(i);
    }
    return -1;
  };
  struct Case {
    long narrowSum, wideSum, decoded;
    std::vector<std::pair<int, uint16_t>> votes;  // entry, votes
    int winner;
  };
  const int r3w3 = index_of(0, 3), r2w3 = index_of(0x10, 3), r3w4 = index_of(0, 4);
  const Case kCases[] = {
      // Averages 3 and 9: ratio 3, the width-3 ratio-3 entry's 100 become 110.
      {30, 90, 10, {{r3w3, 100}, {r3w4, 105}}, r3w3},
      // Averages 3 and 6: ratio 2.
      {30, 60, 10, {{r3w3, 100}, {r2w3, 95}}, r2w3},
      // Ratio 4: no bonus, the most votes win.
      {30, 120, 10, {{r3w3, 100}, {r3w4, 105}}, r3w4},
      // Nothing decoded, or a zero width: no bonus; a tie goes to the first.
      {0, 0, 0, {}, 0},
      {0, 90, 10, {{r3w4, 100}, {r3w3, 100}}, r3w3},
  };
  for (const Case& k : kCases) {
    std::vector<bar::BarLearnVote> votes(table.begin(), table.end());
    for (const auto& [entry, n] : k.votes) votes[size_t(entry)].votes = n;
    EXPECT_EQ(bar::BarLearnWinner(votes, k.narrowSum, k.wideSum, k.decoded), k.winner)
        << k.narrowSum << " " << k.wideSum;
  }
}

TEST(Learn, BarsOfASymbolGiveWidthRatioAndHeight) {
  struct Case {
    const char* what;
    Page symbol;
    uint16_t symbology;
    uint16_t narrow, ratio;
    int height;
    int turn = 0;
  };
  const Case kCases[] = {
      {"Code 39, 3 px, ratio 3", symbol_page(elements_of(BarcodeFormat::Code39, "LEARN"), {3, 3, 120}), bar::kCode39, 3,
       0, 120},
      {"Code 128, 3 px", module_page(module_runs(BarcodeFormat::Code128, L"Learn 128"), 3, 90), bar::kCode128, 3, 0,
       90},
      {"Code 39 turned a quarter", symbol_page(elements_of(BarcodeFormat::Code39, "DOWN"), {3, 3, 120}), bar::kCode39,
       3, 0, 120, 1},
  };
  constexpr uint16_t kOrientationOfTurn[] = {bar::kLeftToRight, bar::kTopToBottom};
  for (const Case& k : kCases) {
    const Learned l = learn(with_margin(turned(k.symbol, k.turn)), bar::kCode39 | bar::kCode128);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(l.block.status, bar::kEngineOk);
    EXPECT_EQ(l.block.learnStatus, 0);
    EXPECT_EQ(l.block.symbology, k.symbology);
    EXPECT_EQ(l.block.narrow, k.narrow);
    EXPECT_EQ(l.block.ratio, k.ratio);
    EXPECT_NEAR(l.block.barHeight, k.height, 2);
    EXPECT_GT(l.block.votes, 0);
    EXPECT_LE(l.block.votes, l.block.barHeight);
    EXPECT_EQ(l.block.flags, kOrientationOfTurn[k.turn]);
    // The median read point lies on the symbol's start.
    const int along = k.turn == 0 ? l.block.column : l.block.line;
    const int across = k.turn == 0 ? l.block.line : l.block.column;
    EXPECT_NEAR(along, 100, 3);
    EXPECT_GE(across, 100);
    EXPECT_LT(across, 100 + k.height);
  }
}

TEST(Learn, NothingLearnedOrRefused) {
  // Bars under 25 lines, and a page without a symbol: nothing learned.
  const Page low = with_margin(symbol_page(elements_of(BarcodeFormat::Code39, "LOW"), {3, 3, 20}));
  EXPECT_EQ(learn(low, bar::kCode39).block.learnStatus, 1);
  EXPECT_EQ(learn(Page(400, 300), bar::kCode39).block.learnStatus, 1);
  // A failing open is the learn status: EAN-13 with UPC-A.
  EXPECT_EQ(learn(low, bar::kEan13 | bar::kUpcA).block.learnStatus, uint16_t(bar::kEngineInvalid));
  // Refused: no symbology, one past the mask, an empty page.
  for (uint16_t mask : {uint16_t(0), uint16_t(0x400)}) EXPECT_EQ(learn(low, mask).block.status, bar::kEngineInvalid);
  EXPECT_EQ(learn(Page(0, 0), bar::kCode39).block.status, bar::kEngineInvalid);
}

// POSTNET: the widest of the spacings 6, 10, 14, 18 and 22 at which the code
// is still found. A dot left of the code on every line 4 + 10k takes the
// white before it away on exactly the lines that spacing 10 reads.
TEST(Learn, PostnetSpacings) {
  const Page code = postnet_page(zint_postnet("12345"), {});
  Page open = with_margin(code);
  const Learned wide = learn(open, bar::kPostnet | bar::kCode39);
  EXPECT_EQ(wide.block.learnStatus, 0);
  EXPECT_EQ(wide.block.barHeight, 22);
  EXPECT_EQ(wide.block.votes, 22);
  EXPECT_EQ(wide.block.symbology, bar::kPostnet);
  EXPECT_EQ(wide.block.narrow, 3);
  EXPECT_EQ(wide.block.orientations, bar::kLeftToRight);
  EXPECT_EQ(wide.text, "12345");
  Page blocked = open;
  for (int y = 4; y < blocked.h; y += 10) blocked.at(80, y) = 1;
  const Learned narrow = learn(blocked, bar::kPostnet);
  EXPECT_EQ(narrow.block.learnStatus, 0);
  EXPECT_EQ(narrow.block.barHeight, 6);
  EXPECT_EQ(narrow.text, "12345");
}

}  // namespace
