// ZRQ_ImageStore: the session's image store made on the first call, then
// stepped until a page side is in the caller's descriptor, a state fails or
// the board has nothing yet.

#include "image_store.h"

#include <cstring>

#include "session/session_modules.h"
#include "zcl/exception.h"
#include "zcl/memory.h"
#include "zrq/image_store.h"
#include "zrq/storage.h"

namespace zrq::store {
namespace {

// Drives a page side through a state machine whose record, an ImageStore, stays in the session
// between calls. run resolves the session, prepare supplies whatever is missing, and the registry
// is then stepped until a state sets *done or a status comes back. Because the registry outlives
// the call, a later call carries on from the state reached before. The session's bHardware picks
// the board or the software states once, when the record is made.
constexpr char kTag[4] = {'.', 'i', 's', 's'};

struct StateRow {
  LONG id;
  ZRQStateProc proc;
};
constexpr StateRow kBoardStates[] = {{1, begin_page},     {2, wait_block},    {3, describe_image},
                                     {4, store_block},    {5, page_results},  {6, process_page},
                                     {7, hand_over}};
constexpr StateRow kSoftwareStates[] = {{1, begin_page}, {9, software_page}, {6, process_page}, {7, hand_over}};
static_assert(std::size(kBoardStates) == 7 && std::size(kSoftwareStates) == 4);

struct TransitionRow {
  LONG from;
  ZERR status;
  LONG value;
  LONG to;
};
// State 2 stays put on -115, so the next call asks the board again. With status 0, its value 1
// leads through state 3 to 4, and value 0 goes straight to 4. State 4 returns to 2 for another
// block until its value 2 moves on to 5.
constexpr TransitionRow kBoardTransitions[] = {{1, 0, 0, 2}, {2, -115, 0, 2}, {2, 0, 1, 3}, {2, 0, 0, 4},
                                               {3, 0, 0, 4}, {4, 0, 0, 2},    {4, 0, 2, 5}, {5, 0, 0, 6}};
constexpr TransitionRow kSoftwareTransitions[] = {{1, 0, 0, 9}, {9, 0, 0, 6}};
// The last row catches outcomes that no other row names, such as the end of state 7 or a failed
// state, and starts over at state 1.
constexpr TransitionRow kCommonTransitions[] = {{6, 0, 0, 7}, {ZRQ_ANY_STATE, ZRQ_ANY_STATUS, ZRQ_ANY_VALUE, 1}};
static_assert(std::size(kBoardTransitions) == 8 && std::size(kSoftwareTransitions) == 2 &&
              std::size(kCommonTransitions) == 2);

template <typename Rows>
ZERR add_states(ZRQStateRegistry* r, const Rows& rows) {
  for (const StateRow& row : rows) {
    if (ZERR status = ZRQ_StateAdd(r, row.id, row.proc)) return status;
  }
  return ZERR_OK;
}

template <typename Rows>
ZERR add_transitions(ZRQStateRegistry* r, const Rows& rows) {
  for (const TransitionRow& t : rows) {
    if (ZERR status = ZRQ_TransitionAdd(r, t.from, t.status, t.value, t.to)) return status;
  }
  return ZERR_OK;
}

ZERR fill(ImageStore& store, bool board) {
  if (ZERR status = ZRQ_StateCreate(&store.registry)) return status;
  ZERR status = board ? add_states(store.registry, kBoardStates) : add_states(store.registry, kSoftwareStates);
  if (status == ZERR_OK) {
    status = board ? add_transitions(store.registry, kBoardTransitions)
                   : add_transitions(store.registry, kSoftwareTransitions);
  }
  if (status == ZERR_OK) status = add_transitions(store.registry, kCommonTransitions);
  if (status == ZERR_OK) status = ZRQ_StateSet(store.registry, 1);
  return status;
}

ZERR make(ZVSession& s) {
  if (s.pendingStoreRecord != nullptr) return ZERR_BAD_PARAM;
  ZERR status = ZERR_OK;
  auto* store = static_cast<ImageStore*>(ZCLAlloc(sizeof(ImageStore), ZCL_ALLOC_ZEROINIT, &status));
  if (store == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  std::memcpy(store->tag, kTag, sizeof kTag);
  // Attached to the session before it is filled, so that release can find and free a half-built
  // record.
  s.pendingStoreRecord = store;
  status = fill(*store, s.bHardware != FALSE);
  if (status != ZERR_OK) release(s);
  return status;
}

// Each part is made only when missing, and parts already made stay in the session if a later one
// fails.
ZERR prepare(ZVSession& s) {
  if (s.hStorage == 0) {
    if (ZERR status = ZVStorageOpen(&s.hStorage)) return status;
  }
  if (s.hScheduler == 0) {
    if (ZERR status = modules::create_scheduler(s)) return status;
  }
  if (s.pendingStoreRecord == nullptr) return make(s);
  return ZERR_OK;
}

ZERR run(HANDLE token, ImageDesc image, BOOL* done) {
  ZVSession* s = ZVSessionResolve(token);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (image == 0) return -17;
  if (done == nullptr) return ZERR_BAD_PARAM;
  if (ZERR status = prepare(*s)) return status;
  auto* store = static_cast<ImageStore*>(s->pendingStoreRecord);
  Call call{token, s, image, done, store};
  *done = FALSE;
  while (true) {
    ZERR status = ZERR_OK;
    LONG value = 0;
    // failed is the registry's own error, while status is what the state returned; -115 also
    // leaves here, so waiting is left to the caller.
    if (ZERR failed = ZRQ_StateStep(store->registry, &call, &status, &value)) return failed;
    if (status != ZERR_OK) return status;
    if (*done) return ZERR_OK;
  }
}

}  // namespace

// Must run while s.hStorage is still open, since removing the engine image needs it. A second call
// finds no record and returns ZERR_OK.
ZERR release(ZVSession& s) {
  auto* store = static_cast<ImageStore*>(s.pendingStoreRecord);
  if (store == nullptr) return ZERR_OK;
  ZERR status = ZERR_OK;
  if (store->registry != nullptr) status = ZRQ_StateDestroy(store->registry);
  if (store->hImage != 0) status = ZVStorageImageRemove(s.hStorage, store->hImage);
  std::memset(store->tag, 0, sizeof store->tag);
  ZCLFree(store);
  s.pendingStoreRecord = nullptr;
  return status;
}

}  // namespace zrq::store

ZRQAPI ZERR WINAPI ZRQ_ImageStore(HANDLE session, ImageDesc image, BOOL* done) {
  return zcl::guarded("IMGSTORE", __LINE__, [&] { return zrq::store::run(session, image, done); });
}
