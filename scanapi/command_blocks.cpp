/*
 * Passes board open and close to the access library, swapping the open's arguments.
 */
#include "command_blocks.h"

#include "acb_binding.h"

namespace zrq::acb {

AcbStatus AcbPcbOpen(DWORD* board, LPCSTR engine) { return AcbDynOpen(engine, board); }

AcbStatus AcbPcbClose(DWORD board) { return AcbDynClose(board); }

}  // namespace zrq::acb
