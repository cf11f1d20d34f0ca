/*
 * Keeps chains in one list for the whole process, with at most one entry per name. Keeping and
 * taking both lock kept_mutex for their whole run; find_kept does not lock, so its caller must
 * hold the mutex.
 */
#include "known_chains.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zflt::tiffdoc {
namespace {

// A handful of documents written in turn is the most a host keeps going.
constexpr size_t kMostKept = 16;

struct Kept {
  std::string name;
  zwin::FileState state;
  Chain chain;
};

std::mutex kept_mutex;
std::vector<Kept> kept;  // the oldest first

std::vector<Kept>::iterator find_kept(const std::string& name) {
  return std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.name == name; });
}

}  // namespace

void keep_chain(const std::string& name, const zwin::FileState& state, Chain chain) {
  std::lock_guard<std::mutex> lock(kept_mutex);
  if (auto it = find_kept(name); it != kept.end()) kept.erase(it);
  // Runs after the name's former entry is gone, so keeping a known name again in a full list
  // pushes no other document out.
  if (kept.size() == kMostKept) kept.erase(kept.begin());
  kept.push_back({name, state, std::move(chain)});
}

std::optional<Chain> take_chain(const std::string& name, const zwin::FileState& now) {
  std::lock_guard<std::mutex> lock(kept_mutex);
  auto it = find_kept(name);
  if (it == kept.end()) return std::nullopt;
  std::optional<Chain> chain;
  if (it->state == now) chain = std::move(it->chain);
  kept.erase(it);
  return chain;
}

}  // namespace zflt::tiffdoc
