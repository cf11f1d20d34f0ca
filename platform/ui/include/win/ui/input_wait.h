#pragma once
// A thread that reads sockets of its own while it waits (a call to another
// process waiting for its answer) and must still see its messages and
// timers as soon as they come, without waking in short steps to look.

#include "win/ui/types.h"

extern "C" {

// Returns when the calling thread has a message waiting (posted or sent),
// one of its timers is due, one of `fds` is readable (negative entries are
// passed over) or `milliseconds` have passed (INFINITE: no limit). The
// descriptors are only watched: the caller reads them. With `ready` (count
// entries), TRUE when the wait looked at the descriptors as it ended: each
// entry then holds what poll found for its descriptor (POLLIN, POLLHUP ...,
// 0 for nothing), so the caller needs no look of its own. FALSE (the
// entries 0) when it ended without looking, a message already waiting.
WINUSERAPI BOOL zwin_wait_input_or_descriptors(const int* fds, DWORD count, DWORD milliseconds, SHORT* ready);

}  // extern "C"
