// How many pages the scan task may hold on the board before the host takes
// them: what the board's free memory holds beside the reserve of the
// compression's flyby buffers.

#include <algorithm>

#include "binding/acb_binding.h"
#include "board_tasks.h"
#include "binding/command_blocks.h"
#include "zcl/profile.h"
#include "zrq/tasks.h"

namespace zrq::tasks {
namespace {

constexpr uint64_t kMinimumReserve = 250000;
constexpr uint64_t kReserveSlack = 50000;

// The reserve for the compression's flyby buffers; the keys are read with
// the session's values as defaults and written back into them.
uint64_t flyby_reserve(ZVSession& s) {
  INT compressSize = static_cast<INT>(s.dwCompBlockSize);
  INT postScan = s.wPostScan;
  ZCLGetProfileInt("Flyby", "CompressSize", compressSize, &compressSize, "Zivra200.ini");
  ZCLGetProfileInt("Flyby", "PostScan", postScan, &postScan, "Zivra200.ini");
  s.dwCompBlockSize = static_cast<DWORD>(compressSize);
  s.wPostScan = static_cast<WORD>(postScan);
  const uint64_t reserve = uint64_t{s.dwCompBlockSize} * s.wPostScan + kReserveSlack;
  return std::max(reserve, kMinimumReserve);
}

// Whether any task of the board hands its pages to the task of `type`.
bool runs_on_board(const ZVBoard& board, int type) {
  const DWORD handle = board.task[type].handle;
  if (!board.task[type].bOpen || handle == 0) return false;
  for (const ZVTaskRecord& task : board.task) {
    for (int slot = 0; slot < kTaskLinks; ++slot) {
      if (get32(task.image, kLinkHandles + 4 * slot) == handle) return true;
    }
  }
  return false;
}

}  // namespace

ZERR page_buffers(ZVSession& s, int n, bool duplex, DWORD pageBytes, DWORD* count) {
  const ZVBoard& board = s.board[n];
  if (pageBytes == 0) return ZERR_BAD_PARAM;
  BYTE report[44] = {};
  if (ZERR status = xlate(acb::AcbPcbCmd3(board.hdl, report))) return status;
  to_board(board, report, "11d");
  // The three free-memory figures, and the order in which they give the reserve.
  uint64_t figure[3] = {get32(report, 0), get32(report, 4), get32(report, 24)};
  const uint64_t reserve = flyby_reserve(s);
  uint64_t* from = nullptr;
  for (int i : {0, 2, 1}) {
    if (figure[i] >= reserve) {
      from = &figure[i];
      break;
    }
  }
  if (from == nullptr) return ZRQ_NO_ADAPTOR_MEMORY;
  *from -= reserve;
  const bool longScan = setting(s, ZVS_srGet_modes_function_20000) != 0;
  int64_t fit = 0;
  if (longScan) {
    fit = static_cast<int64_t>((figure[0] + figure[1] + figure[2]) / pageBytes);
  } else {
    for (uint64_t f : figure) fit += static_cast<int64_t>(f / pageBytes);
    if (fit == 0) return ZRQ_NO_ADAPTOR_MEMORY;
    fit -= 1;
  }
  if (runs_on_board(board, kRotate) || runs_on_board(board, kDeskew)) fit -= 1;
  if (fit < 0) return ZRQ_NO_ADAPTOR_MEMORY;
  if (fit == 0 && duplex && (function_capability(s) & 0x100000)) return ZRQ_NO_ADAPTOR_MEMORY;
  int64_t asked = s.uPreScan;
  if (duplex) asked = asked == 0 ? 1 : asked * 2;
  int64_t stored = std::min(asked, fit);
  if (stored > (duplex ? 1 : 0)) stored -= 1;
  *count = static_cast<DWORD>(stored);
  if (s.uScanBlockType == kPieces && !longScan) s.dwScanBlockSize = std::max<DWORD>(pageBytes / 6, 100000);
  return ZERR_OK;
}

}  // namespace zrq::tasks
