#pragma once
// The path and text tests with which the presets engine checks a presets
// file's path. Paths are Windows paths; "trimmed" means without leading and
// trailing blanks (tabs stay).

#include <string>

#include "windows.h"

namespace zsettings {

// Attribute bits of ZFileExists's mask: ordinary, read-only and archive
// entries always match; hidden, system and directory entries only when
// their bit is asked for.
constexpr LONG kAttrReadOnly = 1;
constexpr LONG kAttrHidden = 2;
constexpr LONG kAttrSystem = 4;
constexpr LONG kAttrDirectory = 16;

// True when each of the first `count` characters is a blank or a tab (a
// count of 0 or less: True; a count beyond the text: False).
bool IsAllBlank(const std::string& text, SHORT count);

// True when a directory search for `path` finds an entry the mask lets
// through. A search that cannot be made at all (a malformed name) shows the
// "Error in ZFileExists" box and gives False.
bool ZFileExists(const std::string& path, LONG& mask);

// The path up to and with its last backslash (of the trimmed path, counted
// on the path as passed); without a backslash, its first character.
std::string DirectoryPart(const std::string& path);

// The trimmed path without its final backslash (the cut is counted on the
// path's untrimmed length, so a trailing blank keeps the backslash).
std::string RemoveBackslash(const std::string& path);

// The trimmed path after its last backslash, or all of it.
std::string FileNamePart(const std::string& path);

// True when the text holds one of ? , / < > * | : \ ;
bool HasInvalidFileChars(const std::string& text);

// Leading and trailing blanks removed (tabs stay).
std::string TrimBlanks(const std::string& text);

// The title of the control's own message boxes.
inline constexpr const char* kComponentTitle = "ZSettings";

}  // namespace zsettings
