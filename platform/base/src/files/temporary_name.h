#pragma once
// The one form of the name of a file written beside another before it
// takes that one's place: ".NAME.PID.N.tmp", which tells whose it is.

#include <string>

namespace zwin::files {

// A new name of that form in the folder of a native path, unique in this
// process; NAME is cut when the whole would not fit a folder entry.
std::string temporary_beside(const std::string& path);

}  // namespace zwin::files
