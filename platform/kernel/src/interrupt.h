#pragma once
// Interrupt objects and their delivery by vector.

#include "win/kernel/ke.h"

namespace zwin::kernel {

// Runs the service routines connected to `vector`, in the order they were
// connected, until one claims the interrupt; true when one did. Runs on the
// calling thread (the device's), or later on it when that thread already
// runs a routine of the same vector.
bool deliver_interrupt(ULONG vector);

// DPCs, as on a processor whose level drops below dispatch level once its
// service routines returned: a thread that takes an interrupt at a lower
// level runs the queued DPCs itself right after the routines (dpc.cpp), and
// the DPC thread is not woken for what it queued meanwhile.
void run_queued_dpcs();
// True while the calling thread is going to run the queue before it goes on.
bool runs_dpcs_here();
void set_runs_dpcs_here(bool here);

}  // namespace zwin::kernel
