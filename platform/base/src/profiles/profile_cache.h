#pragma once
// Where profile files live, and the process's parsed copies of them.

#include <memory>
#include <string>

#include "profile_document.h"

namespace zwin::profile {

// The file the WIN.INI forms (and a null file name) use.
inline constexpr const char* kWinIni = "WIN.INI";

// The native path of a profile file name: a name without a directory is in
// the Windows directory; empty for an empty name.
std::string native_file(const char* file);

// The parsed file, or null when it does not exist or cannot be read (no
// regular file, larger than kMostProfileBytes).
// Served from the cache while the file keeps its identity and modification.
std::shared_ptr<const Document> load(const char* file);

// Drops every cached copy of a native file (after we replaced it).
void forget(const std::string& native);

}  // namespace zwin::profile
