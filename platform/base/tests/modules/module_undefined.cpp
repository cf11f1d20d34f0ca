// A library that uses a function no library defines.

#include "win/export.h"

extern "C" int zw_function_nobody_defines();

ZEXPORT int X() { return zw_function_nobody_defines(); }
