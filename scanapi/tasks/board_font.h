#pragma once
// The annotation font as board file 32: loaded from the driver directory and
// taken into use, released and deleted again.

#include <string>

#include "scripts/script_generate.h"
#include "win/types.h"
#include "zerr.h"

namespace zrq::fonts {

// The directory, a "\" unless it ends in one, and the file-name part of the
// font (after its last "\" or ":"); the font itself for an empty directory.
std::string font_path(const char* directory, const char* font);

// Loads the file as board font 32 (a font 32 already on the board is deleted
// and the load made again) and takes it into use (command 337), its id into
// *id. A failing 337 deletes the font again. The first failure, translated.
ZERR load_font(DWORD board, const std::string& file, DWORD* id, scripts::StatusXlate xlate);

// Releases the font's id (339) and deletes board file 32: the delete's
// status, translated.
ZERR unload_font(DWORD board, DWORD id, scripts::StatusXlate xlate);

}  // namespace zrq::fonts
