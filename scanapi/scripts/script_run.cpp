// ZVBoardLoad and ZVScannerLoad: a session's source loaded, a software
// source's module or the board's script with the board closed around the run
// and reopened after it, and the scanner-only script.

#include <vector>

#include "script_generate.h"
#include "script_paths.h"
#include "script_run.h"
#include "session/session.h"
#include "session/session_modules.h"
#include "session/session_roads.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/helpers.h"
#include "zrq/scripts.h"

namespace zrq::scripts {
namespace {

constexpr DWORD kScannerScriptRoom = 4096;

// A source module that is already open is used and left open. Otherwise one is created for this
// single command and destroyed afterwards, whether or not the load worked.
ZERR load_software_source(ZVSession& session) {
  if (session.hSweng != 0) {
    return ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_LOAD_SOURCE, 0, 0, 0);
  }
  if (ZERR status = modules::create_source(session)) return status;
  const ZERR status = ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_LOAD_SOURCE, 0, 0, 0);
  modules::destroy_source(session);
  return status;
}

// The order matters: the script is saved, the session's board is closed, the loader runs, and the
// board is reopened.
ZERR board_load(HANDLE token, ZVLoadProgress progress, DWORD_PTR value, LPCSTR text, DWORD size, LPSTR failed,
                DWORD failedSize) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->bActiveSourceIsZPM) return load_software_source(*session);
  char path[MAX_PATH] = {};
  // A failed save is only logged, because the run below takes the caller's text and not the file.
  if (script_path(kLoaderScript, nullptr, path, sizeof path) != ZERR_OK || ZVScriptSave(path, text, size) != ZERR_OK) {
    ZRQLogMsg("ZVScriptSave Failed!");
  }
  roads::OpenParts open{};
  // If the close fails, nothing is run and no reopening is tried.
  if (ZERR status = roads::board_close_for_load(*session, &open)) return status;
  ZERR result = script_path(kLoaderLog, nullptr, path, sizeof path);
  if (result == ZERR_OK) result = run_script(progress, value, text, size, failed, failedSize, path, ZRQStatusXlate);
  // The reopening is done after a failed run too. The run's error is returned first, and a
  // reopening error shows only when the run succeeded.
  const ZERR reopened = roads::board_reopen_after_load(*session, open);
  return result != ZERR_OK ? result : reopened;
}

ZERR scanner_load(HANDLE token) {
  if (ZVSessionResolve(token) == nullptr) return ZERR_BAD_HANDLE;
  // The vector starts zeroed. The save and the run both get the full room as their size but stop
  // at the first NUL, so the unused tail is never treated as script.
  std::vector<char> script(kScannerScriptRoom);
  DWORD length = 0;
  // Level 1 changes nothing here, since the scanner-only flag skips the lines that depend on the
  // level. With a software source active the script comes back empty, and run_script answers
  // ZERR_BAD_PARAM.
  if (ZERR status = ZVScriptGenerate(token, 1, ZV_SCRIPT_SCANNER_ONLY, script.data(), kScannerScriptRoom, &length)) {
    return status;
  }
  char path[MAX_PATH] = {};
  if (ZERR status = script_path(kScannerScript, nullptr, path, sizeof path)) return status;
  if (ZVScriptSave(path, script.data(), kScannerScriptRoom) != ZERR_OK) ZRQLogMsg("ZVScriptSave Failed!");
  if (ZERR status = script_path(kScannerLog, nullptr, path, sizeof path)) return status;
  return run_script(nullptr, 0, script.data(), kScannerScriptRoom, nullptr, 0, path, ZRQStatusXlate);
}

}  // namespace
}  // namespace zrq::scripts

ZRQAPI ZERR WINAPI ZVBoardLoad(HANDLE session, ZVLoadProgress progress, DWORD_PTR value, LPCSTR text, DWORD size,
                               LPSTR failedLine, DWORD failedSize) {
  return zcl::guarded(__FILE__, __LINE__, [&] {
    return zrq::scripts::board_load(session, progress, value, text, size, failedLine, failedSize);
  });
}

ZRQAPI ZERR WINAPI ZVScannerLoad(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::scanner_load(session); });
}
