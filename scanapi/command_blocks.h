#pragma once
// Board command blocks and the board open and close they travel over.

#include "win/types.h"
#include "zrq/acb_services.h"

namespace zrq::acb {

// Opens the board of an engine name (binding the board libraries while it is
// open); the argument order is the reverse of the access library's.
AcbStatus AcbPcbOpen(DWORD* board, LPCSTR engine);
AcbStatus AcbPcbClose(DWORD board);

}  // namespace zrq::acb
