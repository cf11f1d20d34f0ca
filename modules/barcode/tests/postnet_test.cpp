// POSTNET codes as zint draws them (5, 9 and 11 digits) and, where zint has
// no such code, drawn here from the USPS bar table: bar rows of each length,
// a wrong digit sum, the frame bar's height limit, each quarter turn.

#include <gtest/gtest.h>

#include "postnet_symbols.h"

namespace {

using namespace bartest;

bar::BarFindBlock read_postnet(const Page& code, int turn = 0, int margin = 100) {
  const Page shape = turned(code, turn);
  Page page(shape.w + 2 * margin, shape.h + 2 * margin);
  paste(page, shape, margin, margin);
  EngineRun run;
  run.symbologies = bar::kPostnet;
  run.flags = 0xF | bar::kFromTop;
  run.spacing = 6;
  return run.run(RawPage(page)).at(0);
}

constexpr uint16_t kOrientationOfTurn[] = {bar::kLeftToRight, bar::kTopToBottom, bar::kRightToLeft, bar::kBottomToTop};

TEST(Postnet, ZintCodesOfEachLengthAtEachTurn) {
  struct Case {
    const char* digits;
    size_t bars;
  };
  const BarStyle kStyles[] = {{4, 9, 25, 10}, {6, 14, 38, 15}};  // 200 and 300 dpi
  for (const Case& k : {Case{"12345", 32}, Case{"123456789", 52}, Case{"12345678901", 62}}) {
    const std::vector<bool> bars = zint_postnet(k.digits);
    ASSERT_EQ(bars.size(), k.bars) << k.digits;
    for (const BarStyle& style : kStyles) {
      for (int turn = 0; turn < 4; ++turn) {
        const bar::BarFindBlock f = read_postnet(postnet_page(bars, style), turn);
        SCOPED_TRACE(testing::Message() << k.digits << " pitch " << style.pitch << " turn " << turn);
        EXPECT_EQ(f.findStatus, 0);
        EXPECT_EQ(text_of(f), k.digits);
        EXPECT_EQ(f.symbology, bar::kPostnet);
        EXPECT_EQ(f.orientation, kOrientationOfTurn[turn]);
      }
    }
  }
}

TEST(Postnet, DigitSumAndBarCountRules) {
  struct Case {
    std::string digits;  // with the check digit
    const char* text;    // "" = nothing read
  };
  const Case kCases[] = {
      {"1234569", "123456"},  // 37 bars, sum 30
      {"1234560", ""},        // 37 bars, sum 21
      {"12345672", ""},       // 42 bars (sum 30): no such row
      {"1234", ""},           // 22 bars
  };
  for (const Case& k : kCases) {
    const bar::BarFindBlock f = read_postnet(postnet_page(usps_postnet(k.digits), {}));
    EXPECT_EQ(text_of(f), k.text) << k.digits;
    EXPECT_EQ(f.findStatus != 0, *k.text == 0) << k.digits;
  }
}

// A frame bar of 85 pixels or more is none; 84 still is.
TEST(Postnet, FrameBarBelow85Pixels) {
  const std::vector<bool> bars = usps_postnet("123455");
  EXPECT_EQ(text_of(read_postnet(postnet_page(bars, {6, 14, 84, 30}))), "12345");
  EXPECT_NE(read_postnet(postnet_page(bars, {6, 14, 85, 30})).findStatus, 0);
}

// A row tilted a little is followed bar to bar.
TEST(Postnet, TiltedRowIsFollowed) {
  const Page code = postnet_page(zint_postnet("12345678901"), {});
  for (double degrees : {-4.0, 4.0}) {
    Page page(code.w + 300, code.h + 300);
    paste_rotated(page, code, degrees, page.w / 2, page.h / 2);
    EngineRun run;
    run.symbologies = bar::kPostnet;
    run.flags = 0x1 | bar::kFromTop;
    run.spacing = 6;
    EXPECT_EQ(text_of(run.run(RawPage(page)).at(0)), "12345678901") << degrees;
  }
}

}  // namespace
