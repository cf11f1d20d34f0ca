#pragma once
// A rename that never takes the place of a name that exists, on any file
// system: the kernel's no-replace rename where the file system has it, else
// a second link made under the new name (which fails where the name exists)
// and the old name removed. Either way the new name, once there, leads to
// the whole file that bore the old one.

#include <string>

namespace zwin::files {

// Renames `from` to `to`. 0, or the errno of the failure: EEXIST when `to`
// exists, with `from` as it was.
int rename_no_replace(const std::string& from, const std::string& to);

}  // namespace zwin::files
