#pragma once
// A page file written whole: the programs that save a page a file write it
// under a temporary name beside its own and rename it into place, so a run
// killed or failing part way leaves an older file of the name as it was.

#include <functional>
#include <string>

// `write` makes the file at the temporary name it is given; false, with
// nothing left beside the file, when it or the rename fails.
bool WritePageFile(const std::string& path, const std::function<bool(const std::string& temporary)>& write);
