// Window data: the GWL values, the extra bytes, the text and properties.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "../ui_core.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// Builds the map key for a property. An integer atom becomes "#" and its decimal number, so atom
// 49 gives "#49"; a string is folded to lower case, so "Icon" and "ICON" reach one entry.
// SetPropA, GetPropA and RemovePropA must share this function, or one could not find what another
// stored.
std::string prop_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<ULONG_PTR>(name)).insert(0, 1, '#');
  std::string key(name);
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the step
  // through unsigned char.
  for (char& c : key) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Exchanges a value with the window's extra bytes. With `write` set, *value goes in; in both modes
// *value comes back holding what was there before. The caller holds the UI lock.
bool extra_access(Window* w, int index, size_t size, LONG_PTR* value, bool write) {
  // With 8 extra bytes, index 4 and size 4 pass (8 is not above 8), while index 6 fails (10 is).
  // The negative test must come first: -4 cast to size_t plus 4 wraps to 0 and would pass.
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  uint8_t* at = &w->extra[static_cast<size_t>(index)];
  LONG_PTR old = 0;
  if (size == 2) {
    WORD v;
    // The index may be odd, so the bytes are copied rather than read through a cast pointer. WORD
    // is unsigned: bytes FF FF give 65535 here, while four FF bytes in the LONG branch give -1.
    std::memcpy(&v, at, 2);
    old = v;
    if (write) {
      v = static_cast<WORD>(*value);
      std::memcpy(at, &v, 2);
    }
  } else if (size == 4) {
    LONG v;
    std::memcpy(&v, at, 4);
    old = v;
    if (write) {
      v = static_cast<LONG>(*value);
      std::memcpy(at, &v, 4);
    }
  } else {
    // Callers pass 2, 4 or sizeof(LONG_PTR). This branch copies a full LONG_PTR, so the bounds
    // check above holds only for that last size.
    std::memcpy(&old, at, sizeof old);
    if (write) std::memcpy(at, value, sizeof *value);
  }
  *value = old;
  return true;
}

// Reads or writes a value; for a style the change messages are sent by the
// caller. `style_change` receives the index when a style was asked for.
bool window_value(HWND window, int index, size_t size, LONG_PTR* value, bool write) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return false;
  // Indexes from zero up are offsets into the extra bytes, and `size` matters only there. The
  // named values below are negative and are exchanged at full width, so a 32-bit caller narrows
  // the result itself.
  if (index >= 0) return extra_access(w, index, size, value, write);
  LONG_PTR old;
  switch (index) {
    case GWL_STYLE:
      // Going through LONG sign-extends the style: 0x80000000 comes back as a negative number, as
      // a 32-bit caller expects. Casting back to DWORD restores the same bits.
      old = static_cast<LONG>(w->style);
      if (write) {
        w->style = static_cast<DWORD>(*value);
        layout_changed();
      }
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->ex_style);
      if (write) {
        w->ex_style = static_cast<DWORD>(*value);
        layout_changed();
      }
      break;
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      if (write) w->id = static_cast<UINT_PTR>(*value);
      break;
    case GWLP_USERDATA:
      old = w->user_data;
      if (write) w->user_data = *value;
      break;
    case GWLP_HINSTANCE:
      old = w->instance;
      if (write) w->instance = static_cast<HINSTANCE>(*value);
      break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      if (write) {
        // Refused before the assignment, so the old window procedure stays in place.
        if (*value == 0) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return false;
        }
        w->proc = reinterpret_cast<WNDPROC>(*value);
      }
      break;
    case GWLP_HWNDPARENT:
      // A child reports its parent's handle here, other windows report their owner.
      if (w->style & WS_CHILD) {
        old = w->parent != nullptr ? w->parent->handle : 0;
      } else {
        old = w->owner;
        if (write) w->owner = static_cast<HWND>(*value);
      }
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return false;
  }
  *value = old;
  return true;
}

// Stores a value and returns the previous one, or 0 on failure. Styles take a longer way: read,
// announce with WM_STYLECHANGING, store, then report with WM_STYLECHANGED. window_value drops its
// lock before returning, so this function holds none while the window procedure runs.
LONG_PTR set_value(HWND window, int index, size_t size, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    LONG_PTR current = 0;
    if (!window_value(window, index, size, &current, false)) return 0;
    STYLESTRUCT ss{static_cast<DWORD>(current), static_cast<DWORD>(value)};
    SendMessageA(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    // Read back from the structure because the handler of WM_STYLECHANGING may have altered the
    // new style.
    LONG_PTR v = static_cast<LONG_PTR>(ss.styleNew);
    if (!window_value(window, index, size, &v, true)) return 0;
    // The write swapped the old style into `v`. It is taken from there, not from `current`, since
    // the handler may have changed the style in between.
    ss.styleOld = static_cast<DWORD>(v);
    SendMessageA(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return v;
  }
  LONG_PTR v = value;
  // A return of 0 can mean failure or a previous value of 0. With the last error cleared first, a
  // caller can tell a bad index from a stored zero.
  SetLastError(0);
  return window_value(window, index, size, &v, true) ? v : 0;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

LONG GetWindowLongA(HWND window, int index) {
  LONG_PTR v = 0;
  return window_value(window, index, 4, &v, false) ? static_cast<LONG>(v) : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) { return static_cast<LONG>(set_value(window, index, 4, value)); }

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  LONG_PTR v = 0;
  return window_value(window, index, sizeof(LONG_PTR), &v, false) ? v : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return set_value(window, index, sizeof(LONG_PTR), value);
}

WORD GetWindowWord(HWND window, int index) {
  // Words exist only in the extra bytes. Without this test an index of -16 would reach the
  // GWL_STYLE case of window_value.
  if (index < 0) return zwin::fail(ERROR_INVALID_INDEX), 0;
  LONG_PTR v = 0;
  return window_value(window, index, 2, &v, false) ? static_cast<WORD>(v) : 0;
}

WORD SetWindowWord(HWND window, int index, WORD value) {
  if (index < 0) return zwin::fail(ERROR_INVALID_INDEX), 0;
  return static_cast<WORD>(set_value(window, index, 2, value));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE);
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (text == nullptr || size <= 0) return 0;
  // Emptied before the window is checked, so a bad handle still leaves a terminated string.
  text[0] = '\0';
  if (!IsWindow(window)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND window) {
  if (!IsWindow(window)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetPropA(HWND window, LPCSTR name, HANDLE data) {
  if (name == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  // Adds the entry or replaces the data of an existing one; earlier data is dropped without being
  // freed.
  w->props[prop_key(name)] = data;
  return TRUE;
}

HANDLE GetPropA(HWND window, LPCSTR name) {
  if (name == nullptr) return 0;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  auto it = w->props.find(prop_key(name));
  // 0 stands both for a missing property and for one stored with the value 0.
  return it == w->props.end() ? 0 : it->second;
}

HANDLE RemovePropA(HWND window, LPCSTR name) {
  if (name == nullptr) return 0;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  auto it = w->props.find(prop_key(name));
  if (it == w->props.end()) return 0;
  // Copied out first, because erasing the entry invalidates `it`.
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

}  // extern "C"
