// The board OS's heap: the lowest gap that holds a block takes it, however
// blocks came and went before.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "acbboard/board_os.h"

namespace acbboard {
namespace {

constexpr uint32_t kImageBytes = 0x10000;  // the OS keeps this much above first_free

BoardSettings small_board() {
  BoardSettings s;
  s.memory_start = 0x100000;
  s.memory_size = 0x80000;
  s.first_free = 0x140000;
  return s;
}

// First fit walked from the heap's start, block by block.
struct PlainHeap {
  uint64_t start, end;
  std::map<uint32_t, uint32_t> blocks;
  uint32_t allocate(uint32_t requested) {
    const uint32_t bytes = (requested + 15) & ~15u;
    uint64_t at = start;
    for (const auto& [address, size] : blocks) {
      if (address >= at + bytes) break;
      at = std::max<uint64_t>(at, uint64_t{address} + size);
    }
    if (at + bytes > end) return 0;
    blocks[static_cast<uint32_t>(at)] = bytes;
    return static_cast<uint32_t>(at);
  }
};

TEST(BoardHeap, TakesTheLowestGapThatHoldsTheBlock) {
  const BoardSettings settings = small_board();
  StandInOs os(settings);
  PlainHeap plain{uint64_t{settings.first_free} + kImageBytes, uint64_t{settings.memory_start} + settings.memory_size,
                  {}};
  std::mt19937 random(79);
  std::vector<uint32_t> held;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    // Mostly small blocks, now and then a large one, freed in any order,
    // so the heap fills up, gaps open at its foot and in its middle.
    if (held.empty() || random() % 5 < 3) {
      const uint32_t bytes = random() % 8 == 0 ? 1 + random() % 60000 : 1 + random() % 700;
      const uint32_t at = os.allocate(bytes);
      ASSERT_EQ(at, plain.allocate(bytes));
      if (at != 0) held.push_back(at);
    } else {
      const size_t pick = random() % 4 == 0 ? 0 : random() % held.size();  // the foot's block often
      std::sort(held.begin(), held.end());
      ASSERT_TRUE(os.release(held[pick]));
      plain.blocks.erase(held[pick]);
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  }
  EXPECT_EQ(os.allocations(), plain.blocks);
  EXPECT_FALSE(os.release(0x12345));
}

}  // namespace
}  // namespace acbboard
