// Running loader scripts: the loader library is bound for one run and fed
// the script one line at a time, with progress, and a failing line stops
// the run unless it only takes a primitive off the board. ZVBoardLoad loads
// a session's source: a software source's module, or the board's script
// with the board closed around the run and reopened after it.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "binding/acb_binding.h"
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

constexpr size_t kKeptLine = 79;
constexpr DWORD kScannerScriptRoom = 4096;

bool line_end(char c) { return c == '\r' || c == '\n'; }

// Line ends, a pair of line-end characters counting once, and one more for
// a text that is not empty.
DWORD line_count(const std::string& text) {
  DWORD count = text.empty() ? 0 : 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!line_end(text[i])) continue;
    ++count;
    if (i + 1 < text.size() && line_end(text[i + 1])) ++i;
  }
  return count;
}

std::string kept_line(const char* cursor) {
  const size_t length = std::min(std::strcspn(cursor, "\r\n"), kKeptLine);
  return std::string(cursor, length);
}

bool takes_a_primitive_off(const std::string& line) { return strncasecmp(line.c_str(), "UNLOADPRIM", 10) == 0; }

void report_line(const std::string& line, LPSTR failed, DWORD failedSize) {
  if (failed == nullptr || failedSize == 0) return;
  const size_t n = std::min<size_t>(line.size(), failedSize - 1);
  std::memcpy(failed, line.data(), n);
  failed[n] = '\0';
}

ZERR run_lines(ZVLoadProgress progress, DWORD_PTR value, const std::string& text, DWORD count, LPSTR failed,
               DWORD failedSize) {
  ZERR result = ZERR_OK;
  const char* cursor = text.c_str();
  for (DWORD i = 0; *cursor != '\0'; ++i) {
    const std::string line = kept_line(cursor);
    if (progress != nullptr) {
      if (ZERR stop = progress(value, cursor, 100 * i / count)) return stop;
    }
    const char* before = cursor;
    DWORD done = 0;
    result = ZRQStatusXlate(acb::AcbDynLoadAcbExecute(1, &cursor, &done), 0);
    if (result != ZERR_OK && !takes_a_primitive_off(line)) {
      report_line(line, failed, failedSize);
      return result;
    }
    // A loader that does not move on would run the same line for ever.
    if (cursor == before || cursor == nullptr) break;
  }
  return result;
}

}  // namespace

// The caller's text is copied, cut at size - 1 bytes, so nothing is written
// into it.
ZERR run_script(ZVLoadProgress progress, DWORD_PTR value, LPCSTR text, DWORD size, LPSTR failed, DWORD failedSize,
                LPCSTR logPath) {
  if (text == nullptr) return ZERR_BAD_POINTER;
  const std::string script(text, size == 0 ? 0 : strnlen(text, size - 1));
  const DWORD count = line_count(script);
  if (count == 0) return ZERR_BAD_PARAM;
  const LoadAcbOptions options{1, logPath, nullptr};
  const AcbStatus open = acb::AcbDynLoadAcbOpen(&options);
  if (ZERR status = ZRQStatusXlate(open, 0)) {
    // The open's bind keeps its reference even when the loader refuses; a
    // run that never started holds nothing.
    if (acb::use_count() > 0 && (open >> 16) != 0xBABA) acb::AcbDynUnbind();
    return status;
  }
  const ZERR result = run_lines(progress, value, script, count, failed, failedSize);
  acb::AcbDynLoadAcbClose();
  return result;
}

namespace {

ZERR load_software_source(ZVSession& session) {
  if (session.hSweng != 0) {
    return ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_LOAD_SOURCE, 0, 0, 0);
  }
  if (ZERR status = modules::create_source(session)) return status;
  const ZERR status = ZPM_CallProcessProc(session.hSweng, ZPM_MSG_COMMAND, ZPM_CMD_LOAD_SOURCE, 0, 0, 0);
  modules::destroy_source(session);
  return status;
}

ZERR board_load(HANDLE token, ZVLoadProgress progress, DWORD_PTR value, LPCSTR text, DWORD size, LPSTR failed,
                DWORD failedSize) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->bActiveSourceIsZPM) return load_software_source(*session);
  char path[MAX_PATH] = {};
  if (script_path(kLoaderScript, nullptr, path, sizeof path) != ZERR_OK || ZVScriptSave(path, text, size) != ZERR_OK) {
    ZRQLogMsg("ZVScriptSave Failed!");
  }
  roads::OpenParts open{};
  if (ZERR status = roads::board_close_for_load(*session, &open)) return status;
  ZERR result = script_path(kLoaderLog, nullptr, path, sizeof path);
  if (result == ZERR_OK) result = run_script(progress, value, text, size, failed, failedSize, path);
  const ZERR reopened = roads::board_reopen_after_load(*session, open);
  return result != ZERR_OK ? result : reopened;
}

ZERR scanner_load(HANDLE token) {
  if (ZVSessionResolve(token) == nullptr) return ZERR_BAD_HANDLE;
  std::vector<char> script(kScannerScriptRoom);
  DWORD length = 0;
  if (ZERR status = ZVScriptGenerate(token, 1, ZV_SCRIPT_SCANNER_ONLY, script.data(), kScannerScriptRoom, &length)) {
    return status;
  }
  char path[MAX_PATH] = {};
  if (ZERR status = script_path(kScannerScript, nullptr, path, sizeof path)) return status;
  if (ZVScriptSave(path, script.data(), kScannerScriptRoom) != ZERR_OK) ZRQLogMsg("ZVScriptSave Failed!");
  if (ZERR status = script_path(kScannerLog, nullptr, path, sizeof path)) return status;
  return run_script(nullptr, 0, script.data(), kScannerScriptRoom, nullptr, 0, path);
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
