// The message box a person answers: while a display is open, MessageBoxA
// (platform/base) asks this box, a modal dialog with the text, an icon
// drawn for the kind of message and the buttons of the type.

#include "message_box_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "win/system.h"
#include "win/gdi.h"
#include "win/message_box_buttons.h"
#include "win/module.h"
#include "win/user.h"

namespace zwin::ui {
namespace {

// Builds a message box as a dialog template in memory, runs it modally and returns the id of the
// button pressed. The controls start with placeholder sizes; on WM_INITDIALOG box_proc calls
// lay_out, which measures the text and moves everything into place. A Box on the caller's stack
// carries the text, type, button set and icon area to box_proc through DWLP_USER, and stays valid
// because the modal call does not return before the dialog is done.
const char* label(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    default: return "&Continue";
  }
}

// Lets lay_out find the text control; it differs from the button ids that label handles.
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

struct Box {
  std::string text;
  UINT type = 0;
  MessageBoxButtons set{};
  // In client pixels. Filled in by lay_out and read when WM_PAINT draws the icon.
  RECT icon{};
};

UINT icon_kind(UINT type) { return type & MB_ICONMASK; }

// A plain picture of the kind: a red disc with a cross (stop), a yellow
// triangle with "!" (warning), a blue disc with "?" or "i".
void draw_icon(HDC dc, const RECT& r, UINT kind) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  COLORREF fill = kind == MB_ICONHAND ? RGB(200, 0, 0) : kind == MB_ICONEXCLAMATION ? RGB(255, 210, 0) : RGB(0, 70, 200);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  if (kind == MB_ICONEXCLAMATION) {
    // For an area from 12 to 44 both ways the corners are (28, 12), (43, 43) and (12, 43). The 1
    // is taken off because right and bottom lie just outside the area.
    POINT tri[3] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  }
  const char* mark = kind == MB_ICONHAND ? "X" : kind == MB_ICONEXCLAMATION ? "!" : kind == MB_ICONQUESTION ? "?" : "i";
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT t = r;
  // Lowering the top by 6 moves the centre of the mark down by 3 pixels.
  t.top += 6;
  DrawTextA(dc, mark, 1, &t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  // The old objects go back into the device context first, since a pen or brush must not be
  // deleted while it is selected.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// Sizes the box to its text and places the icon, the text and the buttons.
void lay_out(HWND dialog, Box& box) {
  HWND text = GetDlgItem(dialog, kTextId);
  HDC dc = GetDC(text);
  // Measured in the control's own font; with another one the lines could break elsewhere and the
  // text would not fit its control.
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
  // Lines wrap at 400 pixels. DT_CALCRECT draws nothing and sets the rectangle to the size the
  // text needs.
  RECT measure{0, 0, 400, 0};
  DrawTextA(dc, box.text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  const bool icon = icon_kind(box.type) != 0;
  const int text_left = kMargin + (icon ? kIconSize + kMargin : 0);
  const int body = std::max<int>(measure.bottom, icon ? kIconSize : 0);
  // For text of 200 by 16 with an icon and two buttons, the text starts at 12 + 32 + 12 = 56 and
  // the body is 32 high. The buttons take 2 * 75 + 6 = 156, so the width is max(268, 180) = 268
  // and the height 12 + 32 + 12 + 23 + 12 = 91. The text sits at y = 12 + (32 - 16) / 2 = 20 and
  // the first button at x = (268 - 156) / 2 = 56.
  const int buttons = box.set.count * kButtonWidth + (box.set.count - 1) * kButtonGap;
  const int width = std::max<int>(text_left + measure.right + kMargin, buttons + 2 * kMargin);
  const int height = kMargin + body + kMargin + kButtonHeight + kMargin;
  box.icon = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  MoveWindow(text, text_left, kMargin + (body - measure.bottom) / 2, measure.right, measure.bottom, TRUE);
  int x = (width - buttons) / 2;
  for (int i = 0; i < box.set.count; ++i, x += kButtonWidth + kButtonGap) {
    MoveWindow(GetDlgItem(dialog, box.set.ids[static_cast<size_t>(i)]), x, height - kMargin - kButtonHeight,
               kButtonWidth, kButtonHeight, TRUE);
  }
  RECT frame{0, 0, width, height};
  // The sizes so far are for the client area; the window must be larger by its border and caption.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE, 0);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // Centred across the screen, with a third of the free height above the box and two thirds below.
  SetWindowPos(dialog, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 3, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool has_button(const Box& box, int id) {
  for (int i = 0; i < box.set.count; ++i) {
    if (box.set.ids[static_cast<size_t>(i)] == id) return true;
  }
  return false;
}

INT_PTR CALLBACK box_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer, which is why WM_PAINT tests it.
  Box* box = reinterpret_cast<Box*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<Box*>(lparam);
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      lay_out(dialog, *box);
      // The default button field counts from 0 in steps of 0x100, so MB_DEFBUTTON2 gives 1. An
      // index past the last button falls back to the first: MB_DEFBUTTON3 on a box with two
      // buttons gives 2, which is not below 2, so button 0 is used.
      size_t index = (box->type & MB_DEFMASK) >> 8;
      int def = box->set.ids[index < static_cast<size_t>(box->set.count) ? index : 0];
      SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(def), 0);
      SetFocus(GetDlgItem(dialog, def));
      // FALSE tells the dialog code that the focus has been set here and should stay.
      return FALSE;
    }
    case WM_PAINT: {
      // Without an icon there is nothing to draw, and the default handling completes the paint.
      if (box == nullptr || icon_kind(box->type) == 0) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      draw_icon(dc, box->icon, icon_kind(box->type));
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      // Escape and the close box answer Cancel where there is one; a box
      // with OK alone takes them as OK; others ignore them.
      if (id == IDCANCEL && !has_button(*box, IDCANCEL)) {
        if (box->set.count == 1) EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Ids that are not among the box's buttons are taken without closing it.
      if (has_button(*box, id)) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int message_box_window(const char* text, const char* caption, UINT type, void*) {
  UINT set = type & MB_TYPEMASK;
  // A type beyond the table shows no box and answers 0.
  if (set >= kMessageBoxButtons.size()) return 0;
  Box box;
  box.text = text;
  box.type = type;
  box.set = kMessageBoxButtons[set];
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  std::vector<ZwinDialogItem> items;
  items.push_back({"Static", text, kTextId, kChild | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 1, 1});
  for (int i = 0; i < box.set.count; ++i) {
    int id = box.set.ids[static_cast<size_t>(i)];
    // WS_GROUP on the first button starts a new group, so the arrow keys circle among the buttons
    // and do not reach the text control.
    const DWORD style = kChild | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0);
    items.push_back({"Button", label(id), id, style, 0, 0, 0, 1, 1});
  }
  // The template points into items and at the caption, so both must live until the modal call
  // returns.
  ZwinDialogTemplate tmpl{nullptr, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          0, 0, 0, 100, 50, caption, "MS Sans Serif", 8, items.data(),
                          static_cast<UINT>(items.size())};
  return static_cast<int>(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tmpl, GetActiveWindow(), box_proc,
                                                  reinterpret_cast<LPARAM>(&box)));
}

}  // namespace zwin::ui
