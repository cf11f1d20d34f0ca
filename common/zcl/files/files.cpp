// Files of the 16-bit calling pattern, searches, temporary files and renames.

#include <cstring>

#include "zcl/files.h"

#include "files/text_lines.h"

HFILE WINAPI ZCLOpenFile(LPCSTR name, OFSTRUCT* of, UINT style) { return OpenFile(name, of, style); }
HFILE WINAPI ZCLOpen(LPCSTR name, INT mode) { return _lopen(name, mode); }
HFILE WINAPI ZCLClose(HFILE file) { return _lclose(file); }
HFILE WINAPI ZCLCreate(LPCSTR name, INT attribute) { return _lcreat(name, attribute); }
UINT WINAPI ZCLRead(HFILE file, LPVOID buffer, UINT bytes) { return _lread(file, buffer, bytes); }
UINT WINAPI ZCLWrite(HFILE file, LPCVOID buffer, UINT bytes) { return _lwrite(file, static_cast<LPCSTR>(buffer), bytes); }
LONG WINAPI ZCLSeek(HFILE file, LONG offset, INT origin) { return _llseek(file, offset, origin); }

// OF_DELETE removes the file without leaving it open, so the result only tells success from
// HFILE_ERROR and must not be closed.
HFILE WINAPI ZCLDelete(LPCSTR name) {
  OFSTRUCT of{};
  return OpenFile(name, &of, OF_DELETE);
}

INT WINAPI ZCLDeletePathName(LPCSTR name) { return ZCLDelete(name) == HFILE_ERROR ? -1 : 0; }

INT WINAPI ZCLOpenPathName(LPCSTR, INT) { return -1; }

// OF_EXIST opens the file and closes it again, so TRUE means it could be opened, and no handle is
// left over.
BOOL WINAPI ZCLFileExists(LPCSTR name) {
  if (name == nullptr || *name == '\0') return FALSE;
  OFSTRUCT of{};
  return OpenFile(name, &of, OF_EXIST) != HFILE_ERROR ? TRUE : FALSE;
}

BOOL WINAPI ZCLDllFound(LPCSTR name) { return ZCLFileExists(name); }

// *find is written only on success; the caller then owes one ZCLFileFindClose.
ZERR WINAPI ZCLFileFindFirst(LPCSTR pattern, HANDLE* find, WIN32_FIND_DATAA* data) {
  if (find == nullptr || data == nullptr) return ZERR_BAD_POINTER;
  HANDLE h = FindFirstFileA(pattern, data);
  if (h == INVALID_HANDLE_VALUE) return ZERR_FILE_NOT_FOUND;
  *find = h;
  return ZERR_OK;
}

// The end of the search and a real failure both come back as ZERR_FILE_NOT_FOUND.
ZERR WINAPI ZCLFileFindNext(HANDLE find, WIN32_FIND_DATAA* data) {
  return FindNextFileA(find, data) ? ZERR_OK : ZERR_FILE_NOT_FOUND;
}

ZERR WINAPI ZCLFileFindClose(HANDLE find) {
  FindClose(find);
  return ZERR_OK;
}

