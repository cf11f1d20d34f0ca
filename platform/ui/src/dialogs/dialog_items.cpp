// Controls of dialogs by id.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialog_internal.h"
#include "win/error.h"

using namespace zwin::ui;

extern "C" {

HWND GetDlgItem(HWND dialog, int id) {
  UiLock lock(ui_mutex());
  Window* w = window_of(dialog);
  if (w == nullptr) return 0;
  for (Window* c : w->children) {
    // An id matches in full or by its low 16 bits, so a control created with -1 is found by -1 and
    // by 65535. Only direct children are searched, and among duplicates the first in the list
    // wins.
    if (static_cast<int>(static_cast<UINT>(c->id)) == id || static_cast<int>(static_cast<WORD>(c->id)) == id) {
      return c->handle;
    }
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return 0;
}

int GetDlgCtrlID(HWND control) {
  UiLock lock(ui_mutex());
  Window* w = window_of(control);
  // Only child windows carry a control id, so others answer 0.
  if (w == nullptr || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control gives 0, which a caller cannot tell from a true result of 0, such as the
  // first row for LB_GETCURSEL.
  return control != 0 ? SendMessageA(control, message, wparam, lparam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != 0 ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  // Emptied before the lookup, so a missing control leaves an empty string and not old contents.
  if (text != nullptr && size > 0) text[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return 0;
  return static_cast<UINT>(GetWindowTextA(control, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The longest value, "-2147483648", takes 11 characters and a terminator.
  char text[16];
  if (is_signed) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed) {
  // Cleared first and set only at the end, as the returned 0 alone does not tell a failure from a
  // typed 0.
  if (ok != nullptr) *ok = FALSE;
  char text[64];
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return 0;
  int n = GetWindowTextA(control, text, sizeof text);
  // Text that fills the buffer may have been cut short, so it is refused rather than read as a
  // smaller number.
  if (n <= 0 || n >= static_cast<int>(sizeof text) - 1) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0' || (!is_signed && *p == '-')) return 0;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
  // a good number.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  // Only blanks may follow the digits: "12 " is read as 12, "12a" fails.
  if (*end != '\0' || errno == ERANGE) return 0;
  // The 64-bit value is checked before narrowing, so unsigned 4294967295 passes and 4294967296
  // fails. A signed -5 comes back as its bit pattern and the caller casts it to int.
  if (is_signed ? (v < INT_MIN || v > INT_MAX) : (v < 0 || v > static_cast<long long>(UINT_MAX))) return 0;
  if (ok != nullptr) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return FALSE;
  SendMessageA(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != 0 ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (first > last) return FALSE;
  // Ids without a control are skipped. A check value outside the range clears the whole group.
  for (int id = first; id <= last; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != 0) SendMessageA(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

}  // extern "C"
