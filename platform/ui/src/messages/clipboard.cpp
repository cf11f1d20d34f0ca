// The clipboard: an open flag, its owner and the one bitmap it holds.

#include <mutex>

#include "win/error.h"
#include "win/ui/clipboard.h"
#include "win/ui/gdi.h"

namespace {

// Keeps one process-wide clipboard that stores a single bitmap handle behind a mutex. A caller
// opens it, empties, sets or reads it, then closes it; those middle steps are refused while it is
// closed. The bitmap stays stored after the close and is deleted only when emptied or replaced.
// The fail flags, set through clipboard_fail, make a chosen step report failure.
struct Clipboard {
  std::mutex mutex;
  bool open = false;
  HWND owner = 0;
  HBITMAP bitmap = 0;
  bool fail_open = false;
  bool fail_empty = false;
  bool fail_set = false;
};

Clipboard& board() {
  static Clipboard c;
  return c;
}

}  // namespace

extern "C" {

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.open || c.fail_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.owner = owner;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard& c = board();
  HBITMAP old = 0;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open || c.fail_empty) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The handle is detached under the lock and deleted after it is released, so DeleteObject
    // never runs with the clipboard mutex held.
    old = c.bitmap;
    c.bitmap = 0;
  }
  if (old != 0) DeleteObject(old);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = board();
  HBITMAP old = 0;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open || c.fail_set || format != CF_BITMAP || GetObjectType(static_cast<HGDIOBJ>(data)) != OBJ_BITMAP) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    old = c.bitmap;
    c.bitmap = static_cast<HBITMAP>(data);
  }
  // Setting the handle that is already stored must not delete it, or the clipboard would keep a
  // dead bitmap.
  if (old != 0 && old != data) DeleteObject(old);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.open || format != CF_BITMAP) return 0;
  // The clipboard still holds this handle: a later EmptyClipboard or replacement deletes it.
  return c.bitmap;
}

BOOL CloseClipboard(void) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!c.open) return FALSE;
  c.open = false;
  c.owner = 0;
  return TRUE;
}

}  // extern "C"

namespace zwin::ui {

void clipboard_fail(ClipboardStep step, bool fail) {
  Clipboard& c = board();
  std::lock_guard<std::mutex> lock(c.mutex);
  (step == ClipboardStep::kOpen ? c.fail_open : step == ClipboardStep::kEmpty ? c.fail_empty : c.fail_set) = fail;
}

HBITMAP clipboard_bitmap() {
  Clipboard& c = board();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.bitmap;
}

}  // namespace zwin::ui
