// Running loader scripts: the loader library is bound for one run and fed
// the script one line at a time, with progress, and a failing line stops
// the run unless it only takes a primitive off the board.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "binding/acb_binding.h"
#include "script_run.h"

namespace zrq::scripts {
namespace {

constexpr size_t kKeptLine = 79;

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
               DWORD failedSize, StatusXlate xlate) {
  ZERR result = ZERR_OK;
  const char* cursor = text.c_str();
  for (DWORD i = 0; *cursor != '\0'; ++i) {
    const std::string line = kept_line(cursor);
    if (progress != nullptr) {
      if (ZERR stop = progress(value, cursor, 100 * i / count)) return stop;
    }
    const char* before = cursor;
    DWORD done = 0;
    result = xlate(acb::AcbDynLoadAcbExecute(1, &cursor, &done), 0);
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
                LPCSTR logPath, StatusXlate xlate) {
  if (text == nullptr) return ZERR_BAD_POINTER;
  const std::string script(text, size == 0 ? 0 : strnlen(text, size - 1));
  const DWORD count = line_count(script);
  if (count == 0) return ZERR_BAD_PARAM;
  const LoadAcbOptions options{1, logPath, nullptr};
  const AcbStatus open = acb::AcbDynLoadAcbOpen(&options);
  if (ZERR status = xlate(open, 0)) {
    // The open's bind keeps its reference even when the loader refuses; a
    // run that never started holds nothing.
    if (acb::use_count() > 0 && (open >> 16) != 0xBABA) acb::AcbDynUnbind();
    return status;
  }
  const ZERR result = run_lines(progress, value, script, count, failed, failedSize, xlate);
  acb::AcbDynLoadAcbClose();
  return result;
}

}  // namespace zrq::scripts
