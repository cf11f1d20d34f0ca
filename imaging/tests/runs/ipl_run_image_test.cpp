// The run searches of the clean-up steps: the hinted search finds what the
// plain one does from any hint.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "enhance/run_image.h"

namespace {

using imglib::enhance::first_run_ending_from;
using imglib::enhance::first_run_ending_near;

// Checks two searches over ascending change positions, where even entries start black runs and odd
// ones end them. Hand-worked cases pin the plain search, which then serves as reference for the
// hinted one.
TEST(RunImageSearch, HintedSearchAgreesFromEveryHint) {
  std::mt19937 rng(15);
  for (int round = 0; round < 200; ++round) {
    const uint32_t width = 20 + rng() % 200;
    std::vector<uint16_t> p;
    for (uint32_t x = rng() % 5; x < width; x += 1 + rng() % 9) p.push_back(uint16_t(x));
    const imglib::enhance::Positions line(p);
    for (uint32_t a = 0; a <= width + 1; ++a) {
      const size_t want = first_run_ending_from(line, a, width);
      // Hints past the last entry must not change the answer either.
      for (size_t hint = 0; hint <= p.size() + 2; ++hint)
        ASSERT_EQ(first_run_ending_near(line, a, width, hint), want) << "a " << a << " hint " << hint;
    }
  }
}

// The answer is the index of the run's start: from 7, [3,6) ends too early, so [10,12) at index 2
// is found; 21 is past every end and gives 6.
TEST(RunImageSearch, FirstRunEndingFrom) {
  const std::vector<uint16_t> p = {3, 6, 10, 12, 15};  // [3,6) [10,12) [15,20)
  const imglib::enhance::Positions line(p);
  const struct {
    uint32_t a;
    size_t want;
  } cases[] = {{0, 0}, {6, 0}, {7, 2}, {12, 2}, {13, 4}, {20, 4}, {21, 6}};
  for (auto c : cases) EXPECT_EQ(first_run_ending_from(line, c.a, 20), c.want) << c.a;
}

}  // namespace
