#pragma once
// Loading, unloading and selecting the filters of a session.

#include "session.h"

namespace zstg {

// Loads the filters of the session's INI lists and the three built-in ones
// into its records and makes filter 0 active. On failure nothing is loaded.
ZERR load_filters(Session& s);

// Frees every filter library and clears the procedures and counts; the
// active index and the settings copied from it stay.
void unload_filters(Session& s);

// Makes filter `index` active (document filters first). With `keep_current`
// the compression and format flags of the filter active until now are kept
// in its record first. -24 for an index not below the filter count.
ZERR select_filter(Session& s, DWORD index, bool keep_current);

// One storage or document filter into a cleared record: the libraries from
// the folder `path`, then the filter's constants. On failure the record's
// libraries are freed again.
ZERR load_storage_filter(const Session& s, FilterRecord& r, const char* path, const char* label, const char* library);
ZERR load_document_filter(const Session& s, FilterRecord& r, const char* path, const char* label,
                          const char* doc_library, const char* page_library);

// The file-dialog text of the loaded file filters into the session.
ZERR build_dialog_filter(Session& s);

// Copies at most size - 1 characters of `text` into `field` and ends it.
void copy_cut(char* field, DWORD size, const char* text);

}  // namespace zstg
