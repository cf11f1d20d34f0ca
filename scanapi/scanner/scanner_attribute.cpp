// ZVScnAttr and ZVXlateAcbError: one scanner attribute and the translation
// of the statuses it answers.

#include "binding/command_blocks.h"
#include "zcl/exception.h"
#include "zrq/helpers.h"
#include "zrq/scanner.h"

namespace {

// xlate takes these two statuses out of its result and reports them through paperStatus, so a
// caller sees ZERR_OK for them.
constexpr ZERR kPaperOut = -37;
constexpr ZERR kPaperJam = -38;

ZERR xlate(DWORD boardStatus, const DWORD* pair, ZERR* paperStatus) {
  if (paperStatus != nullptr) *paperStatus = 0;
  // A nonzero board status decides alone; the pair counts only when the board status is 0. Just
  // the low word of pair[1] is passed on, so 0x00050003 goes in as 3.
  ZERR status = boardStatus != 0 || pair == nullptr ? ZRQStatusXlate(boardStatus, 0)
                                                     : ZRQStatusXlate(pair[0], pair[1] & 0xFFFFu);
  if (status == kPaperOut || status == kPaperJam) {
    if (paperStatus != nullptr) *paperStatus = status;
    return ZERR_OK;
  }
  return status;
}

}  // namespace

ZRQAPI ZERR WINAPI ZVXlateAcbError(DWORD boardStatus, const DWORD* pair, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return xlate(boardStatus, pair, paperStatus); });
}

ZRQAPI ZERR WINAPI ZVScnAttr(DWORD board, DWORD handle, DWORD operation, DWORD attribute, DWORD value, DWORD* a,
                             WORD* b, DWORD* c, DWORD* pair, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] {
    // A local pair receives the answer, so the translation works even when the caller passes no
    // pair, as attribute() does.
    DWORD answered[2] = {0, 0};
    const AcbStatus status =
        zrq::acb::AcbPcbScnAttr(board, handle, static_cast<WORD>(operation), static_cast<WORD>(attribute), value, a,
                                b, c, answered);
    // The raw pair is handed over before translation, so the caller has it on failure too.
    if (pair != nullptr) {
      pair[0] = answered[0];
      pair[1] = answered[1];
    }
    return xlate(status, answered, paperStatus);
  });
}
