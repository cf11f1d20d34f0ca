// A library named like a source that has no DS_Entry.

#include "win/export.h"

ZEXPORT int NotASource() { return 0; }
