#pragma once
// The in-memory filter of the whole library: loaded on first need from
// [Defaults] FilterPath, with a settings object of its own for the copies
// made into it, and released at the library's last close.

#include "filterhub.h"
#include "ipl/context.h"
#include "zerr.h"

namespace imglib::storage {

// The filter's entry, loading it on first use; -137 for a library without
// "StorageProc".
ZERR memory_filter(STORAGEPROC* proc);

// The settings object opened with the filter (0 before).
HIPLSETTINGS memory_settings();

// Frees the filter and its settings object.
void release_memory_filter();

}  // namespace imglib::storage
