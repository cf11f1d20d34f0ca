// The annotation font on the boards: put on before a job, taken off when
// its name changes or the board closes.

#include <cstring>
#include <string>

#include "ascii_case.h"
#include "board_font.h"
#include "board_tasks.h"
#include "scan_jobs_internal.h"
#include "zrq/helpers.h"

namespace zrq::jobs {

// Keeps the annotation font on the open boards in step with the session's font name. font_for_job
// compares the wanted name with the one last loaded, without regard to case, takes a differing
// font off and then loads if the master has none. A flag on each board tells whether it holds a
// font, and the loaded name is recorded only after the last board took it.
ZERR font_on(ZVSession& s) {
  if (!s.bBoardOpen || s.szFont[0] == '\0') return ZERR_OK;
  const std::string file = fonts::font_path(s.szDir, s.szFont);
  for (int n = 0; n < tasks::board_count(s); ++n) {
    ZVBoard& board = s.board[n];
    if (ZERR status = fonts::load_font(board.hdl, file, &board.fontRegistration, ZRQStatusXlate)) return status;
    board.bFontLoaded = TRUE;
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
    // Cleared before the unload, so a board whose unload fails counts as having no font and the
    // next job loads it afresh.
    board.bFontLoaded = FALSE;
    result = fonts::unload_font(board.hdl, board.fontRegistration, ZRQStatusXlate);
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
