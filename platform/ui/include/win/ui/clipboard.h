#pragma once
// The clipboard of the process: one owner window at a time opens it, empties
// it (which makes the opener its owner and deletes what it held) and puts a
// bitmap on it (CF_BITMAP), which the clipboard owns from then on and deletes
// when it is emptied again. Only CF_BITMAP is kept.
//
// For tests, each of the three steps can be made to fail
// (zwin::ui::clipboard_fail), and what the clipboard holds can be read
// without opening it (zwin::ui::clipboard_bitmap).

#include "win/ui/types.h"

#define CF_BITMAP 2

extern "C" {

// FALSE when the clipboard is open already (ERROR_ACCESS_DENIED).
WINUSERAPI BOOL OpenClipboard(HWND owner);
// FALSE when the clipboard is not open by this caller.
WINUSERAPI BOOL EmptyClipboard(void);
// The data, or 0: the clipboard not open, a format other than CF_BITMAP or
// something that is no bitmap (ERROR_INVALID_PARAMETER). On success the
// clipboard owns the bitmap.
WINUSERAPI HANDLE SetClipboardData(UINT format, HANDLE data);
// The bitmap held (still the clipboard's), or 0; the clipboard must be open.
WINUSERAPI HANDLE GetClipboardData(UINT format);
// FALSE when it was not open.
WINUSERAPI BOOL CloseClipboard(void);

}  // extern "C"

namespace zwin::ui {

enum class ClipboardStep { kOpen, kEmpty, kSet };
// Makes a step fail (or work again) for tests.
WINUSERAPI void clipboard_fail(ClipboardStep step, bool fail);
// The bitmap the clipboard holds, 0 for none.
WINUSERAPI HBITMAP clipboard_bitmap();

}  // namespace zwin::ui
