// The roads that expand 8-bit palette indexes into 3-byte pixels, each
// against the colour of every index looked up one by one, on the roads this
// processor runs.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../src/gdi/index_expand.h"

namespace {

using zwin::ui::IndexExpander;
using Road = IndexExpander::Road;

using Palette = std::array<uint32_t, 256>;

Palette gray_ramp() {
  Palette p{};
  for (uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101u;
  return p;
}

Palette random_colours(unsigned seed) {
  std::mt19937 random(seed);
  Palette p{};
  for (uint32_t& c : p) c = random() & 0xFFFFFF;
  return p;
}

// Grays but for one colour among them, inside the 17 indexes from 10 on
// that the bitonal display's gray levels use.
Palette grays_and_one_colour() {
  Palette p = gray_ramp();
  p[20] = 0x123456;
  return p;
}

struct IndexCase {
  const char* name;
  std::function<uint8_t(size_t, std::mt19937&)> index;
};

const IndexCase kIndexes[] = {
    {"gray levels 10-26", [](size_t, std::mt19937& r) { return static_cast<uint8_t>(10 + r() % 17); }},
    {"any index", [](size_t, std::mt19937& r) { return static_cast<uint8_t>(r()); }},
    {"one index", [](size_t, std::mt19937&) { return uint8_t{200}; }},
    {"the top 32", [](size_t, std::mt19937& r) { return static_cast<uint8_t>(224 + r() % 32); }},
    {"window edges 0 and 31", [](size_t i, std::mt19937&) { return static_cast<uint8_t>(i % 2 ? 31 : 0); }},
    {"one past the window", [](size_t i, std::mt19937&) { return static_cast<uint8_t>(i == 40 ? 32 : i % 32); }},
    // Blocks of 32 alternately inside and outside a narrow window.
    {"mixed blocks", [](size_t i, std::mt19937& r) {
       return static_cast<uint8_t>((i / 32) % 2 ? r() : 5 + r() % 20);
     }},
};

const size_t kLengths[] = {0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 97, 128, 200, 850};

// What every road must write: each pixel's blue, green and red bytes.
std::vector<uint8_t> looked_up(const Palette& p, const std::vector<uint8_t>& index) {
  std::vector<uint8_t> out;
  for (uint8_t i : index) {
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(p[i] >> (8 * c)));
  }
  return out;
}

TEST(IndexExpander, EveryRoadWritesTheColoursOfItsIndexesAndNothingPast) {
  const std::pair<const char*, Palette> palettes[] = {
      {"gray ramp", gray_ramp()}, {"random colours", random_colours(3)}, {"grays and a colour", grays_and_one_colour()}};
  for (Road road : {Road::plain, Road::avx2, Road::avx512}) {
    if (!IndexExpander::runs(road)) continue;
    for (const auto& [palette_name, palette] : palettes) {
      IndexExpander expander(palette, road);
      for (const IndexCase& c : kIndexes) {
        std::mt19937 random(11);
        for (size_t n : kLengths) {
          std::vector<uint8_t> index(n);
          for (size_t i = 0; i < n; ++i) index[i] = c.index(i, random);
          constexpr size_t kGuard = 16;
          std::vector<uint8_t> out(3 * n + kGuard, 0xA5);
          expander.expand(index.data(), n, out.data());
          std::vector<uint8_t> want = looked_up(palette, index);
          want.insert(want.end(), kGuard, 0xA5);
          EXPECT_EQ(out, want) << "road " << static_cast<int>(road) << ", " << palette_name << ", " << c.name
                               << ", " << n << " pixels";
        }
      }
    }
  }
}

// One expander serves every row of a bitmap, its window kept from row to
// row: rows of other indexes take their own colours.
TEST(IndexExpander, RowsOfDifferentIndexesInTurn) {
  const Palette palette = random_colours(5);
  for (Road road : {Road::plain, Road::avx2, Road::avx512}) {
    if (!IndexExpander::runs(road)) continue;
    IndexExpander expander(palette, road);
    // From 240 on the window wraps past 255 to 0, where the next row lies.
    for (uint8_t base : {uint8_t{0}, uint8_t{100}, uint8_t{0}, uint8_t{240}, uint8_t{0}, uint8_t{100}}) {
      std::vector<uint8_t> index(70);
      for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint8_t>(base + i % 16);
      std::vector<uint8_t> out(3 * index.size());
      expander.expand(index.data(), index.size(), out.data());
      EXPECT_EQ(out, looked_up(palette, index)) << "road " << static_cast<int>(road) << ", from " << int{base};
    }
  }
}

}  // namespace
