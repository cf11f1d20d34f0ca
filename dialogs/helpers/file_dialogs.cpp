// The open and save common dialogs and the status of their failures.

#include <cstring>

#include "internal.h"

using namespace zd;

namespace {

// CommDlgExtendedError codes and the statuses they stand for; any code not
// listed is -1 "General failure".
struct CommDlgRow {
  DWORD error;
  ZERR status;
};
// Searched from the top by ZDCommDlgStatus; each code has one row, so the order does not matter.
// Code 0 has a row because a cancelled dialog also returns FALSE but sets no error.
constexpr CommDlgRow kCommDlgStatus[] = {
    {0, kCancelled},
    {CDERR_STRUCTSIZE, ZERR_PARAM_SIZE},
    {FNERR_BUFFERTOOSMALL, ZERR_PARAM_SIZE},
    {FRERR_BUFFERLENGTHZERO, ZERR_PARAM_SIZE},
    {CDERR_INITIALIZATION, kCannotMake},
    {CDERR_LOADSTRFAILURE, kCannotMake},
    {CDERR_FINDRESFAILURE, kCannotMake},
    {CDERR_LOADRESFAILURE, kCannotMake},
    {CDERR_LOCKRESFAILURE, kCannotMake},
    {CDERR_MEMALLOCFAILURE, -10},  // "System memory management error"
    {CDERR_MEMLOCKFAILURE, -10},
    {PDERR_SETUPFAILURE, -129},  // "Printer error"
    {PDERR_PARSEFAILURE, -129},
    {PDERR_RETDEFFAILURE, -129},
    {PDERR_LOADDRVFAILURE, -129},
    {PDERR_GETDEVMODEFAIL, -129},
    {PDERR_INITFAILURE, -129},
    {PDERR_DNDMMISMATCH, -129},
    {PDERR_CREATEICFAILURE, -129},
    {PDERR_DEFAULTDIFFERENT, -129},
    {PDERR_NODEVICES, -32441},  // "No engine available"
    {PDERR_NODEFAULTPRN, -32441},
    {PDERR_PRINTERNOTFOUND, -32441},
    {FNERR_INVALIDFILENAME, ZERR_BAD_FILE_SPEC},
};
// Stops the build when a row is added or lost without the count being changed.
static_assert(std::size(kCommDlgStatus) == 24);

// Shows one dialog and turns its answer into a status. The file buffer is both input and output:
// its text on entry is the name first shown, so it has to hold a terminated string, and the chosen
// path replaces it.
ZERR run(bool save, HWND owner, LPSTR file, DWORD fileSize, LPSTR title, DWORD titleSize, LPCSTR initialDir,
         LPCSTR filter, LPCSTR defaultExt, DWORD flags) {
  OPENFILENAMEA ofn{};
  // The older layout, without the fields of later systems.
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nMaxCustFilter = filter != nullptr ? static_cast<DWORD>(std::strlen(filter)) : 0;
  // Filter indexes count from 1, so this preselects the first pair in filter.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = fileSize;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = titleSize;
  ofn.lpstrInitialDir = initialDir;
  ofn.Flags = flags;
  ofn.lpstrDefExt = defaultExt;
  const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  // The error is read straight after the dialog, because CommDlgExtendedError tells only of the
  // latest common dialog call.
  return chosen ? ZERR_OK : ZDCommDlgStatus();
}

}  // namespace

ZERR ZDCommDlgStatus(void) {
  const DWORD error = CommDlgExtendedError();
  // FNERR_BUFFERTOOSMALL, for example, comes out as ZERR_PARAM_SIZE.
  for (const CommDlgRow& row : kCommDlgStatus) {
    if (row.error == error) return row.status;
  }
  return ZERR_GENERAL;
}

ZERR ZDOpenFileDialog(HWND owner, LPSTR file, DWORD fileSize, LPSTR title, DWORD titleSize, LPCSTR initialDir,
                      LPCSTR filter, LPCSTR defaultExt, DWORD flags) {
  // Of the pointers only the two output buffers are required; initialDir, filter and defaultExt
  // may be null.
  if (file == nullptr || title == nullptr) return ZERR_BAD_POINTER;
  return run(false, owner, file, fileSize, title, titleSize, initialDir, filter, defaultExt, flags);
}

ZERR ZDSaveFileDialog(HWND owner, LPSTR file, DWORD fileSize, LPSTR title, DWORD titleSize, LPCSTR initialDir,
                      LPCSTR filter, LPCSTR defaultExt, DWORD flags) {
  // Saving also insists on a directory and a filter, while defaultExt may still be null.
  if (file == nullptr || title == nullptr || initialDir == nullptr || filter == nullptr) return ZERR_BAD_POINTER;
  return run(true, owner, file, fileSize, title, titleSize, initialDir, filter, defaultExt, flags);
}
