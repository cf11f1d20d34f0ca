// WHELK100.ZPM: the scheduler of the enhancement product. It is the
// scheduler module with a slot for the board's own module, and it routes
// get, set and dialog messages to the chained module of the kind that the
// setting group names, so one handle carries all of the product's traffic.

#include <iterator>

#include "scheduler.h"

namespace {

using sched::Kind;

constexpr DWORD kOwnGroup = 0x100C;

// Commands every chained module sees.
constexpr DWORD kPassedOn[] = {ZPM_CMD_ABORT,     ZPM_CMD_STOP,         ZPM_CMD_DISK_JOB_START,
                               ZPM_CMD_DISK_JOB_END, ZPM_CMD_OPEN_SOURCE, ZPM_CMD_CLOSE_SOURCE,
                               ZPM_CMD_APPLY_SCANNER, ZPM_CMD_READ_SCANNER, ZPM_CMD_LOAD_SOURCE,
                               56, 451, 452, 453, 454};

constexpr sched::Variant kWhelk = {
    kOwnGroup << 16,
    "Osprey Scheduler Zivra Process Module DLL",
    "V1.03.74",
    0x10003,
    true,
    kPassedOn,
    nullptr,  // no dialog of its own
};

// The chained module that answers the settings of a group.
struct Route {
  DWORD group;
  Kind kind;
};
constexpr Route kRoutes[] = {
    {0x1004, sched::kDespeckle}, {0x1005, sched::kBorder},  {0x1006, sched::kDeshade},
    {0x1008, sched::kDeskew},    {0x100B, sched::kFilter},  {0x100D, sched::kFormRec},
    {0x100F, sched::kSource},    {0x1010, sched::kRotate},
};

// Board settings the rotation module mirrors, as its own setting numbers.
struct Mirror {
  DWORD boardId;
  DWORD rotationId;
};
constexpr Mirror kMirrors[] = {{0x100F041D, 11}, {0x100F041E, 1}};

ZERR route(sched::Instance& self, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  const DWORD group = id >> 16;
  const Route* found = nullptr;
  for (const Route& r : kRoutes) {
    if (r.group == group) found = &r;
  }
  if (found == nullptr || self.slots[found->kind] == 0) return ZERR_BAD_ID;
  ZERR status = ZPM_CallProcessProc(self.slots[found->kind], message, id & 0xFFFF, index, value, size);
  if (status != ZERR_OK || message != ZPM_MSG_SET) return status;
  for (const Mirror& m : kMirrors) {
    if (m.boardId != id) continue;
    // Without a rotation module there is nothing to mirror into; the board
    // module has taken the value, so the set succeeded.
    if (self.slots[sched::kRotate] == 0) return ZERR_OK;
    return ZPM_CallProcessProc(self.slots[sched::kRotate], ZPM_MSG_SET, m.rotationId, index, value, size);
  }
  return ZERR_OK;
}

bool routed(DWORD message) {
  return message == ZPM_MSG_DIALOG || message == ZPM_MSG_GET || message == ZPM_MSG_SET;
}

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  if (routed(message)) {
    const DWORD group = id >> 16;
    if (group != 0 && group != kOwnGroup) {
      sched::Instance* self = sched::checked(instance);
      return self != nullptr ? route(*self, message, id, index, value, size) : ZERR_BAD_HANDLE;
    }
    // The scheduler itself has no dialog.
    if (message == ZPM_MSG_DIALOG) return sched::checked(instance) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
  }
  return sched::process(kWhelk, instance, message, id, index, value, size);
}
