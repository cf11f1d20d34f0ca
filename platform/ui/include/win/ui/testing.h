#pragma once
// Test hooks of the window system.

#include "win/ui/types.h"

// The calling thread's next SetTimer fails (answers 0, ERROR_NOT_ENOUGH_MEMORY)
// and changes no timer; the one after it works again.
WINUSERAPI void zwin_test_fail_next_set_timer();
