// The image store's state machine: states with callbacks and transitions
// with wildcards, searched in the order they were added.

#include "zrq/state_registry.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "zcl/exception.h"
#include "zcl/files.h"
#include "zcl/memory.h"

namespace {

// Keeps a small table of states and transitions in one fixed-size block and runs it a step at a
// time. A caller creates the registry, adds states, then the transitions between them, sets a
// starting state and steps. Each step calls the current state's callback and looks up the next
// state by the status and value it gave. Every entry point but creation first checks the pointer,
// using a locked list of live registries to make the common case cheap.
constexpr char kTag[4] = {'m', 's', 'k', '.'};
constexpr int kMaxStates = 20;
constexpr int kMaxTransitions = 40;

struct StateEntry {
  LONG id;
  ZRQStateProc callback;
};

// The first three fields are the pattern, each of which may be a wildcard; the last is the state
// to enter.
struct TransitionEntry {
  LONG from;
  ZERR status;
  LONG value;
  LONG to;
};

}  // namespace

struct ZRQStateRegistry {
  // Holds kTag while the registry is alive and zeros once it is destroyed.
  char tag[4];
  // Starts at 0 because the block is zero-filled, so ZRQ_StateSet must come before the first step
  // unless a state 0 was added.
  LONG current;
  LONG previous;
  LONG stateCount;
  LONG transitionCount;
  StateEntry states[kMaxStates];
  TransitionEntry transitions[kMaxTransitions];
};

namespace {

// The registries made here and not yet destroyed. A step runs on every poll
// of the image store: a block known to be one of these is writable without
// asking the kernel page by page; any other pointer is checked in full.
class LiveBlocks {
 public:
  void add(const ZRQStateRegistry* r) {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.insert(r);
  }
  void remove(const ZRQStateRegistry* r) {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.erase(r);
  }
  bool holds(const ZRQStateRegistry* r) {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.count(r) != 0;
  }

 private:
  std::mutex mutex_;
  // Addresses are compared and not followed, so any pointer may be looked up, even a stale one.
  std::unordered_set<const ZRQStateRegistry*> blocks_;
};

// Set once the list is destroyed, with the library that holds it (when it
// is unloaded, or at process exit).
std::atomic<bool> g_live_gone{false};

struct LiveList {
  LiveBlocks blocks;
  // The body of a destructor runs before the members are destroyed, so the flag is up before the
  // set goes away.
  ~LiveList() { g_live_gone = true; }
};

// The list, or null once it is gone: steps may still run during process
// exit, and then every registry is checked in full.
LiveBlocks* live() {
  static LiveList list;
  return g_live_gone ? nullptr : &list.blocks;
}

// The memory check comes first because reading the tag through a bad pointer would fault. The list
// only shortens that check; the tag is compared either way.
bool valid(const ZRQStateRegistry* registry) {
  LiveBlocks* blocks = live();
  const bool writable = registry != nullptr && ((blocks != nullptr && blocks->holds(registry)) ||
                                                ZCLIsValidDataPtr(registry, sizeof *registry, ZCL_PTR_WRITE));
  return writable && std::memcmp(registry->tag, kTag, sizeof kTag) == 0;
}

const StateEntry* find_state(const ZRQStateRegistry& r, LONG id) {
  for (LONG i = 0; i < r.stateCount; ++i) {
    if (r.states[i].id == id) return &r.states[i];
  }
  return nullptr;
}

// The first match wins, not the closest one. A row with wildcards added before a specific row
// hides it, so specific rows must be added first.
const TransitionEntry* find_transition(const ZRQStateRegistry& r, LONG state, ZERR status, LONG value) {
  for (LONG i = 0; i < r.transitionCount; ++i) {
    const TransitionEntry& t = r.transitions[i];
    if ((t.from == state || t.from == ZRQ_ANY_STATE) && (t.status == status || t.status == ZRQ_ANY_STATUS) &&
        (t.value == value || t.value == ZRQ_ANY_VALUE)) {
      return &t;
    }
  }
  return nullptr;
}

// Compares wildcards as plain values, so a wildcard row and a specific row it covers can stand
// side by side.
bool has_exact_transition(const ZRQStateRegistry& r, LONG from, ZERR status, LONG value) {
  for (LONG i = 0; i < r.transitionCount; ++i) {
    const TransitionEntry& t = r.transitions[i];
    if (t.from == from && t.status == status && t.value == value) return true;
  }
  return false;
}

// Common entry for the calls that take a registry: the body gets a reference only after valid()
// has accepted the pointer. The check does not hold a lock while the body runs.
template <typename Body>
ZERR with_registry(ZRQStateRegistry* registry, Body body) {
  return zcl::guarded(__FILE__, __LINE__, [&]() -> ZERR {
    if (!valid(registry)) return ZERR_BAD_HANDLE;
    return body(*registry);
  });
}

}  // namespace

