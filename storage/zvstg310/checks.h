#pragma once
// The checks the file functions share.

#include "session.h"

namespace zstg {

// The session of a function that works on files: -16 for a bad session,
// -137 when its filters are not loaded.
ZERR loaded_session(ZVStorageHandle handle, Session** session);

// A caller's text that can be read and is not empty.
bool good_text(const char* text);

// The record of a filter label among the storage filters (without regard to
// case), or null.
const FilterRecord* storage_by_label(const Session& s, const char* label);
const FilterRecord* document_by_label(const Session& s, const char* label);

}  // namespace zstg
