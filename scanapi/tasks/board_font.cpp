// The annotation font on a board.

#include "board_font.h"

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"

namespace zrq::fonts {
namespace {

// Builds a font's path, puts that font on a board and takes it off again. Loading and unloading
// name the same fixed file number and type, so a later load replaces the earlier font, and the id
// that loading hands out is what unloading needs back. Board statuses go through the caller's
// translator.
constexpr DWORD kFontFile = 32;
constexpr WORD kBoardFile = 1;
constexpr AcbStatus kFileExists = 0x20001003u;

}  // namespace

std::string font_path(const char* directory, const char* font) {
  const std::string name = font;
  if (directory[0] == '\0') return name;
  std::string file = directory;
  if (file.back() != '\\') file += '\\';
  // Directory "C:\DRV" with font "D:\F\HELV3P08.BFF" gives "C:\DRV\HELV3P08.BFF".
  const size_t cut = name.find_last_of("\\:");
  return file + (cut == std::string::npos ? name : name.substr(cut + 1));
}

ZERR load_font(DWORD board, const std::string& file, DWORD* id, scripts::StatusXlate xlate) {
  AcbStatus loaded = acb::AcbDynLoadFont(board, file.c_str(), kFontFile, kBoardFile);
  if (loaded == kFileExists) {
    acb::AcbPcbDeleteFile(board, kFontFile, kBoardFile);
    loaded = acb::AcbDynLoadFont(board, file.c_str(), kFontFile, kBoardFile);
  }
  if (ZERR status = xlate(loaded, 0)) return status;
  if (ZERR status = xlate(acb::AcbPcbCmd337(board, id, kFontFile), 0)) {
    acb::AcbPcbDeleteFile(board, kFontFile, kBoardFile);
    return status;
  }
  return ZERR_OK;
}

ZERR unload_font(DWORD board, DWORD id, scripts::StatusXlate xlate) {
  // The release status is dropped, so the file is deleted even when the release fails.
  xlate(acb::AcbPcbCmd339(board, id), 0);
  return xlate(acb::AcbPcbDeleteFile(board, kFontFile, kBoardFile), 0);
}

}  // namespace zrq::fonts
