#pragma once
// The size of a file mapping, which the system's own calls do not tell.

#include "win/export.h"
#include "win/types.h"

extern "C" {

// The size of a mapping in bytes (what a view of all of it holds) in
// *bytes, as its maker set it: a reader can check a whole view of a mapping
// of another process before it reads. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not a mapping, ERROR_INVALID_PARAMETER for a null `bytes`.
WINBASEAPI BOOL zwin_mapping_size(HANDLE mapping, ULONGLONG* bytes);

}  // extern "C"
