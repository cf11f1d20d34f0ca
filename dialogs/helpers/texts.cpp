// Window and control texts.

#include <cstring>

#include "internal.h"

using namespace zd;

namespace {
// The longest caption ZDSetCaption makes.
constexpr size_t kCaptionMost = 255;
}  // namespace

ZERR ZDSetWindowText(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return ZERR_BAD_PARAM;
  if (!readable_text(text)) return ZERR_BAD_POINTER;
  // An empty text leaves the window's title as it is and still counts as success.
  if (*text != '\0') SetWindowTextA(window, text);
  return ZERR_OK;
}

// Reports ZERR_OK whatever the system call answers. A longer title is cut to fit, with the closing
// zero counted in size.
ZERR ZDGetWindowText(HWND window, LPSTR buffer, INT size) {
  GetWindowTextA(window, buffer, size);
  return ZERR_OK;
}

// An empty text does clear the control here, unlike in ZDSetWindowText. The three setters below
// all end in this one, so a change here reaches them too.
ZERR ZDSetItemText2(HWND dialog, INT id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  if (item == 0 || !readable_text(text)) return ZERR_BAD_PARAM;
  send(item, WM_SETTEXT, 0, lp(text));
  return ZERR_OK;
}

ZERR ZDSetItemText(HWND dialog, INT id, LPCSTR text) { return ZDSetItemText2(dialog, id, text); }
ZERR ZDSetItemText3(HWND dialog, INT id, LPCSTR text) { return ZDSetItemText2(dialog, id, text); }
ZERR ZDSetEditText(HWND dialog, INT id, LPCSTR text) { return ZDSetItemText(dialog, id, text); }

ZERR ZDGetItemText(HWND dialog, INT id, LPSTR buffer, INT size) {
  HWND item = GetDlgItem(dialog, id);
  // The whole stated size must be writable, not just the part the text will fill. The control then
  // copies at most size - 1 characters and a closing zero.
  if (item == 0 || size <= 0 || !ZCLIsValidDataPtr(buffer, static_cast<DWORD>(size), ZCL_PTR_WRITE)) {
    return ZERR_BAD_PARAM;
  }
  send(item, WM_GETTEXT, static_cast<WPARAM>(size), lp(buffer));
  return ZERR_OK;
}

// Adds its own answers for a null buffer and a missing control before ZDGetItemText would turn
// both into ZERR_BAD_PARAM.
ZERR ZDGetEditText(HWND dialog, INT id, LPSTR buffer, INT size) {
  if (buffer == nullptr) return ZERR_BAD_POINTER;
  if (GetDlgItem(dialog, id) == 0) return boxed(kCorrupt);
  return ZDGetItemText(dialog, id, buffer, size);
}

ZERR ZDSetCaption(HWND window, LPCSTR first, LPCSTR second) {
  if (!readable_text(first) || !readable_text(second)) return ZERR_BAD_POINTER;
  std::string caption = first;
  caption += ' ';
  caption += second;
  // The limit leaves out the closing zero: 100 and 154 characters with the space make 255 and
  // pass, one more is refused. A caption that is too long isn't cut, and the window keeps its old
  // one.
  if (caption.size() > kCaptionMost) return ZERR_PARAM_SIZE;
  return ZDSetWindowText(window, caption.c_str());
}
