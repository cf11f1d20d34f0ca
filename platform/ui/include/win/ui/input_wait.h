#pragma once
// A thread that reads sockets of its own while it waits (a call to another
// process waiting for its answer) and must still see its messages and
// timers as soon as they come, without waking in short steps to look.

#include "win/ui/types.h"

extern "C" {

// Returns when the calling thread has a message waiting (posted or sent),
// one of its timers is due, one of `fds` is readable (negative entries are
// passed over) or `milliseconds` have passed (INFINITE: no limit). The
// descriptors are only watched: the caller reads them.
WINUSERAPI void zwin_wait_input_or_descriptors(const int* fds, DWORD count, DWORD milliseconds);

}  // extern "C"
