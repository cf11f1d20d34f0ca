// Loader script files: load, save with a dated header, and the default
// script of a session (the database's own or a generated one).

#include <windows.h>

#include <cstring>
#include <string>

#include "script_paths.h"
#include "session/session.h"
#include "tilda310.h"
#include "zcl/exception.h"
#include "zcl/files.h"
#include "zcl/system.h"
#include "zrq/helpers.h"
#include "zrq/scripts.h"

namespace zrq::scripts {
namespace {

// The caller's path, or the loader script of the log directory.
ZERR path_or_default(LPCSTR path, char (&out)[MAX_PATH]) {
  if (path != nullptr && path[0] != '\0') {
    if (std::strlen(path) >= sizeof out) return ZERR_BUFFER_SMALL;
    std::strcpy(out, path);
    return ZERR_OK;
  }
  return script_path(kLoaderScript, nullptr, out, sizeof out);
}

ZERR load(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read) {
  if (buffer == nullptr || read == nullptr) return ZERR_BAD_POINTER;
  char file[MAX_PATH];
  if (ZERR status = path_or_default(path, file)) return status;
  HFILE handle = ZCLOpen(file, OF_READ);
  if (handle == HFILE_ERROR) return ZERR_READ;
  const UINT n = ZCLRead(handle, buffer, size);
  ZCLClose(handle);
  if (n == static_cast<UINT>(HFILE_ERROR)) return ZERR_READ;
  *read = n;
  return ZERR_OK;
}

ZERR write_header(HFILE file) {
  ZCLDateTime now{};
  ZCLGetDateTime(&now);
  char stamp[64] = {};
  if (ZERR status = ZCLFmtDateTime(&now, stamp, sizeof stamp)) return status;
  return ZCLPutLine(file, (std::string("REM ***** Created : ") + stamp).c_str());
}

// The text is read up to its terminator, never past size bytes; the caller's
// buffer is left as it was.
ZERR save(LPCSTR path, LPCSTR text, DWORD size) {
  if (text == nullptr) return ZERR_BAD_POINTER;
  char file[MAX_PATH];
  if (ZERR status = path_or_default(path, file)) return status;
  HFILE handle = ZCLCreate(file, 0);
  if (handle == HFILE_ERROR) return ZERR_WRITE;
  ZERR status = write_header(handle);
  if (status == ZERR_OK && size > 0) {
    const UINT length = static_cast<UINT>(strnlen(text, size - 1));
    if (ZCLWrite(handle, text, length) != length) status = ZERR_WRITE;
  }
  if (ZCLClose(handle) == HFILE_ERROR && status == ZERR_OK) status = ZERR_WRITE;
  return status;
}

// The database's load script of the session's make and model, or empty.
ZERR database_script(ZVSession& session, char (&name)[255]) {
  if (session.hTilda == 0) {
    if (ZERR status = TILInitTilda(&session.hTilda)) return status;
  }
  INT length = 0;
  return TIL_GetLoadScript(session.hTilda, session.szMakeToken, session.szModelToken, name, sizeof name, &length);
}

ZERR default_script(HANDLE token, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length) {
  ZVSession* session = ZVSessionResolve(token);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (session->bActiveSourceIsZPM) {
    if (length != nullptr) *length = 0;
    return ZERR_OK;
  }
  char name[255] = {};
  if ((flags & ZV_SCRIPT_SCANNER) != 0) {
    if (ZERR status = database_script(*session, name)) return status;
  }
  if (name[0] != '\0') {
    ZERR status = load(name, buffer, size, length);
    if (status != ZERR_OK) {
      ZRQLogMsg("ZVScriptLoad Failed!");
      ZRQLogMsg(name);
    }
    return status;
  }
  ZERR status = ZVScriptGenerate(token, level, flags, buffer, size, length);
  if (status != ZERR_OK) ZRQLogMsg("ZVScriptGenerate Failed!");
  return status;
}

}  // namespace
}  // namespace zrq::scripts

ZRQAPI ZERR WINAPI ZVScriptLoad(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::load(path, buffer, size, read); });
}

ZRQAPI ZERR WINAPI ZVScriptSave(LPCSTR path, LPCSTR text, DWORD size) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::save(path, text, size); });
}

ZRQAPI ZERR WINAPI ZVScriptDefault(HANDLE session, DWORD level, DWORD flags, LPSTR buffer, DWORD size,
                                   DWORD* length) {
  return zcl::guarded(__FILE__, __LINE__,
                      [&] { return zrq::scripts::default_script(session, level, flags, buffer, size, length); });
}
