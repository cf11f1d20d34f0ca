// Window classes: registered per instance, per process (CS_GLOBALCLASS) or
// by the platform itself, found by name without regard to case or by atom.

#include <strings.h>

#include <cstring>

#include "../ui_core.h"
#include "win/error.h"
#include "win/module.h"

namespace zwin::ui {

namespace {

// Holds the registered classes in order of registration and the next atom to hand out. Windows
// share these records through w->cls, and a record's count of windows keeps UnregisterClassA from
// dropping a class in use. Neither table() nor the lookups take a lock, so the caller must hold
// ui_mutex.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;
};

// Made on first use and never freed, so it is still there for code that runs during static
// destruction.
ClassTable& table() {
  static ClassTable* t = new ClassTable;
  return *t;
}

// A name can be an atom carried in the pointer's low 16 bits. It is then compared as a number and
// must never be read as a string.
bool name_matches(const WindowClass& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return ::strcasecmp(c.name.c_str(), name) == 0;
}

// The class registered under that name in exactly this scope.
std::shared_ptr<WindowClass> find_in_scope(LPCSTR name, HINSTANCE instance, bool global, bool system) {
  for (auto& c : table().classes) {
    if (!name_matches(*c, name)) continue;
    // The scopes are told apart in this order because add_class marks system classes global too;
    // without the !c->system tests below, a system class would also answer a search for a global
    // one.
    if (system && c->system) return c;
    if (!system && !c->system && global && c->global) return c;
    if (!system && !c->system && !global && !c->global && c->instance == instance) return c;
  }
  return nullptr;
}

// Checks the request, then looks for a duplicate, picks the atom and appends the record under one
// lock, so two threads cannot both register the same name in one scope. Answers the atom, or 0
// with the error set.
ATOM add_class(const WNDCLASSEXA& wc, bool system) {
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The atom test must come first: reading the first character of an integer name would
  // dereference a small number.
  if (!IS_INTRESOURCE(wc.lpszClassName) && wc.lpszClassName[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // No instance names the program's own module, as in find_class.
  HINSTANCE instance = wc.hInstance != 0 || system ? wc.hInstance : GetModuleHandleA(nullptr);
  UiLock lock(ui_mutex());
  bool global = system || (wc.style & CS_GLOBALCLASS) != 0;
  // Only the same scope counts as a duplicate. An instance may register a name that a global or
  // system class already has, and find_class then prefers the instance's own.
  if (find_in_scope(wc.lpszClassName, instance, global, system)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  // A class registered by number keeps that number as its atom and gets a printable name from it:
  // 1234 becomes "#1234".
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    c->atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName));
    c->name = std::to_string(c->atom).insert(0, 1, '#');
  } else {
    c->name = wc.lpszClassName;
    // One atom per name, as the atom table gives.
    for (auto& other : table().classes) {
      // The first new name gets 0xC000 and the next 0xC001. Registering the first name again for
      // another instance, in whatever case, reuses 0xC000, so a lookup by atom goes through the
      // same scopes as one by name.
      if (::strcasecmp(other->name.c_str(), c->name.c_str()) == 0) c->atom = other->atom;
    }
    if (c->atom == 0) c->atom = table().next_atom++;
  }
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->class_extra = wc.cbClsExtra;
  c->window_extra = wc.cbWndExtra;
  c->instance = instance;
  c->icon = wc.hIcon;
  // The small icon is read only when cbSize announces the full structure.
  c->small_icon = wc.cbSize == sizeof(WNDCLASSEXA) ? wc.hIconSm : 0;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  c->global = global;
  c->system = system;
  // The extra bytes start as zero and their number is fixed here; class_value and GetClassWord
  // check their indexes against this vector's size.
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  table().classes.push_back(c);
  return c->atom;
}

// Widens the older structure so that both registration calls share add_class. The fields it lacks
// stay zero, so there is no small icon.
WNDCLASSEXA ex_of(const WNDCLASSA* wc) {
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return ex;
}

// The class name handed out points into the record's own string, so it is good only while the
// record lives and its name is unchanged. cbSize is left to the caller.
void fill_info(const WindowClass& c, WNDCLASSEXA* out) {
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbClsExtra = c.class_extra;
  out->cbWndExtra = c.window_extra;
  out->hInstance = c.instance;
  out->hIcon = c.icon;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszMenuName = nullptr;
  out->lpszClassName = c.name.c_str();
  out->hIconSm = c.small_icon;
}

// Reads or writes class data; `size` 4 or 8 for the extra bytes.
bool class_value(HWND window, int index, size_t size, LONG_PTR* value, bool write) {
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr || !w->cls) return false;
  WindowClass& c = *w->cls;
  if (index >= 0) {
    // The whole value must fit: with 8 extra bytes, index 4 works for size 4 (4 + 4 = 8) but not
    // for size 8 (4 + 8 = 12).
    if (static_cast<size_t>(index) + size > c.extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return false;
    }
    LONG_PTR old = 0;
    if (size == 4) {
      LONG v;
      // Copied bytewise, because the index need not be a multiple of the value's size.
      std::memcpy(&v, &c.extra[static_cast<size_t>(index)], 4);
      old = v;
      if (write) {
        v = static_cast<LONG>(*value);
        std::memcpy(&c.extra[static_cast<size_t>(index)], &v, 4);
      }
    } else {
      std::memcpy(&old, &c.extra[static_cast<size_t>(index)], sizeof old);
      if (write) std::memcpy(&c.extra[static_cast<size_t>(index)], value, sizeof *value);
    }
    *value = old;
    return true;
  }
  // Negative indexes name fields of the record. `size` plays no part here; the 4-byte callers cut
  // the result down themselves. On a write, `value` brings the new value in and takes the old one
  // out.
  LONG_PTR old;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      old = c.background;
      if (write) c.background = static_cast<HBRUSH>(*value);
      break;
    case GCLP_HCURSOR:
      old = c.cursor;
      if (write) c.cursor = static_cast<HCURSOR>(*value);
      break;
    case GCLP_HICON:
      old = c.icon;
      if (write) c.icon = static_cast<HICON>(*value);
      break;
    case GCLP_HICONSM:
      old = c.small_icon;
      if (write) c.small_icon = static_cast<HICON>(*value);
      break;
    case GCLP_HMODULE:
      old = c.instance;
      if (write) c.instance = static_cast<HINSTANCE>(*value);
      break;
    case GCLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(c.proc);
      // Reaches only windows created later: make_record copies the procedure into each window.
      if (write) c.proc = reinterpret_cast<WNDPROC>(*value);
      break;
    case GCL_STYLE:
      old = c.style;
      if (write) c.style = static_cast<UINT>(*value);
      break;
    case GCL_CBWNDEXTRA:
      old = c.window_extra;
      if (write) c.window_extra = static_cast<int>(*value);
      break;
    case GCL_CBCLSEXTRA:
      // This field, the atom and the menu name ignore a write and still succeed, answering the
      // current value.
      old = c.class_extra;
      break;
    case GCW_ATOM:
      old = c.atom;
      break;
    case GCL_MENUNAME:
      old = 0;
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return false;
  }
  *value = old;
  return true;
}

}  // namespace

