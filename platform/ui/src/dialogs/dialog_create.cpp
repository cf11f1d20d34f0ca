// Dialogs from templates: the dialog class, dialog units, the controls.

#include <algorithm>
#include <cstring>

#include "dialog_internal.h"
#include "win/error.h"
#include "win/ui/text.h"

namespace zwin::ui {

namespace {

// The static initialiser registers the class once, on the first call, and later calls return the
// same atom. DLGWINDOWEXTRA reserves the window bytes behind the DWLP_ slots, and dialog_state
// recognises dialogs by this class name.
ATOM dialog_class() {
  static ATOM atom = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "#32770";
    return register_system_class(wc);
  }();
  return atom;
}

// The product is formed in 64 bits so that it cannot overflow before the division. For 7 * 6 / 4
// it computes (42 + 2) / 4 = 11, rounding 10.5 up. A zero divisor gives -1.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t v = static_cast<int64_t>(a) * b;
  // Rounded to nearest, halves away from zero, as MulDiv does.
  int64_t r = (v >= 0 ? v + c / 2 : v - c / 2) / c;
  return static_cast<int>(r);
}

// Average width and height of a font, as dialog units measure them.
void base_units(HFONT font, int* x, int* y) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  // The 52 letters divided by 26 give twice the average width, and halving after adding 1 rounds
  // it. A width of 338 gives 13, then 14 / 2 = 7.
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The old font goes back before the context is deleted, so the caller's font is no longer
  // selected anywhere and can be deleted later.
  SelectObject(dc, old);
  DeleteDC(dc);
  *x = static_cast<int>((size.cx / 26 + 1) / 2);
  *y = tm.tmHeight;
  // Both structures start zeroed, so a failed measurement ends up here and still gives usable
  // units instead of a dialog of no size.
  if (*x <= 0) *x = 6;
  if (*y <= 0) *y = 13;
}

// A horizontal unit is a quarter of the average width, a vertical one an eighth of the height.
// With base units 6 and 13, a 50 by 14 button becomes 75 by 23 pixels.
RECT dialog_units_to_pixels(const RECT& du, int bx, int by) {
  return RECT{mul_div(du.left, bx, 4), mul_div(du.top, by, 8), mul_div(du.right, bx, 4), mul_div(du.bottom, by, 8)};
}

}  // namespace

// The window owns the record, so the pointer is good only while the lock is held and the window
// exists.
DialogState* dialog_state(HWND dialog) {
  Window* w = window_of_quiet(dialog);
  if (w == nullptr || !w->cls || w->cls->name != "#32770") return nullptr;
  if (!w->dialog) w->dialog = std::make_unique<DialogState>();
  return w->dialog.get();
}

bool is_dialog(HWND window) {
  UiLock lock(ui_mutex());
  return dialog_state(window) != nullptr;
}

