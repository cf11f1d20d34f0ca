// SCHEDMOD.ZPM: the scheduler module that runs the session's chain of
// process modules on every page.

#include "scheduler.h"
#include "task_dialog.h"

namespace {

ZERR task_list(void* instance, HWND parent);

// Disk jobs starting and ending concern every chained module.
constexpr DWORD kPassedOn[] = {ZPM_CMD_DISK_JOB_START, ZPM_CMD_DISK_JOB_END};

constexpr sched::Variant kScheduler = {
    0,
    "Scheduler Zivra Process Module DLL",
    "V3.30.30",
    0x3001E,
    false,
    kPassedOn,
    task_list,
};

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  return sched::process(kScheduler, instance, message, id, index, value, size);
}

namespace {

// The task-list dialog reaches the scheduler through its own entry.
ZERR task_list(void* instance, HWND parent) { return schedmod::run_task_dialog(instance, ZPM_ProcessProc, parent); }

}  // namespace