// Looks for the instance's own class first, then a global one, then the platform's, so a program
// can shadow a system class by name. The caller holds the lock.
std::shared_ptr<WindowClass> find_class(LPCSTR name, HINSTANCE instance) {
  if (name == nullptr) return nullptr;
  // No instance names the program's own module.
  if (instance == 0) instance = GetModuleHandleA(nullptr);
  if (auto c = find_in_scope(name, instance, false, false)) return c;
  if (auto c = find_in_scope(name, instance, true, false)) return c;
  return find_in_scope(name, instance, false, true);
}

ATOM register_system_class(const WNDCLASSEXA& wc) { return add_class(wc, true); }

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return add_class(ex_of(wc), false);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA)) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return add_class(*wc, false);
}

// Searches the instance and global scopes only, so a system class is reported as not existing and
// cannot be removed.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  if (name == nullptr) return zwin::fail(ERROR_CLASS_DOES_NOT_EXIST);
  if (instance == 0) instance = GetModuleHandleA(nullptr);
  UiLock lock(ui_mutex());
  auto c = find_in_scope(name, instance, false, false);
  if (!c) c = find_in_scope(name, instance, true, false);
  if (!c) return zwin::fail(ERROR_CLASS_DOES_NOT_EXIST);
  // Windows still counted on the class block removal; make_record raises the count and
  // finish_window lowers it.
  if (c->windows > 0) return zwin::fail(ERROR_CLASS_HAS_WINDOWS);
  std::erase(table().classes, c);
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR name, LPWNDCLASSEXA wc) {
  if (wc == nullptr || name == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  // The lock covers both the search and the copying, since find_class does not lock for itself.
  UiLock lock(ui_mutex());
  auto c = find_class(name, instance);
  if (!c) return zwin::fail(ERROR_CLASS_DOES_NOT_EXIST);
  fill_info(*c, wc);
  wc->cbSize = sizeof(WNDCLASSEXA);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc) {
  if (wc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  WNDCLASSEXA ex{};
  // The null name and the unknown class are dealt with in this call, which also sets the error.
  if (!GetClassInfoExA(instance, name, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
  if (name == nullptr || size <= 0) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr || !w->cls) return 0;
  // Leaves room for the terminator: "Button" with size 4 gives "But" and answers 3.
  size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, w->cls->name.data(), n);
  name[n] = '\0';
  return static_cast<int>(n);
}

DWORD GetClassLongA(HWND window, int index) {
  LONG_PTR v = 0;
  // A stored 0 and a failure both answer 0; only the error code can tell them apart.
  return class_value(window, index, 4, &v, false) ? static_cast<DWORD>(v) : 0;
}

ULONG_PTR GetClassLongPtrA(HWND window, int index) {
  LONG_PTR v = 0;
  return class_value(window, index, sizeof(LONG_PTR), &v, false) ? static_cast<ULONG_PTR>(v) : 0;
}

DWORD SetClassLongA(HWND window, int index, LONG value) {
  // Goes in as the new value and comes back as the old one.
  LONG_PTR v = value;
  return class_value(window, index, 4, &v, true) ? static_cast<DWORD>(v) : 0;
}

ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
  LONG_PTR v = value;
  return class_value(window, index, sizeof(LONG_PTR), &v, true) ? static_cast<ULONG_PTR>(v) : 0;
}

WORD GetClassWord(HWND window, int index) {
  // The atom is a field of the record; other negative indexes are refused below, and the rest read
  // two of the extra bytes.
  if (index == GCW_ATOM) return static_cast<WORD>(GetClassLongA(window, index));
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr || !w->cls) return 0;
  if (index < 0 || static_cast<size_t>(index) + 2 > w->cls->extra.size()) return zwin::fail(ERROR_INVALID_INDEX), 0;
  WORD v;
  std::memcpy(&v, &w->cls->extra[static_cast<size_t>(index)], 2);
  return v;
}

}  // extern "C"
