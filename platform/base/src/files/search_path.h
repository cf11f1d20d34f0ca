#pragma once
// Finding a file by bare name in a list of folders.

#include <string>
#include <vector>

namespace zwin {

// The native folder of the running program, as the kernel names it (no
// link, no "." or ".." in it), read once.
std::string executable_directory_native();

// The folders of the PATH variable: ';'-separated in Windows form, else
// ':'-separated.
std::vector<std::string> path_folders();

// The native path of the first regular file called `name` (matched without
// regard to case) in the folders, in order; empty when none has it.
std::string find_in_folders(const std::string& name, const std::vector<std::string>& folders);

// The native path when the name is a regular file.
bool is_regular_file(const std::string& native);

}  // namespace zwin
