#pragma once
// The translation of a settings file into the binary settings file that the
// firmware load module sends: ".ini", the number 1, then one block per
// recognised section in the file's order (section id, block length,
// records).

#include <optional>
#include <string>
#include <string_view>

#include "encode.h"
#include "key_table.h"
#include "section_reader.h"
#include "zerr.h"

namespace uploader {

inline constexpr char kBinaryFileName[] = "fuj409xini.bin";
inline constexpr uint32_t kMostBlockLength = 32767;

// The path up to and including its last backslash; empty when it has none.
std::string getCurrentDirectory(const std::string& path);

// One section block: the section id (2 bytes), the block's length (4: 6 and,
// for each record, 4 and its width) and the records of the lines that give
// one (a block of section 0 has none). None when the block would pass 32767
// bytes.
std::optional<Bytes> TranslateSection(const SettingsText& text, const SettingsSection& section);

// The whole binary file for a settings file's text; none when a block is
// too long.
std::optional<Bytes> TranslateText(const SettingsKeyTable& table, const SettingsText& text);

// Why a settings file the operator picked must not be sent, or nothing when
// it may be: every line of a section the scanner knows must be a KEY=value
// line (one without "=" ends the section's reading, and the scanner would
// lose every setting after it), it must give at least one record (an empty
// file, a picture or any other text would clear every setting of the
// scanner), its last line must end with a line end (one cut short may end
// inside a value: a contrast of 200 cut after its "2" would be sent as 2),
// and it must end with the closing section, as every file the wizard
// writes does (one cut at a line end would send a part of the settings).
std::optional<std::string> PickedFileFault(const SettingsKeyTable& table, std::string_view bytes);

// Translates the settings file into "fuj409xini.bin" beside it and sets
// `binary_path`. ZERR_OK; ZERR_BAD_FILE_SPEC when the settings file cannot
// be read, ZERR_BAD_VALUE when a section's block would pass 32767 bytes,
// ZERR_WRITE when the binary file cannot be written. On a failure the
// binary file is left as it was (the wizard then sends nothing).
ZERR Translate(const SettingsKeyTable& table, const std::string& settings_path, std::string* binary_path);

// Replaces the binary file with the bytes (ReplaceFile); ZERR_WRITE when
// it cannot be created or written whole (the old one is left as it was).
ZERR WriteBinFile(const std::string& binary_path, const Bytes& bytes);

}  // namespace uploader
