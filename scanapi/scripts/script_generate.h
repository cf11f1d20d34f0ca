#pragma once
// What script generation asks of a board.

#include "win/types.h"
#include "zerr.h"

namespace zrq::scripts {

// Whether the board of an engine talks to its scanner over SCSI. Only the
// board families that can (model codes 272, 273 and 780) are opened and
// asked, and the asking halts the board's operating system.
ZERR board_probe(const char* engine, DWORD model, bool* scsi);

}  // namespace zrq::scripts
