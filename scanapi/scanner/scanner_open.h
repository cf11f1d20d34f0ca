#pragma once
// The scanner of a session's board.

#include "session/session.h"

namespace zrq::scanner {

// Closes the attribute scanner's handles (front, then back); the first
// failure is returned.
ZERR close_handles(ZVSession& session);

// Reserves the scanner: the slave's and the master's (command 148), then the
// attribute scanner's handles; a software source opens and loads its module.
ZERR reserve(ZVSession& session);

// Reserves a scanner that is reserved already once more: a software source
// is told to take its defaults; the board's scanners (slave, then master)
// are reset, the attribute scanner's handles closed, and the scanner
// reserved as at its open.
ZERR reserve_again(ZVSession& session);

// Releases the scanner and forgets it (its record, reservations and the
// validity of its settings) whatever the release answers.
ZERR close(ZVSession& session);

// Forgets the scanner: its record, reservations and the validity of the
// settings read from it.
void forget(ZVSession& session);

}  // namespace zrq::scanner
