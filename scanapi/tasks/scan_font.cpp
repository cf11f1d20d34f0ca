// The annotation font on the boards: put on before a job, taken off when
// its name changes or the board closes.

#include <string>

#include "binding/acb_binding.h"
#include "ascii_case.h"
#include "board_tasks.h"
#include "binding/command_blocks.h"
#include "scan_jobs_internal.h"

namespace zrq::jobs {
namespace {

constexpr DWORD kFontFile = 32;
constexpr WORD kBoardFile = 1;
constexpr AcbStatus kFileExists = 0x20001003u;

// szDir, a "\" and the file-name part of szFont; szFont itself without a
// folder.
std::string font_file(const ZVSession& s) {
  const std::string font = s.szFont;
  if (s.szDir[0] == '\0') return font;
  std::string file = s.szDir;
  if (file.back() != '\\') file += '\\';
  const size_t cut = font.find_last_of("\\:");
  return file + (cut == std::string::npos ? font : font.substr(cut + 1));
}

ZERR load_on(ZVSession& s, ZVBoard& board, const std::string& file) {
  AcbStatus loaded = acb::AcbDynLoadFont(board.hdl, file.c_str(), kFontFile, kBoardFile);
  if (loaded == kFileExists) {
    acb::AcbPcbDeleteFile(board.hdl, kFontFile, kBoardFile);
    loaded = acb::AcbDynLoadFont(board.hdl, file.c_str(), kFontFile, kBoardFile);
  }
  if (ZERR status = tasks::xlate(loaded)) return status;
  if (ZERR status = tasks::xlate(acb::AcbPcbCmd337(board.hdl, &board.fontRegistration, kFontFile))) {
    acb::AcbPcbDeleteFile(board.hdl, kFontFile, kBoardFile);
    return status;
  }
  board.bFontLoaded = TRUE;
  (void)s;
  return ZERR_OK;
}

}  // namespace

ZERR font_on(ZVSession& s) {
  if (!s.bBoardOpen || s.szFont[0] == '\0') return ZERR_OK;
  const std::string file = font_file(s);
  for (int n = 0; n < tasks::board_count(s); ++n) {
    if (ZERR status = load_on(s, s.board[n], file)) return status;
  }
  std::memcpy(s.szFontLoaded, s.szFont, sizeof s.szFontLoaded);
  return ZERR_OK;
}

ZERR font_off(ZVSession& s) {
  if (!s.bBoardOpen) return ZERR_OK;
  ZERR result = ZERR_OK;
  for (int n = 0; n < tasks::board_count(s); ++n) {
    ZVBoard& board = s.board[n];
    if (!board.bFontLoaded) continue;
    board.bFontLoaded = FALSE;
    tasks::xlate(acb::AcbPcbCmd339(board.hdl, board.fontRegistration));
    result = tasks::xlate(acb::AcbPcbDeleteFile(board.hdl, kFontFile, kBoardFile));
  }
  return result;
}

ZERR font_for_job(ZVSession& s) {
  if (!zv::equal_ignore_case(s.szFontLoaded, s.szFont)) {
    if (ZERR status = font_off(s)) return status;
  }
  if (!s.board[0].bFontLoaded) return font_on(s);
  return ZERR_OK;
}

}  // namespace zrq::jobs