ZRQAPI ZERR WINAPI ZRQ_StateCreate(ZRQStateRegistry** registry) {
  return zcl::guarded(__FILE__, __LINE__, [&]() -> ZERR {
    if (registry == nullptr) return ZERR_BAD_HANDLE;
    ZERR status = ZERR_OK;
    auto* made = static_cast<ZRQStateRegistry*>(ZCLAlloc(sizeof(ZRQStateRegistry), ZCL_ALLOC_ZEROINIT, &status));
    *registry = made;
    // The caller's pointer has already been set to null at this point.
    if (made == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
    std::memcpy(made->tag, kTag, sizeof kTag);
    if (LiveBlocks* blocks = live()) blocks->add(made);
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZRQ_StateDestroy(ZRQStateRegistry* registry) {
  return with_registry(registry, [&](ZRQStateRegistry& r) -> ZERR {
    std::memset(r.tag, 0, sizeof r.tag);
    // Must come before the free: the allocator could give the same address to a registry being
    // created on another thread, and a later removal would then strike out the new one.
    if (LiveBlocks* blocks = live()) blocks->remove(&r);
    ZCLFree(&r);
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZRQ_StateAdd(ZRQStateRegistry* registry, LONG state, ZRQStateProc callback) {
  return with_registry(registry, [&](ZRQStateRegistry& r) -> ZERR {
    if (callback == nullptr) return ZRQ_NULL_CALLBACK;
    // The wildcard is kept out of the states so that a transition's from field stays unambiguous.
    if (state == ZRQ_ANY_STATE) return ZRQ_INVALID_STATE;
    if (find_state(r, state) != nullptr) return ZRQ_STATE_EXISTS;
    if (r.stateCount >= kMaxStates) return ZRQ_TOO_MANY_STATES;
    r.states[r.stateCount++] = {state, callback};
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZRQ_StateSet(ZRQStateRegistry* registry, LONG state) {
  return with_registry(registry, [&](ZRQStateRegistry& r) -> ZERR {
    if (find_state(r, state) == nullptr) return ZRQ_INVALID_STATE;
    r.previous = r.current;
    r.current = state;
    return ZERR_OK;
  });
}

// Both ends must already be added as states; only the from side may be a wildcard. A repeated row
// is reported as existing even when the table is full, as that test comes first.
ZRQAPI ZERR WINAPI ZRQ_TransitionAdd(ZRQStateRegistry* registry, LONG from, ZERR status, LONG value, LONG to) {
  return with_registry(registry, [&](ZRQStateRegistry& r) -> ZERR {
    if (has_exact_transition(r, from, status, value)) return ZRQ_TRANSITION_EXISTS;
    if (r.transitionCount >= kMaxTransitions) return ZRQ_TOO_MANY_TRANSITIONS;
    if (from != ZRQ_ANY_STATE && find_state(r, from) == nullptr) return ZRQ_INVALID_STATE;
    if (find_state(r, to) == nullptr) return ZRQ_INVALID_STATE;
    r.transitions[r.transitionCount++] = {from, status, value, to};
    return ZERR_OK;
  });
}

// Returns whether the machine could move, not how the callback fared: a callback's error with a
// matching transition still gives ZERR_OK here, and the error itself comes out through status.
ZRQAPI ZERR WINAPI ZRQ_StateStep(ZRQStateRegistry* registry, void* context, ZERR* status, LONG* value) {
  ZERR outStatus = ZERR_OK;
  LONG outValue = 0;
  ZERR result = with_registry(registry, [&](ZRQStateRegistry& r) -> ZERR {
    const StateEntry* state = find_state(r, r.current);
    if (state == nullptr) return ZRQ_INVALID_STATE;
    outStatus = state->callback(context, &outValue);
    const TransitionEntry* next = find_transition(r, r.current, outStatus, outValue);
    // The callback has already run, but the current state stays, so the next step calls it again.
    if (next == nullptr) return ZRQ_INVALID_TRANSITION;
    r.previous = r.current;
    r.current = next->to;
    return ZERR_OK;
  });
  // Written on failure too: if no callback ran, the caller sees ZERR_OK and 0 and must go by the
  // return value.
  if (status != nullptr) *status = outStatus;
  if (value != nullptr) *value = outValue;
  return result;
}