// The steps build on each other: font, base units, window size, window, record, controls, then
// WM_INITDIALOG. The lock is taken only to touch the record, not around window creation or
// messages, which run window procedures.
HWND create_dialog(HINSTANCE instance, const ZwinDialogTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal) {
  if (tmpl == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), 0;
  if (owner != 0 && !IsWindow(owner)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  dialog_class();
  // The font first: it decides the size.
  HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  bool own_font = false;
  if ((tmpl->style & DS_SETFONT) && tmpl->font_face != nullptr) {
    int points = tmpl->point_size == 0 ? 8 : tmpl->point_size;
    // A negative height asks for character height without internal leading. 8 points at 96 dots
    // per inch give 768 / 72, rounded to 11, so -11 is passed.
    HFONT f = CreateFontA(-mul_div(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                          tmpl->font_face);
    if (f != 0) {
      font = f;
      // Remembers that this font must be deleted. The stock font used otherwise, also when
      // creation fails, must not be.
      own_font = true;
    }
  }
  int bx, by;
  base_units(font, &bx, &by);
  DWORD style = tmpl->style;
  DWORD ex_style = tmpl->ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (!(style & WS_CHILD)) style |= WS_CLIPSIBLINGS;
  // The edges are converted, not the width and height, so rectangles that touch in dialog units
  // also touch in pixels. The items below are converted the same way.
  RECT client = dialog_units_to_pixels(RECT{tmpl->x, tmpl->y, tmpl->x + tmpl->cx, tmpl->y + tmpl->cy}, bx, by);
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // The template places the client area. The adjusted frame has a left and top of zero or less, so
  // adding them moves the window out by its border and caption.
  int x = client.left + frame.left, y = client.top + frame.top;
  if (style & DS_CENTER) {
    x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  } else if (owner != 0 && !(style & DS_ABSALIGN) && !(style & WS_CHILD)) {
    // Template coordinates are in the owner's client area.
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    x += origin.x;
    y += origin.y;
  }
  // Created hidden whatever the template says, so that the controls and WM_INITDIALOG are done
  // before a modeless dialog is shown at the end.
  HWND dialog = CreateWindowExA(ex_style, "#32770", tmpl->caption != nullptr ? tmpl->caption : "",
                                style & ~WS_VISIBLE, x, y, w, h, owner, 0, instance, nullptr);
  if (dialog == 0) {
    // No record holds the font yet, so it has to be released here.
    if (own_font) DeleteObject(font);
    return 0;
  }
  {
    UiLock lock(ui_mutex());
    DialogState* s = dialog_state(dialog);
    s->modal = modal;
    s->font = font;
    s->own_font = own_font;
    s->base_x = bx;
    s->base_y = by;
    s->caption = tmpl->caption != nullptr ? tmpl->caption : "";
    // A template named by number keeps that number; one named by a string gets 0.
    s->resource_id = IS_INTRESOURCE(tmpl->name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(tmpl->name)) : 0;
  }
  // Set after the window exists, so the dialog procedure does not see the creation messages, but
  // before the controls are made and WM_INITDIALOG is sent.
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  for (UINT i = 0; i < tmpl->item_count; ++i) {
    const ZwinDialogItem& item = tmpl->items[i];
    RECT r = dialog_units_to_pixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, bx, by);
    const char* cls = item.class_name != nullptr ? item.class_name : "Static";
    DWORD item_style = (item.style | WS_CHILD) & ~WS_POPUP;
    DWORD item_ex = item.ex_style | WS_EX_NOPARENTNOTIFY;
    // Bordered edit fields and lists get the sunken 3-D edge of dialogs.
    if ((item_style & WS_BORDER) && (::strcasecmp(cls, WC_EDITA) == 0 || ::strcasecmp(cls, WC_LISTBOXA) == 0)) {
      item_style &= ~WS_BORDER;
      item_ex |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowExA(item_ex, cls, item.text != nullptr ? item.text : "", item_style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dialog, static_cast<HMENU>(static_cast<UINT>(item.id)), instance,
                                   nullptr);
    if (control == 0) {
      // With DS_NOFAILCREATE a control that cannot be made is skipped. Otherwise the whole dialog
      // is taken down, and the error is set after DestroyWindow so that the cleanup cannot
      // overwrite it.
      if (tmpl->style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return 0;
    }
    SendMessageA(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  }
  if (tmpl->style & DS_SETFONT) SendMessageA(dialog, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
  // The procedure may destroy the dialog while handling this message, hence the IsWindow tests
  // here and below.
  if (SendMessageA(dialog, WM_INITDIALOG, static_cast<WPARAM>(first), param) && IsWindow(dialog)) {
    // The procedure left the focus to the dialog manager.
    first = GetNextDlgTabItem(dialog, 0, FALSE);
    if (first != 0) SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(first), TRUE);
  }
  if (!IsWindow(dialog)) return 0;
  if (!modal && (tmpl->style & WS_VISIBLE)) {
    bool ended;
    {
      UiLock lock(ui_mutex());
      DialogState* s = dialog_state(dialog);
      // A procedure can end the dialog during WM_INITDIALOG, and such a dialog must not flash up.
      ended = s == nullptr || s->ended;
    }
    if (!ended) ShowWindow(dialog, SW_SHOW);
  }
  return dialog;
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  int bx, by;
  {
    UiLock lock(ui_mutex());
    DialogState* s = dialog_state(dialog);
    if (s == nullptr) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE);
    // The units are copied out under the lock and the conversion runs without it. They are those
    // of the dialog's own font, so the result matches its controls.
    bx = s->base_x;
    by = s->base_y;
  }
  *rect = dialog_units_to_pixels(*rect, bx, by);
  return TRUE;
}

LONG GetDialogBaseUnits(void) {
  int bx, by;
  // Measured from the system font, so the result does not fit a dialog that uses another font;
  // MapDialogRect does. The width goes in the low word and the height in the high word.
  base_units(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &bx, &by);
  return MAKELONG(bx, by);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const ZwinDialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM param) {
  return create_dialog(instance, dialog, owner, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const ZwinDialogTemplate* t = zwin_find_dialog_template(instance, name);
  if (t == nullptr) return 0;
  return create_dialog(instance, t, owner, proc, param, false);
}

}  // extern "C"
