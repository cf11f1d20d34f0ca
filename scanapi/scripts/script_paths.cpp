/*
 * Builds the full paths of loader scripts and logs in fixed-size buffers. script_path joins a
 * folder and a name, and asks log_directory for the folder when the caller gives none. Text that
 * does not fit is refused, not cut.
 */
#include "script_paths.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "zcl/profile.h"

namespace zrq::scripts {
namespace {

constexpr DWORD kDirectoryRoom = 256;

}  // namespace

ZERR log_directory(LPSTR out, DWORD size) {
  char folder[kDirectoryRoom] = {};
  ZERR status = ZCLGetProfileString("Defaults", "LogDirectory", "", folder, sizeof folder, "Zivra200.ini");
  if (status == ZERR_OK && folder[0] == '\0') {
    status = ZCLGetProfileString("Defaults", "Directory", "", folder, sizeof folder, "Zivra200.ini");
  }
  if (status != ZERR_OK) return status;
  // Without either key the files go to the Windows folder of the machine,
  // never into whatever folder the program happens to stand in.
  if (folder[0] == '\0') {
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    // When the buffer is too small, the call returns the size it needs, so a length at or above
    // the room means no usable folder.
    if (length == 0 || length >= sizeof folder) return ZERR_BUFFER_SMALL;
  }
  std::string text = folder;
  if (!text.empty() && text.back() != '\\' && text.back() != ':') text += '\\';
  if (text.size() >= size) return ZERR_BUFFER_SMALL;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return ZERR_OK;
}

ZERR script_path(LPCSTR name, LPCSTR directory, LPSTR out, DWORD size) {
  if (out == nullptr || size == 0) return ZERR_BUFFER_SMALL;
  // One byte more than log_directory's own buffer: 255 characters, an added backslash and the
  // terminator make 257.
  char folder[kDirectoryRoom + 1] = {};
  if (directory != nullptr) {
    if (std::strlen(directory) >= sizeof folder) return ZERR_BUFFER_SMALL;
    // A caller's directory gets no separator: "C:\X" and "A.SCR" would give "C:\XA.SCR".
    std::strcpy(folder, directory);
  } else if (ZERR status = log_directory(folder, sizeof folder)) {
    return status;
  }
  const size_t length = std::strlen(folder) + std::strlen(name);
  if (length >= size) return ZERR_BUFFER_SMALL;
  std::strcpy(out, folder);
  std::strcat(out, name);
  return ZERR_OK;
}

}  // namespace zrq::scripts
