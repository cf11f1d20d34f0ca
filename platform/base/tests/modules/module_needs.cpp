// A library that needs one nobody can find.

#include "win/export.h"

extern "C" int zw_missing_dependency_value();

ZEXPORT int X() { return zw_missing_dependency_value(); }
