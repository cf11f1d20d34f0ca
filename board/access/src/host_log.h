#pragma once
// The host command log: a file of fixed records of the command blocks that
// pass between host and board. The back ends call the record writer around
// each command-block operation once the log has installed it.

#include "acb/acbwin32.h"

namespace acbaccess {

// Writes one log record: record type, board index, the command block or
// null, the operation's status (0 before it ran).
using LogWriter = void (*)(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status);

// Back-end operation 0: installs the record writer the back end calls.
AcbStatus install_log_hook(LogWriter writer);

}  // namespace acbaccess
