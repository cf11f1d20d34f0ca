#pragma once
// The chain of drivers, one per process: the link of the next driver at
// each level (0 driver, 1 stack, 2 page, 3 zone) and the current level.

#include <optional>

#include "isis/pixdrv.h"

namespace zvrscan {

constexpr int kTopLevel = 3;

struct ChainState {
  PixLink links[kTopLevel + 1] = {};
  int level = 0;
};
ChainState& chain();

// Whether the level's entry names a next driver.
bool has_next(int level);
// The next driver of a level called with the message; nothing without one.
std::optional<LONG> call_next(int level, DWORD message, DWORD_PTR value, DWORD_PTR pointer);

}  // namespace zvrscan
