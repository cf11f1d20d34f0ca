// The chain's links and the calls down it.

#include "chain.h"

namespace zvrscan {

// Holds the process's single chain state and guards the calls through it: a level outside 0 to 3,
// or a link lacking its instance or procedure, counts as no next driver.
ChainState& chain() {
  static ChainState state;
  return state;
}

bool has_next(int level) {
  if (level < 0 || level > kTopLevel) return false;
  const PixLink& link = chain().links[level];
  return link.instance != 0 && link.proc != nullptr;
}

std::optional<LONG> call_next(int level, DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  if (!has_next(level)) return std::nullopt;
  const PixLink link = chain().links[level];
  return link.proc(link.instance, message, value, pointer);
}

}  // namespace zvrscan
