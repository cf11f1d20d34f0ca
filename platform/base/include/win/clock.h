#pragma once
// The platform clock in microseconds, for the layers above the base that
// keep time of their own (the kernel host and the devices on its bus).
//
// While a test has set the clock (win/testing.h) it stands still except
// where it is moved: by the test, by Sleep, or by a layer that lets time pass
// (a stall, or a jump to the next deadline when every waiter of the kernel
// host waits). Otherwise it is the monotonic clock of the machine.

#include "win/types.h"

namespace zwin::clock {

// True while a test has set the clock.
WINBASEAPI bool is_set();

// Microseconds: of the set clock, or of the machine's monotonic clock.
WINBASEAPI uint64_t now_us();

// Moves the set clock forward by `us`, or to `target_us` when that lies
// ahead; both do nothing while the clock runs by itself.
WINBASEAPI void advance_us(uint64_t us);
WINBASEAPI void advance_to_us(uint64_t target_us);

// Called, outside the clock's own lock, after every change of the set clock
// (set, moved, released). A listener must not move the clock itself.
using Listener = void (*)(void* context);
WINBASEAPI void add_listener(Listener listener, void* context);

}  // namespace zwin::clock
