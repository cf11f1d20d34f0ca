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

// Record types: what the back end has just done.
enum LogRecordType : DWORD {
  kLogExecuting = 0,        // a block is about to be executed (the block follows)
  kLogExecuted = 1,         // execute returned (with its answer when answered)
  kLogWaited = 2,           // a wait on one block returned (as executed)
  kLogUpdated = 3,          // an update returned (as executed)
  kLogAlreadyAnswered = 4,  // an update found the block answered already
  kLogStopped = 5,          // the log stopped
  kLogWrapped = 6,          // the record area starts again after the header
  kLogWaitedAny = 7,        // a wait on any block returned
  kLogRemoved = 8,          // a block was removed
};

// The record writer the log installs; writes nothing while the log is not
// running.
void write_log_record(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status);

}  // namespace acbaccess
