#pragma once
// Files dropped on a window (the shell's drag and drop): a window that
// accepts them (DragAcceptFiles, WS_EX_ACCEPTFILES) receives WM_DROPFILES
// with a drop handle in wparam, reads the files' names with DragQueryFileA
// and the point with DragQueryPoint, and releases the handle with
// DragFinish. The handle is a
// global memory block (a DROPFILES record followed by the names, each ended
// by a NUL, the list by a second NUL), as the system's own drops are.
// zwin::automation::drop_files (win/ui/automation.h) drops files as a user
// does.

#include "win/ui/types.h"

#define WM_DROPFILES 0x0233

typedef HANDLE HDROP;

typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the first name from the record's start
  POINT pt;      // the drop point in the window's client coordinates
  BOOL fNC;      // dropped on the non-client area
  BOOL fWide;    // names in UTF-16 (never here)
} DROPFILES, *LPDROPFILES;

extern "C" {

// Sets or clears WS_EX_ACCEPTFILES on the window (nothing for a bad one).
WINUSERAPI void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the index-th name copied
// into `name` (at most size - 1 characters and a NUL) with the number of
// characters copied; a null `name` gives the name's length. 0 for a bad
// handle or an index past the end.
WINUSERAPI UINT DragQueryFileA(HDROP drop, UINT index, LPSTR name, UINT size);
// The drop point; TRUE when it was in the client area.
WINUSERAPI BOOL DragQueryPoint(HDROP drop, LPPOINT point);
// Frees the drop handle.
WINUSERAPI void DragFinish(HDROP drop);

}  // extern "C"

namespace zwin::ui {
// A drop handle holding the names, for the automation and for tests.
WINUSERAPI HDROP make_drop(const char* const* names, size_t count, POINT point);
}  // namespace zwin::ui
