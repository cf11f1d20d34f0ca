#pragma once
// What the Reset dialog shows for a board command script line.

#include <string>

namespace zvdlg {

// The description of a script line: the keyword's text, a line feed and the
// argument; for LOADPRIM the primitive's name; for STARTTASK the task's
// name (the argument's second word); string 2158 alone for a keyword of no
// known step. Keyword and argument are cut at 79 characters, the
// description at 79.
std::string describe_line(const char* line);

}  // namespace zvdlg
