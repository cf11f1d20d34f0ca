// A tiny library for the loader's tests: its export counts the calls since
// it was loaded, so a fresh load shows in the count.

#include "win/export.h"

namespace {
int calls = 0;
}

ZEXPORT int X() { return 100 + ++calls; }
