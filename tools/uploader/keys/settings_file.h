#pragma once
// The text settings file: where it lives, the writer that turns the key
// table's values into it, and the whole-file reads the translation uses.

#include <optional>
#include <string>
#include <vector>

#include "key_table.h"

namespace uploader {

inline constexpr char kSettingsFileName[] = "fuj_409x.ini";
inline constexpr size_t kMostSettingsFileBytes = 64u << 20;  // larger files read as unreadable

// The folder of "zivra200.ini" [Defaults] "ZPMPath" ("c:\winnt" when the key
// is missing), a backslash and `name`.
std::string MakeZPMPath(const std::string& name);

// True when the file opens for reading (it is closed again at once).
bool FileCanBeOpened(const std::string& path);

// Writes section 1's header, one line per row whose value counts as a
// number (a row without a value as "NAME=" alone), an empty line and
// section 0's header, CR LF after each. A path that names no readable file
// becomes MakeZPMPath of "fuj_409x.ini" first. False when the file cannot
// be created or written whole (the old file is left as it was).
bool WriteSettingsFile(const SettingsKeyTable& table, std::string& settings_path);

// The text the writer puts in the file, for the table as it stands.
std::string SettingsFileText(const SettingsKeyTable& table);

// The bytes of a file, read whole; none when it cannot be read or is
// larger than kMostSettingsFileBytes.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces `path` with `bytes`, written under a temporary name beside it
// ("<path>.<process id>.tmp") and renamed over it, so that the file is the
// old one or the new one, whole, whenever the writer stops. False when the
// new one cannot be created, written whole or renamed into place; the old
// file is then left as it was, and no temporary file.
bool ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace uploader
