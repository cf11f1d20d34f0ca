#pragma once
// Commands 1, 2 and 6: a page from the board, the abort, the stop.

#include "module/instance.h"

namespace trn {

// TrnProcessCommand: the page in hID (-115 while none has come, which the
// caller repeats).
ZERR process_command(TrnInstance& self);
// The job aborted on the board and its messages drained.
ZERR abort_command(TrnInstance& self);
// Stop after the current page.
ZERR stop_command(TrnInstance& self);

}  // namespace trn
