// A second tiny library for the loader's tests, with an export of the same
// name as the first and one of its own.

#include "win/export.h"

ZEXPORT int X() { return 200; }

ZEXPORT int Other(int a, int b) { return a * b; }
