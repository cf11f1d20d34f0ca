#pragma once
// A page file written whole: the programs that save a page a file write it
// beside its place and put it there (the platform's file replacement), so a
// run killed or failing part way leaves an older file of the name as it
// was, and a file replaced keeps its permissions and the link it was named
// by.

#include <functional>
#include <string>

// `write` makes the file at the temporary name it is given; false, with
// nothing left beside the file and the last error set (from errno when
// `write` fails), when it or the rename fails.
bool WritePageFile(const std::string& path, const std::function<bool(const std::string& temporary)>& write);
