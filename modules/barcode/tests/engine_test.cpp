// The engine on symbols drawn from another program's encodings.

#include <gtest/gtest.h>

#include "symbols.h"

namespace {

using namespace bartest;
using ZXing::BarcodeFormat;

TEST(Engine, ReadsADrawnCode39) {
  Page page(600, 200);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "ABC123"), {3, 3, 80}), 100, 50);
  RawPage raw(page);
  EngineRun run;
  const auto finds = run.run(raw);
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_EQ(finds[0].status, 0u);
  EXPECT_EQ(finds[0].findStatus, 0);
  EXPECT_EQ(text_of(finds[0]), "ABC123");
  EXPECT_EQ(finds[0].orientation, 1);
  EXPECT_NEAR(finds[0].column, 100, 3);
}

}  // namespace
