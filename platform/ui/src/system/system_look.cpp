// System metrics and colours of the look, cursors and icons.

#include <array>
#include <utility>
#include <mutex>

#include "../gdi/gdi_object.h"
#include "../windows/nonclient.h"
#include "../display_link.h"
#include "../ui_core.h"
#include "win/error.h"

namespace zwin::ui {

// A module's icon (resources.cpp).
HICON load_module_icon(HINSTANCE instance, LPCSTR name);
// A module's cursor (cursors.cpp).
HCURSOR load_module_cursor(HINSTANCE instance, LPCSTR name);
namespace {

// Guards the array behind colours(), which hands out a bare reference; hold it for each read or
// write of an entry.
std::mutex g_colour_mutex;

// The position in the list is the COLOR_ index, so the order matters and the unused entry 25 must
// stay to keep those after it in place. SetSysColors overwrites the entries, so these are only the
// starting values.
std::array<COLORREF, COLOR_GRADIENTINACTIVECAPTION + 1>& colours() {
  static std::array<COLORREF, COLOR_GRADIENTINACTIVECAPTION + 1> c{
      RGB(212, 208, 200),  // COLOR_SCROLLBAR
      RGB(58, 110, 165),   // COLOR_BACKGROUND
      RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
      RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
      RGB(212, 208, 200),  // COLOR_MENU
      RGB(255, 255, 255),  // COLOR_WINDOW
      RGB(0, 0, 0),        // COLOR_WINDOWFRAME
      RGB(0, 0, 0),        // COLOR_MENUTEXT
      RGB(0, 0, 0),        // COLOR_WINDOWTEXT
      RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
      RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
      RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
      RGB(128, 128, 128),  // COLOR_APPWORKSPACE
      RGB(10, 36, 106),    // COLOR_HIGHLIGHT
      RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
      RGB(212, 208, 200),  // COLOR_BTNFACE
      RGB(128, 128, 128),  // COLOR_BTNSHADOW
      RGB(128, 128, 128),  // COLOR_GRAYTEXT
      RGB(0, 0, 0),        // COLOR_BTNTEXT
      RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
      RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
      RGB(64, 64, 64),     // COLOR_3DDKSHADOW
      RGB(212, 208, 200),  // COLOR_3DLIGHT
      RGB(0, 0, 0),        // COLOR_INFOTEXT
      RGB(255, 255, 225),  // COLOR_INFOBK
      RGB(181, 181, 181),  // 25, not used
      RGB(0, 0, 128),      // COLOR_HOTLIGHT
      RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
      RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
  };
  return c;
}

// The last cursor passed to SetCursor, 0 until then.
HCURSOR g_cursor = 0;

// Finds or makes the one object for an id, so repeated loads return the same handle. The list
// holds a shared_ptr to each object and is never freed, which keeps these handles valid for the
// life of the process. The lock covers both search and insertion, so two threads cannot make the
// same id twice.
HANDLE stock_cursor(ULONG_PTR id) {
  static std::mutex m;
  static auto* made = new std::vector<std::shared_ptr<Cursor>>;
  std::lock_guard<std::mutex> lock(m);
  for (auto& c : *made) {
    if (c->id == id) return c->handle;
  }
  auto c = std::make_shared<Cursor>();
  c->id = id;
  c->stock = true;
  // Has to come before the handle is read below, as nothing here sets it.
  add_object(c);
  made->push_back(c);
  return c->handle;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

// Sizes of the screen are asked of the display on each call, while the others are constants of the
// look. Metrics of window parts come from the same constants that the frame uses, so changing a
// number here alone would make programs compute a layout that differs from what is drawn. An index
// not listed gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXVIRTUALSCREEN:
      return display_screen_size().cx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN:
      return display_screen_size().cy;
    case SM_CYFULLSCREEN:
      // A maximized window's client area is lower than the screen by its caption.
      return display_screen_size().cy - kCaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return kScrollSize;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CYSMCAPTION:
      return kSmallCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kSizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return kEdge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
      return 1;
    default:
      return 0;
  }
}

DWORD GetSysColor(int index) {
  // Both ends are checked before the cast, as -1 would turn into a huge size_t. The 0 returned
  // here cannot be told from black.
  if (index < 0 || index > COLOR_GRADIENTINACTIVECAPTION) return 0;
  std::lock_guard<std::mutex> lock(g_colour_mutex);
  return colours()[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  auto b = system_colour_brush(index);
  return b ? b->handle : 0;
}

// Works in three stages: store the colours, collect the top-level windows, then tell each of them.
// A count of 0 changes nothing but still sends the messages.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* values) {
  if (count < 0 || (count > 0 && (indexes == nullptr || values == nullptr))) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_colour_mutex);
    for (int i = 0; i < count; ++i) {
      // An index out of range is skipped, and the rest of the list still takes effect.
      if (indexes[i] >= 0 && indexes[i] <= COLOR_GRADIENTINACTIVECAPTION) {
        // Keeps the three colour bytes and drops the top one: 0x02FF8040 is stored as 0xFF8040.
        colours()[static_cast<size_t>(indexes[i])] = values[i] & 0xFFFFFF;
      }
    }
  }
  // Handles are collected instead of Window pointers, since a window may be destroyed while an
  // earlier one handles its message.
  std::vector<HWND> tops;
  {
    UiLock lock(ui_mutex());
    for (Window* w : desktop()->children) tops.push_back(w->handle);
  }
  // Neither lock is held here. A window procedure will typically call GetSysColor, which would
  // deadlock on the colour mutex if it were still locked.
  for (HWND h : tops) SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance != 0) return zwin::ui::load_module_cursor(instance, name);
  // Without an instance only numbered stock cursors exist, so a string name cannot be found.
  if (!IS_INTRESOURCE(name)) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  return stock_cursor(reinterpret_cast<ULONG_PTR>(name));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  // A module's own icons come from its table (win/ui/resource.h).
  if (instance != 0) return zwin::ui::load_module_icon(instance, name);
  if (!IS_INTRESOURCE(name)) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  // Stock icons share the list of stock cursors. A numbered name is below 0x10000, so adding that
  // keeps the two ranges apart: 32512 as a cursor has the id 32512, as an icon 98048.
  return stock_cursor(0x10000 + reinterpret_cast<ULONG_PTR>(name));
}

// Returns the cursor that was set before, so a caller can put it back later.
HCURSOR SetCursor(HCURSOR cursor) { return std::exchange(g_cursor, cursor); }

HCURSOR GetCursor(void) { return g_cursor; }

}  // extern "C"
