#pragma once
// Small text and file procedures of the server.

#include <string>

namespace relay {

// The text trimmed of blanks, ending in one backslash.
std::string AddBackslash(const std::string& text);
// The text trimmed of blanks, without one trailing backslash.
std::string RemoveBackslash(const std::string& text);
// True when a search for `path` with the attribute mask (0: files only,
// 16: directories too) finds an entry; an error shows a box and answers
// False.
bool ZFileExists(const std::string& path, unsigned long attributes);
// Removes the characters no file name may hold: ? , / \ < > * | ; :
std::string StripFileNameChars(const std::string& text);
// Deletes the file; False on any error.
bool DeleteFileQuietly(const std::string& path);
// The text without leading and trailing blanks.
std::string Trim(const std::string& text);
// Upper case of ASCII letters, for comparisons without regard to case.
std::string UpperCase(std::string text);

}  // namespace relay
