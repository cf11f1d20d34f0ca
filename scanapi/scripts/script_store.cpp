// Loader script files: load, save with a dated header, and the default
// script (the scanner database's own or a written one).

#include <windows.h>

#include <cstring>
#include <string>

#include "script_generate.h"
#include "script_paths.h"
#include "tilda310.h"
#include "zcl/files.h"
#include "zcl/system.h"
#include "binding/status_translate.h"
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

ZERR write_header(HFILE file) {
  ZCLDateTime now{};
  ZCLGetDateTime(&now);
  char stamp[64] = {};
  if (ZERR status = ZCLFmtDateTime(&now, stamp, sizeof stamp)) return status;
  return ZCLPutLine(file, (std::string("REM ***** Created : ") + stamp).c_str());
}

// The database's load script of the make and model, or empty.
ZERR database_script(const ScriptRecord& record, char (&name)[255]) {
  if (record.tilda == nullptr) return ZERR_BAD_POINTER;
  if (*record.tilda == 0) {
    if (ZERR status = TILInitTilda(record.tilda)) return status;
  }
  INT length = 0;
  return TIL_GetLoadScript(*record.tilda, record.makeToken, record.modelToken, name, sizeof name, &length);
}

}  // namespace

ZERR load_script(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read) {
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

// The text is read up to its terminator, never past size bytes; the caller's
// buffer is left as it was.
ZERR save_script(LPCSTR path, LPCSTR text, DWORD size) {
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

ZERR default_script(const ScriptRecord& record, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length) {
  char name[255] = {};
  if ((flags & ZV_SCRIPT_SCANNER) != 0) {
    if (ZERR status = database_script(record, name)) return status;
  }
  if (name[0] != '\0') {
    ZERR status = load_script(name, buffer, size, length);
    if (status != ZERR_OK) {
      log_line("ZVScriptLoad Failed!");
      log_line(name);
    }
    return status;
  }
  ZERR status = write_script(record, level, flags, buffer, size, length);
  if (status != ZERR_OK) log_line("ZVScriptGenerate Failed!");
  return status;
}

}  // namespace zrq::scripts