// path needs room for MAX_PATH characters. On success the empty file already exists, and deleting
// it is up to the caller.
ZERR WINAPI ZCLCreateTmpFile(LPSTR path) {
  constexpr ZERR kNoTempFile = -30457;  // "Unable to create temporary file"
  if (path == nullptr) return kNoTempFile;
  char folder[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  // A result as large as the buffer is the size that would have been needed, and folder then holds
  // no usable path.
  if (n == 0 || n >= sizeof folder) return kNoTempFile;
  // GetTempFileName creates the file exclusively, for the owner only.
  if (GetTempFileNameA(folder, "ZVR", 0, path) == 0) return kNoTempFile;
  return ZERR_OK;
}

namespace {

// _lread returns its error value as an unsigned count, so the comparison needs the same type.
constexpr UINT kReadError = static_cast<UINT>(HFILE_ERROR);

// The source is opened first because _lcreat truncates an existing target; a missing source thus
// leaves the target untouched.
ZERR copy_then_delete(LPCSTR oldName, LPCSTR newName) {
  HFILE in = _lopen(oldName, OF_READ);
  if (in == HFILE_ERROR) return ZERR_NOT_FOUND;
  HFILE out = _lcreat(newName, 0);
  if (out == HFILE_ERROR) {
    _lclose(in);
    return ZERR_WRITE;
  }
  char block[1024];
  ZERR status = ZERR_OK;
  for (;;) {
    UINT got = _lread(in, block, sizeof block);
    if (got == kReadError) {
      status = ZERR_READ;
      break;
    }
    if (got == 0) break;
    // A short write, as on a full disk, counts as a failure too.
    if (_lwrite(out, block, got) != got) {
      status = ZERR_WRITE;
      break;
    }
  }
  // Both files are closed before either is deleted, since an open handle can make DeleteFileA
  // fail.
  _lclose(in);
  _lclose(out);
  if (status != ZERR_OK) {
    DeleteFileA(newName);  // never leave a half-written copy behind
    return status;
  }
  // If the old file cannot be removed, the finished copy stays and both names exist.
  return DeleteFileA(oldName) ? ZERR_OK : ZERR_EXISTS;
}

}  // namespace

ZERR WINAPI ZCLRenameFile(LPCSTR oldName, LPCSTR newName) {
  if (oldName == nullptr || newName == nullptr) return ZERR_BAD_POINTER;
  if (MoveFileExA(oldName, newName, MOVEFILE_REPLACE_EXISTING)) return ZERR_OK;
  if (GetLastError() != ERROR_NOT_SAME_DEVICE) {
    // Only a move across file systems falls back to copying; report the rest
    // the way the copy would have.
    if (GetFileAttributesA(oldName) == INVALID_FILE_ATTRIBUTES) return ZERR_NOT_FOUND;
  }
  return copy_then_delete(oldName, newName);
}

// The separator stays with the folder: "C:\DIR\A.TXT" splits at 7 into "C:\DIR\" and "A.TXT".
// Without a separator the folder is empty. Either output may be null, and each given one needs
// room for its part and the terminator.
ZERR WINAPI ZCLSeparateFile(LPSTR directory, LPSTR fileName, LPCSTR path) {
  if (path == nullptr) path = "";
  size_t len = std::strlen(path);
  size_t split = 0;  // characters of the folder part
  for (size_t i = len; i > 0; --i) {
    char c = path[i - 1];
    if (c == ':' || c == '\\' || c == '/') {
      split = i;
      break;
    }
  }
  if (directory != nullptr) {
    std::memcpy(directory, path, split);
    directory[split] = '\0';
  }
  // The extra 1 carries the terminator along; memmove allows fileName to overlap path.
  if (fileName != nullptr) std::memmove(fileName, path + split, len - split + 1);
  return ZERR_OK;
}

// The reader lives for one call only, so the file position is all that links one call to the next.
// That is why the file must be seekable whenever bytes were read ahead. A failed seek replaces the
// status of the line itself.
ZERR WINAPI ZCLGetLine(HFILE file, LPSTR buffer, INT size) {
  if (buffer == nullptr || size <= 0) return ZERR_BAD_PARAM;
  zcl::TextLines lines(file);
  const ZERR status = lines.next(buffer, size);
  // What was read past the line is given back to the file.
  if (lines.unread() > 0 && _llseek(file, -static_cast<LONG>(lines.unread()), FILE_CURRENT) == HFILE_ERROR) {
    return ZERR_READ;
  }
  return status;
}

// Text and line end are separate writes, so a failure of the second leaves the text in the file
// without its CR LF.
ZERR WINAPI ZCLPutLine(HFILE file, LPCSTR text) {
  if (text == nullptr) return ZERR_BAD_POINTER;
  UINT len = static_cast<UINT>(std::strlen(text));
  if (_lwrite(file, text, len) != len) return ZERR_WRITE;
  if (_lwrite(file, "\r\n", 2) != 2) return ZERR_WRITE;
  return ZERR_OK;
}
