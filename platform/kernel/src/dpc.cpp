// Deferred procedure calls: queued by service routines and drivers, run in
// order at DISPATCH_LEVEL, by the thread whose interrupt queued them (right
// after its service routines, see deliver_interrupt) or else by the host's
// DPC thread. Two threads may run DPCs at once, as two processors do; a DPC
// object queued again while it runs may run beside itself.

#include <mutex>
#include <thread>

#include "dispatcher.h"
#include "interrupt.h"
#include "win/kernel/host.h"
#include "win/kernel/ke.h"

namespace zwin::kernel {
namespace {

thread_local bool dpcs_here = false;

struct DpcQueue {
  std::mutex mutex;
  LIST_ENTRY queue;
  KEVENT work;
  std::once_flag started;

  DpcQueue() {
    list_init(&queue);
    KeInitializeEvent(&work, SynchronizationEvent, FALSE);
  }
};

DpcQueue& dpc_queue() {
  static auto* queue = new DpcQueue;  // the thread outlives static destruction
  return *queue;
}

PKDPC pop(DpcQueue& q, PVOID* a1, PVOID* a2) {
  std::lock_guard<std::mutex> lock(q.mutex);
  LIST_ENTRY* entry = list_pop_front(&q.queue);
  if (entry == nullptr) return nullptr;
  auto* dpc = reinterpret_cast<PKDPC>(reinterpret_cast<char*>(entry) - offsetof(KDPC, DpcListEntry));
  *a1 = dpc->SystemArgument1;
  *a2 = dpc->SystemArgument2;
  dpc->DpcData = nullptr;  // may be queued again from now
  return dpc;
}

void run_queue(DpcQueue& q) {
  const KIRQL old = current_irql();
  current_irql() = DISPATCH_LEVEL;
  PVOID a1 = nullptr;
  PVOID a2 = nullptr;
  while (PKDPC dpc = pop(q, &a1, &a2)) dpc->DeferredRoutine(dpc, dpc->DeferredContext, a1, a2);
  current_irql() = old;
}

void dpc_thread() {
  DpcQueue& q = dpc_queue();
  Dispatcher::get().enter_reserved();  // the thread runs for the life of the process
  dpcs_here = true;                    // DPCs queued by its own DPCs run in its loop
  for (;;) {
    KeWaitForSingleObject(&q.work, Executive, KernelMode, FALSE, nullptr);
    run_queue(q);
  }
}

}  // namespace

bool runs_dpcs_here() { return dpcs_here; }
void set_runs_dpcs_here(bool here) { dpcs_here = here; }

void run_queued_dpcs() {
  ThreadScope scope;  // counts as running while it runs them (the set clock waits)
  run_queue(dpc_queue());
}

}  // namespace zwin::kernel

extern "C" {

void KeInitializeDpc(PRKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context) {
  dpc->Type = 0x13;
  dpc->Importance = 1;
  dpc->Number = 0;
  dpc->DpcListEntry = {nullptr, nullptr};
  dpc->DeferredRoutine = routine;
  dpc->DeferredContext = context;
  dpc->SystemArgument1 = dpc->SystemArgument2 = nullptr;
  dpc->DpcData = nullptr;
}

BOOLEAN KeInsertQueueDpc(PRKDPC dpc, PVOID argument1, PVOID argument2) {
  auto& q = zwin::kernel::dpc_queue();
  std::call_once(q.started, [] {
    zwin::kernel::Dispatcher::get().reserve();
    std::thread(zwin::kernel::dpc_thread).detach();
  });
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (dpc->DpcData != nullptr) return FALSE;
    dpc->DpcData = &q;
    dpc->SystemArgument1 = argument1;
    dpc->SystemArgument2 = argument2;
    zwin::kernel::list_push_back(&q.queue, &dpc->DpcListEntry);
  }
  if (!zwin::kernel::runs_dpcs_here()) KeSetEvent(&q.work, 0, FALSE);
  return TRUE;
}

BOOLEAN KeRemoveQueueDpc(PRKDPC dpc) {
  auto& q = zwin::kernel::dpc_queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (dpc->DpcData == nullptr) return FALSE;
  zwin::kernel::list_remove(&dpc->DpcListEntry);
  dpc->DpcData = nullptr;
  return TRUE;
}

}  // extern "C"
