// The section list of an INI file, read as text.

#include <cstring>

#include "files/text_lines.h"
#include "win/profile.h"
#include "zcl/files.h"
#include "zcl/profile.h"

namespace {
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
}  // namespace

ZERR WINAPI ZCLGetProfileSections(LPCSTR file, LPSTR buffer, DWORD size, DWORD* count, DWORD* length) {
  OFSTRUCT of{};
  HFILE handle = OpenFile(file, &of, OF_READ);
  if (handle == HFILE_ERROR) return ZERR_READ;

  DWORD names = 0;
  DWORD total = 2;
  DWORD used = 0;  // bytes of the buffer holding names
  ZERR status = ZERR_OK;
  char line[512];
  // A file larger than the profile calls read is none they could list: it
  // is read no further than that bound.
  zcl::TextLines lines(handle, zwin::kMostProfileBytes);
  for (bool first = true;; first = false) {
    ZERR read = lines.next(line, sizeof line);
    if (read == ZERR_END_OF_FILE) break;
    if (read != ZERR_OK) {
      status = read;
      break;
    }
    const char* p = line;
    // A byte-order mark an editor put before the first line is no part of it.
    if (first && std::strncmp(p, kUtf8Mark, sizeof kUtf8Mark - 1) == 0) {
      p += sizeof kUtf8Mark - 1;
      if (*p == '\0') continue;  // the mark alone on its line, as a blank line is passed over
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    if (*p != '[') continue;
    const char* name = p + 1;
    const char* close = name;
    while (*close != '\0' && *close != ']') ++close;
    if (*close != ']') break;
    const DWORD len = static_cast<DWORD>(close - name);
    ++names;
    total += len + 1;
    // Keep room for this name's NUL and the two closing NULs.
    if (buffer != nullptr && used + 3 <= size) {
      DWORD room = size - used - 3;
      DWORD copy = len < room ? len : room;
      std::memcpy(buffer + used, name, copy);
      used += copy;
      buffer[used++] = '\0';
    }
  }
  _lclose(handle);
  if (buffer != nullptr && size > 0) {
    for (DWORD i = 0; i < 2 && used + i < size; ++i) buffer[used + i] = '\0';
  }
  if (count != nullptr) *count = names;
  if (length != nullptr) *length = total;
  return status;
}
