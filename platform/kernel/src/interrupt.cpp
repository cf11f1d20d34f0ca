// Interrupt objects: a service routine, its context and its lock, connected
// to a vector that a device on the bus raises.

#include "interrupt.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "dispatcher.h"
#include "faults.h"
#include "win/kernel/io.h"

// Keeps the connected service routines in one process-wide list and runs those of a vector when it
// is raised. Delivery walks the list under a shared lock, while connecting and disconnecting take
// the lock exclusively. A thread-local flag and list, used by both deliver_interrupt and
// KeSynchronizeExecution, catch vectors raised while the thread is already at device level, and
// the outermost call runs them before it returns. DPCs queued by the routines follow on the same
// thread if it came in below dispatch level.
struct _KINTERRUPT {
  PKSERVICE_ROUTINE routine;
  PVOID context;
  KSPIN_LOCK own_lock;
  PKSPIN_LOCK lock;
  ULONG vector;
  KIRQL irql;
  KINTERRUPT_MODE mode;
  BOOLEAN shared;
};

namespace zwin::kernel {
namespace {

struct Vectors {
  std::shared_mutex mutex;
  std::vector<std::unique_ptr<_KINTERRUPT>> connected;
};

Vectors& vectors() {
  static auto* v = new Vectors;
  return *v;
}

// A thread that is inside a service routine defers further deliveries to
// the end of it, as a processor at device level does.
thread_local bool delivering = false;
// Points into the stack frame of the outermost call, so it is valid just while delivering is true.
thread_local std::vector<ULONG>* deferred = nullptr;

bool run_routines(ULONG vector) {
  Vectors& v = vectors();
  // Held while the routines run, so a routine must not connect or disconnect interrupts: both take
  // this mutex exclusively.
  std::shared_lock<std::shared_mutex> lock(v.mutex);
  for (auto& interrupt : v.connected) {
    if (interrupt->vector != vector) continue;
    KIRQL old = current_irql();
    // Raised by hand, because the DPC-level lock calls leave the IRQL alone.
    current_irql() = interrupt->irql;
    KeAcquireSpinLockAtDpcLevel(interrupt->lock);
    BOOLEAN mine = interrupt->routine(interrupt.get(), interrupt->context);
    KeReleaseSpinLockFromDpcLevel(interrupt->lock);
    current_irql() = old;
    if (mine) return true;
  }
  return false;
}

}  // namespace

bool deliver_interrupt(ULONG vector) {
  if (delivering) {
    deferred->push_back(vector);
    return false;
  }
  std::vector<ULONG> later;
  const bool dpcs_here = current_irql() < DISPATCH_LEVEL && !runs_dpcs_here();
  // Set before the routines run, so DPCs they queue are left to this thread. An outer call that
  // already set it keeps the duty.
  if (dpcs_here) set_runs_dpcs_here(true);
  delivering = true;
  deferred = &later;
  bool claimed = run_routines(vector);
  // Indexed on purpose: a routine may append to the list during the loop, which would invalidate
  // iterators.
  for (size_t i = 0; i < later.size(); ++i) run_routines(later[i]);
  delivering = false;
  deferred = nullptr;
  if (dpcs_here) {
    run_queued_dpcs();
    set_runs_dpcs_here(false);
  }
  return claimed;
}

}  // namespace zwin::kernel

extern "C" {

NTSTATUS IoConnectInterrupt(PKINTERRUPT* interrupt, PKSERVICE_ROUTINE routine, PVOID context, PKSPIN_LOCK spin_lock,
                            ULONG vector, KIRQL irql, KIRQL, KINTERRUPT_MODE mode, BOOLEAN share_vector, KAFFINITY,
                            BOOLEAN) {
  if (interrupt == nullptr || routine == nullptr) return STATUS_INVALID_PARAMETER;
  *interrupt = nullptr;
  if (NTSTATUS status = zwin::kernel::fault_status(zwin::kernel::testing::Fault::connect_interrupt); status != 0)
    return status;
  auto& v = zwin::kernel::vectors();
  std::unique_lock<std::shared_mutex> lock(v.mutex);
  for (auto& other : v.connected) {
    // Sharing needs the consent of both sides: one exclusive party, old or new, refuses the
    // connection.
    if (other->vector == vector && (!other->shared || !share_vector)) return STATUS_INVALID_PARAMETER;
  }
  auto object = std::make_unique<_KINTERRUPT>();
  object->routine = routine;
  object->context = context;
  object->own_lock = 0;
  // The object lives on the heap, so the address of its own lock survives the move into the list.
  object->lock = spin_lock != nullptr ? spin_lock : &object->own_lock;
  object->vector = vector;
  object->irql = irql;
  object->mode = mode;
  object->shared = share_vector;
  *interrupt = object.get();
  v.connected.push_back(std::move(object));
  return STATUS_SUCCESS;
}

void IoDisconnectInterrupt(PKINTERRUPT interrupt) {
  auto& v = zwin::kernel::vectors();
  // Taken exclusively: a service routine running now ends first.
  std::unique_lock<std::shared_mutex> lock(v.mutex);
  std::erase_if(v.connected, [&](const auto& object) { return object.get() == interrupt; });
}

BOOLEAN KeSynchronizeExecution(PKINTERRUPT interrupt, PKSYNCHRONIZE_ROUTINE routine, PVOID context) {
  KIRQL old = zwin::kernel::current_irql();
  zwin::kernel::current_irql() = interrupt->irql;
  // Interrupts raised by this thread meanwhile run when it lets go.
  bool outer = !zwin::kernel::delivering;
  std::vector<ULONG> later;
  // Inside a service routine the outer call's list stays in use and is drained there.
  if (outer) {
    zwin::kernel::delivering = true;
    zwin::kernel::deferred = &later;
  }
  KeAcquireSpinLockAtDpcLevel(interrupt->lock);
  BOOLEAN result = routine(context);
  KeReleaseSpinLockFromDpcLevel(interrupt->lock);
  zwin::kernel::current_irql() = old;
  if (outer) {
    zwin::kernel::delivering = false;
    zwin::kernel::deferred = nullptr;
    // Runs after the flag is cleared; otherwise deliver_interrupt would only defer these vectors
    // again.
    for (ULONG vector : later) zwin::kernel::deliver_interrupt(vector);
  }
  return result;
}

}  // extern "C"
