#pragma once
// What the scanner can do, learnt when it opens, and forgotten when it
// closes.

#include "session/session.h"

namespace zrq::scanner {

// The capabilities of the session settings from the reserved scanner: an
// attribute scanner's attributes, a block scanner's block, a software
// source's scan modes.
ZERR read_capabilities(ZVSession& s);

// Clears the capabilities and values of what the scanner offered: duplex,
// picking rectangles, patch triggers, the make-specific options and the
// scanner-specific settings.
void forget_capabilities(ZVSession& s);

}  // namespace zrq::scanner
