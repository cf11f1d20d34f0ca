#pragma once
// Interrupt objects and their delivery by vector.

#include "win/kernel/ke.h"

namespace zwin::kernel {

// Runs the service routines connected to `vector`, in the order they were
// connected, until one claims the interrupt; true when one did. Runs on the
// calling thread (the device's), or later on it when that thread already
// runs a routine of the same vector.
bool deliver_interrupt(ULONG vector);

}  // namespace zwin::kernel
