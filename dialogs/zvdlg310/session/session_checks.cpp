// Checks and preparations of the session that several dialogs make before
// they touch the board.

#include <cstring>

#include "frame/frame.h"
#include "session/session_reads.h"
#include "zcl/files.h"
#include "zpm310.h"
#include "zrq/disk_jobs.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

// Checks a session's state and brings its board up for a dialog. A closed board is opened in a
// fixed order: board, source, tasks, then the module handle is read, with one retry of the board
// after a reset with the default script. The caller closes the board again only when told that it
// was opened here. The other helpers judge an engine type, look for the configuration file and run
// a module's own dialog.
constexpr DWORD kScannerSource = 0x100;
constexpr DWORD kDiskSource = 0x400;
constexpr ZERR kNoConfigFile = -61;
constexpr DWORD kScriptRoom = 4000;
constexpr DWORD kScriptKindScanner = 5;
constexpr DWORD kScriptKindOther = 4;

// The disk bit is tested first, so a type of 0x500, with both bits set, opens the disk; a type
// with neither bit ends in ZERR_GENERAL.
ZERR open_source(HANDLE session) {
  DWORD type = 0;
  if (ZERR status = read_number(session, ZVS_dwfActiveSourceType, &type)) return status;
  ZERR status = ZERR_OK;
  if (type & kDiskSource) {
    status = ZVDiskOpen(session);
  } else if (type & kScannerSource) {
    status = ZVScannerOpen(session);
  } else {
    char name[80] = "";
    ZVGetSetting(session, ZVS_szActiveSource, name, sizeof name);
    return ZERR_GENERAL;
  }
  return status;
}

}  // namespace

ZERR ZDMustBeReserved(HANDLE session) {
  DWORD open = 0, reserved = 0;
  if (ZERR status = read_number(session, ZVS_bBoardOpen, &open)) return status;
  if (ZERR status = read_number(session, ZVS_bReserved, &reserved)) return status;
  return reserved == 0 ? kNotReserved : ZERR_OK;
}

// The reader answers from the records of the started boards, so the file
// the installer edits (ACBCFG, else "ACB.CFG" found by the search for a
// bare name) is looked for as well.
BOOL ZDAcbCfgPresent() {
  AcbCfgRecord record;
  if (ZRQ_ParseAcbCFGRecord(0, &record) == kNoConfigFile) return FALSE;
  char name[MAX_PATH] = "";
  const DWORD length = ZCLGetEnvVar("ACBCFG", name, sizeof name);
  // A length of 0 means no value, and one that reaches the buffer's size means the value did not
  // fit; both fall back to the bare name.
  if (length == 0 || length >= sizeof name) std::strcpy(name, "ACB.CFG");
  OFSTRUCT found{};
  return ZCLOpenFile(name, &found, OF_EXIST) != HFILE_ERROR;
}

ZERR ZDEngineTypeFilter(DWORD filter, DWORD engineType, BOOL* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  // Filters 0 and 3 pass every engine type. Filter 1 passes 272 and 273, filter 2 the others, so
  // 273 under filter 2 gives FALSE.
  const bool board = engineType == 272 || engineType == 273;
  *out = filter == 0 || filter == 3 || ((filter & 1) && board) || ((filter & 2) && !board);
  return ZERR_OK;
}

ZERR ZDOpenSourceForDialog(HWND dialog, HANDLE session, DWORD* hBRX, BOOL* opened) {
  if (hBRX == nullptr || opened == nullptr) return ZERR_BAD_POINTER;
  *opened = FALSE;
  DWORD open = 0;
  if (ZERR status = read_number(session, ZVS_bBoardOpen, &open)) return status;
  if (open != 0) return read_number(session, ZVS_hBRX, hBRX);
  // The status of the reset is not looked at; the second attempt to open the board decides.
  if (ZVBoardOpen(session) != ZERR_OK) {
    ZDResetWithDefaultScript(session, dialog, 0);  // closes itself once loaded
    if (ZERR status = ZVBoardOpen(session)) return status;
  }
  if (ZERR status = open_source(session)) return status;
  if (ZERR status = ZVTasksOpen(session)) return status;
  if (ZERR status = read_number(session, ZVS_hBRX, hBRX)) return status;
  if (*hBRX != 0) {
    *opened = TRUE;
    return ZERR_OK;
  }
  // Without a module handle the board is closed here, so a caller can get ZERR_OK with a zero
  // handle and must test both.
  return ZVBoardClose(session);
}

ZERR ZDResetWithDefaultScript(HANDLE session, HWND parent, LONG delay) {
  DWORD type = 0;
  if (ZERR status = read_number(session, ZVS_dwfActiveSourceType, &type)) return status;
  const DWORD kind = (type & kScannerSource) ? kScriptKindScanner : kScriptKindOther;
  char script[kScriptRoom] = "";
  DWORD length = 0;
  if (ZERR status = ZVScriptDefault(session, 1, kind, script, sizeof script, &length)) return status;
  // The last byte is kept for the terminator: a length of 3999 passes, 4000 does not.
  if (length > kScriptRoom - 1) return kScriptTooLong;
  ZDResetRequest reset{ZD_RESET_LEADING, script, length, delay};
  return ZDPresentDialog(parent, session, ZD_DLG_RESET, reinterpret_cast<LPARAM>(&reset), nullptr, nullptr, nullptr,
                         1);
}

ZERR ZDShowModuleDialog(HANDLE module, HWND parent) {
  DWORD most = 0;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, -4,
                                        reinterpret_cast<DWORD_PTR>(&most), sizeof most)) {
    return status;
  }
  // The upper limit of the active dialog setting tells whether the module has a dialog at all; 0
  // means none.
  if (most == 0) return kUnsupported;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 1, sizeof(DWORD))) {
    return status;
  }
  return ZPM_CallProcessProc(module, ZPM_MSG_DIALOG, 0, 0, static_cast<DWORD_PTR>(parent), 0);
}

}  // namespace zvdlg
