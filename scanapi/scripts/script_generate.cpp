// ZVScriptGenerate: the board command script for the session's boards.

#include "script_generate.h"
#include "session/session.h"
#include "zcl/exception.h"
#include "zrq/helpers.h"
#include "zrq/scripts.h"

namespace zrq::scripts {

// The record borrows the session's strings and must not outlive it. Since tilda points at the
// session's own handle, a scanner database opened by the writer stays in the session and is reused
// by later calls.
ScriptRecord session_record(ZVSession& session) {
  ScriptRecord record;
  record.engines[0] = session.board[0].szName;
  record.engines[1] = session.board[1].szName;
  record.makeToken = session.szMakeToken;
  record.modelToken = session.szModelToken;
  record.directory = session.szDir;
  record.tilda = &session.hTilda;
  record.xlate = ZRQStatusXlate;
  return record;
}

namespace {

ZERR generate(HANDLE token, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  // The level is checked before the pointers, so level 2 with a null buffer gives -109.
  if (level > 1) return -109;
  if (buffer == nullptr || length == nullptr) return ZERR_BAD_POINTER;
  *length = 0;
  if (size > 0) buffer[0] = '\0';
  // A software source needs no board script: the result is success, length 0 and an empty text.
  if (session->bActiveSourceIsZPM) return ZERR_OK;
  return write_script(session_record(*session), level, flags, buffer, size, length);
}

}  // namespace
}  // namespace zrq::scripts

ZRQAPI ZERR WINAPI ZVScriptGenerate(HANDLE session, DWORD level, DWORD flags, LPSTR buffer, DWORD size,
                                    DWORD* length) {
  return zcl::guarded(__FILE__, __LINE__,
                      [&] { return zrq::scripts::generate(session, level, flags, buffer, size, length); });
}
