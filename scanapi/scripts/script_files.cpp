// ZVScriptLoad, ZVScriptSave and ZVScriptDefault: the session's script files
// and its default script.

#include "script_generate.h"
#include "session/session.h"
#include "zcl/exception.h"
#include "zrq/helpers.h"
#include "zrq/scripts.h"

namespace zrq::scripts {
namespace {

// With a software source active, success comes with length 0 and the buffer is left untouched, so
// callers must go by the length and not by the text.
ZERR session_default(HANDLE token, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->bActiveSourceIsZPM) {
    if (length != nullptr) *length = 0;
    return ZERR_OK;
  }
  return default_script(session_record(*session), level, flags, buffer, size, length);
}

}  // namespace
}  // namespace zrq::scripts

// load_script adds no terminator to the bytes it reads, so *read is what tells where the text
// ends.
ZRQAPI ZERR WINAPI ZVScriptLoad(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::load_script(path, buffer, size, read); });
}

// The size counts a terminator: with 100, at most 99 bytes of text are saved, and with 0 only the
// dated header is written.
ZRQAPI ZERR WINAPI ZVScriptSave(LPCSTR path, LPCSTR text, DWORD size) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::save_script(path, text, size); });
}

ZRQAPI ZERR WINAPI ZVScriptDefault(HANDLE session, DWORD level, DWORD flags, LPSTR buffer, DWORD size,
                                   DWORD* length) {
  return zcl::guarded(__FILE__, __LINE__,
                      [&] { return zrq::scripts::session_default(session, level, flags, buffer, size, length); });
}
