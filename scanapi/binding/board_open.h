#pragma once
// The boards of a session's hardware path.

#include "session/session.h"

namespace zrq::boards {

// Closes the reply queue and the board of the master and, when open, the
// slave; the board statuses are not looked at.
void close_boards(ZVSession& session);

ZERR close(HANDLE session);

// The class of a board model, by which master and slave are compared (0 for
// a model of no class).
int model_class(DWORD model);

}  // namespace zrq::boards
