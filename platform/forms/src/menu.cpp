// The form's menu bar and its drop-down lists.

#include "win/forms/menu.h"

#include <algorithm>
#include <mutex>

#include "form_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

constexpr char kBarClass[] = "ZwinFormMenuBar";
constexpr char kDropClass[] = "ZwinFormMenuDrop";
constexpr int kBarHeight = 20;
constexpr int kItemHeight = 20;
constexpr int kTitlePadding = 8;
constexpr int kCheckColumn = 20;
constexpr int kDropWidth = 160;

// Each MenuBar constructor calls this, but the classes are registered once per process. One
// WNDCLASSA serves both: after the first registration just the procedure and the name are changed.
void register_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MenuBar::BarProc;
    wc.lpszClassName = kBarClass;
    wc.hbrBackground = GetSysColorBrush(COLOR_MENU);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClassA(&wc);
    wc.lpfnWndProc = &MenuBar::DropProc;
    wc.lpszClassName = kDropClass;
    RegisterClassA(&wc);
  });
}

// The windows carry a handle token, not a pointer. The window procedures must expect null, because
// messages also arrive while a window is being created and after its user data was set back to 0.
MenuBar* bar_of(HWND window) {
  return zwin::resolve<MenuBar>(static_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA)), kMenuKind);
}

// Measures the caption as DrawTextA shows it: an '&' is dropped and the character after it kept,
// so "&Zoom" is measured as "Zoom" and "A&&B" as "A&B". An '&' at the very end has nothing to mark
// and is counted.
int text_width(HDC dc, const std::string& caption) {
  std::string shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  SIZE size{};
  GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  return size.cx;
}

// Draws the same two strokes twice, one pixel apart, for a tick two pixels thick. It uses the pen
// the caller has selected; paint_drop selects the black one.
void draw_tick(HDC dc, int x, int y) {
  const POINT points[] = {{x, y + 4}, {x + 3, y + 7}, {x + 9, y + 1}};
  for (int d = 0; d < 2; ++d) {
    MoveToEx(dc, points[0].x, points[0].y + d, nullptr);
    LineTo(dc, points[1].x, points[1].y + d);
    LineTo(dc, points[2].x, points[2].y + d);
  }
}

}  // namespace

MenuItem::MenuItem(Menu& menu, std::string name, int index, std::string caption)
    : Caption(std::move(caption)), menu_(menu), name_(std::move(name)), index_(index) {}

std::string MenuItem::ShortcutText() const {
  if (ShortcutKey == 0) return "";
  std::string text;
  if (ShortcutShift & vbCtrlMask) text += "Ctrl+";
  if (ShortcutShift & vbShiftMask) text += "Shift+";
  if (ShortcutShift & vbAltMask) text += "Alt+";
  // The range covers F1 to F24; VK_F1 + 4 gives "F5".
  if (ShortcutKey >= VK_F1 && ShortcutKey <= VK_F1 + 23) return text + "F" + std::to_string(ShortcutKey - VK_F1 + 1);
  if (ShortcutKey == VK_DELETE) return text + "Del";
  if (ShortcutKey == VK_INSERT) return text + "Ins";
  // Letter and digit keys have virtual key codes equal to their upper-case characters, so 'O' with
  // vbCtrlMask becomes "Ctrl+O".
  return text + static_cast<char>(ShortcutKey);
}

// Mouse and shortcut both end here, so the state of the item and of its menu is checked at this
// one point. A refused click does nothing and reports nothing.
void MenuItem::Click() {
  if (!Enabled || !Visible || !menu_.Enabled) return;
  if (OnClick) OnClick();
}

MenuItem& Menu::Add(const std::string& name, int index, const std::string& caption) {
  // Items are held by unique_ptr, so the returned reference stays valid when the vector grows.
  items_.push_back(std::make_unique<MenuItem>(*this, name, index, caption));
  return *items_.back();
}

// Items of an array share a name and differ by index, so both must match. The first match wins;
// null means there is none.
MenuItem* Menu::Item(const std::string& name, int index) const {
  for (auto& i : items_) {
    if (i->Name() == name && i->Index() == index) return i.get();
  }
  return nullptr;
}

// Gives the items in the order they were added, hidden and disabled ones included.
std::vector<MenuItem*> Menu::Array(const std::string& name) const {
  std::vector<MenuItem*> out;
  for (auto& i : items_) {
    if (i->Name() == name) out.push_back(i.get());
  }
  return out;
}

MenuBar::MenuBar(Form& form) : form_(form) {
  register_classes();
  // The token comes first because the window's user data is set from it. Until that is done,
  // BarProc finds no MenuBar and gives the messages of creation to DefWindowProcA.
  token_ = zwin_handle_register(kMenuKind, this);
  RECT client{};
  GetClientRect(form.hwnd(), &client);
  bar_ = CreateWindowExA(0, kBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, kBarHeight, form.hwnd(), 0, 0,
                         nullptr);
  if (bar_ != 0) SetWindowLongPtrA(bar_, GWLP_USERDATA, static_cast<LONG_PTR>(token_));
}

// The open list goes first, while the object is still whole. The bar's user data is cleared before
// DestroyWindow, so that the messages of destruction no longer reach this object, and the token is
// given back last.
MenuBar::~MenuBar() {
  close();
  if (bar_ != 0) {
    SetWindowLongPtrA(bar_, GWLP_USERDATA, 0);
    DestroyWindow(bar_);
  }
  zwin_handle_unregister(token_, kMenuKind);
}

Menu& MenuBar::add(const std::string& name, const std::string& caption) {
  menus_.push_back(std::make_unique<Menu>(form_, name, caption));
  if (bar_ != 0) InvalidateRect(bar_, nullptr, TRUE);
  return *menus_.back();
}

Menu* MenuBar::menu(const std::string& name) const {
  for (auto& m : menus_) {
    if (m->Name() == name) return m.get();
  }
  return nullptr;
}

// The bar takes room just when at least one menu is visible. layout hides the window when this is
// 0.
int MenuBar::height() const {
  const bool any = std::any_of(menus_.begin(), menus_.end(), [](auto& m) { return m->Visible; });
  return any ? kBarHeight : 0;
}

void MenuBar::layout() {
  if (bar_ == 0) return;
  RECT client{};
  GetClientRect(form_.hwnd(), &client);
  MoveWindow(bar_, 0, 0, client.right, kBarHeight, TRUE);
  // SW_SHOWNA shows the bar without activating it.
  ShowWindow(bar_, height() > 0 ? SW_SHOWNA : SW_HIDE);
}

// A title starts where the visible titles before it end; hidden ones take no width. With text
// widths of 30 and 40 pixels the first title spans 0 to 46 and the second 46 to 102. A hidden or
// unknown position gives an empty rectangle, which painting and hit testing rely on.
RECT MenuBar::title_rect(size_t position) const {
  RECT r{};
  if (position >= menus_.size() || !menus_[position]->Visible || bar_ == 0) return r;
  HDC dc = GetDC(bar_);
  // Must be the font paint_bar draws with, or the measured widths would not fit the titles.
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int x = 0;
  for (size_t i = 0; i <= position; ++i) {
    if (!menus_[i]->Visible) continue;
    const int w = text_width(dc, menus_[i]->Caption) + 2 * kTitlePadding;
    if (i == position) r = RECT{x, 0, x + w, kBarHeight};
    x += w;
  }
  ReleaseDC(bar_, dc);
  return r;
}

// The rows of the open list. The window's height, the painting and the hit test all use this same
// sequence, so a row number means the same item in each of them while visibility stays unchanged.
std::vector<MenuItem*> MenuBar::shown_items() const {
  std::vector<MenuItem*> out;
  if (open_ >= menus_.size()) return out;
  for (auto& i : menus_[open_]->items()) {
    if (i->Visible) out.push_back(i.get());
  }
  return out;
}

HWND MenuBar::open(size_t position) {
  if (position >= menus_.size() || !menus_[position]->Visible || !menus_[position]->Enabled) {
    close();
    return 0;
  }
  const RECT title = title_rect(position);
  POINT corner{title.left, title.bottom};
  // The list is a popup window, which is placed in screen coordinates, so the lower left corner of
  // the title is converted first.
  ClientToScreen(bar_, &corner);
  return open_at(position, corner);
}

int MenuBar::position_of(const Menu& menu) const {
  for (size_t i = 0; i < menus_.size(); ++i) {
    if (menus_[i].get() == &menu) return static_cast<int>(i);
  }
  return -1;
}

// The first item with this key and exactly this shift state takes the key: an item on Ctrl+S does
// not answer Ctrl+Shift+S. The result is true even if Click refuses to run, so the key counts as
// used. Items without a shortcut have key 0 and are skipped.
bool MenuBar::run_shortcut(int key, int shift) {
  for (const auto& menu : menus_) {
    for (const auto& item : menu->items()) {
      if (item->ShortcutKey == 0 || item->ShortcutKey != key || item->ShortcutShift != shift) continue;
      close();
      item->Click();  // a disabled or hidden item, or one of a disabled menu, runs nothing
      return true;
    }
  }
  return false;
}

// Drops a menu at any point of the screen. Visible is not asked here, unlike in open, so a menu
// that is hidden on the bar can still be shown this way. An unknown position or a disabled menu
// leaves everything closed.
HWND MenuBar::open_at(size_t position, POINT corner) {
  close();
  if (position >= menus_.size() || !menus_[position]->Enabled) return 0;
  // Must be set before shown_items is called, which reads it to find the menu.
  open_ = position;
  const size_t count = shown_items().size();
  // The 2 extra pixels are the border above and below the rows: three items make a window 62 high
  // with a client area of 60.
  drop_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDropClass, "", WS_POPUP | WS_BORDER, corner.x, corner.y,
                          kDropWidth, static_cast<int>(count) * kItemHeight + 2, form_.hwnd(), 0, 0, nullptr);
  if (drop_ == 0) return 0;
  SetWindowLongPtrA(drop_, GWLP_USERDATA, static_cast<LONG_PTR>(token_));
  ShowWindow(drop_, SW_SHOWNA);
  UpdateWindow(drop_);
  // With the capture, clicks outside the list are sent to it as well, and drop_message can close
  // it on them.
  SetCapture(drop_);
  return drop_;
}

void MenuBar::close() {
  if (drop_ == 0) return;
  const HWND drop = drop_;
  // Cleared before the window goes, because ReleaseCapture and DestroyWindow send messages to it
  // at once. DropProc then sees that the window is no longer the open list, and a nested close
  // returns immediately.
  drop_ = 0;
  if (GetCapture() == drop) ReleaseCapture();
  SetWindowLongPtrA(drop, GWLP_USERDATA, 0);
  DestroyWindow(drop);
}

RECT MenuBar::item_rect(const MenuItem& item) const {
  const std::vector<MenuItem*> shown = shown_items();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == &item) {
      const int top = static_cast<int>(i) * kItemHeight;
      // The width is that of the client area, without the border's pixel on either side. The third
      // shown row spans 40 to 60.
      return RECT{0, top, kDropWidth - 2, top + kItemHeight};
    }
  }
  return RECT{};
}

MenuItem* MenuBar::item_at(POINT client) const {
  RECT inside{};
  GetClientRect(drop_, &inside);
  // Captured clicks may lie outside the window. Without this check a y of -5 would divide to row 0
  // and hit the first item.
  if (!PtInRect(&inside, client)) return nullptr;
  const std::vector<MenuItem*> shown = shown_items();
  const size_t row = static_cast<size_t>(client.y / kItemHeight);
  return row < shown.size() ? shown[row] : nullptr;
}

void MenuBar::paint_bar(HDC dc) {
  RECT client{};
  GetClientRect(bar_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < menus_.size(); ++i) {
    RECT r = title_rect(i);
    // An empty rectangle means a hidden menu.
    if (r.right == r.left) continue;
    SetTextColor(dc, GetSysColor(menus_[i]->Enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, menus_[i]->Caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void MenuBar::paint_drop(HDC dc) {
  RECT client{};
  GetClientRect(drop_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetBkMode(dc, TRANSPARENT);
  for (MenuItem* item : shown_items()) {
    RECT r = item_rect(*item);
    // The tick is 9 pixels wide and starts at 6, so it ends before the text, which begins at
    // kCheckColumn.
    if (item->Checked) draw_tick(dc, r.left + 6, r.top + 6);
    r.left += kCheckColumn;
    SetTextColor(dc, GetSysColor(item->Enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, item->Caption.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const std::string shortcut = item->ShortcutText();
    if (!shortcut.empty()) {
      // Keeps the shortcut 10 pixels away from the right edge.
      r.right -= kCheckColumn / 2;
      DrawTextA(dc, shortcut.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

LRESULT CALLBACK MenuBar::BarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MenuBar* bar = bar_of(window);
  if (bar == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return bar->bar_message(message, wparam, lparam);
}

LRESULT CALLBACK MenuBar::DropProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MenuBar* bar = bar_of(window);
  // Besides the token, the window must still be the open list; one that close has already let go
  // gets default handling.
  if (bar == nullptr || bar->drop_ != window) return DefWindowProcA(window, message, wparam, lparam);
  return bar->drop_message(message, wparam, lparam);
}

LRESULT MenuBar::bar_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(bar_, &ps);
    paint_bar(dc);
    EndPaint(bar_, &ps);
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    // The coordinates are signed 16-bit values; without the cast to short a negative one would
    // turn into a large positive number.
    const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    for (size_t i = 0; i < menus_.size(); ++i) {
      RECT r = title_rect(i);
      if (PtInRect(&r, p)) {
        // open also closes a list that was showing, and opens nothing for a disabled menu.
        open(i);
        break;
      }
    }
    return 0;
  }
  return DefWindowProcA(bar_, message, wparam, lparam);
}

LRESULT MenuBar::drop_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(drop_, &ps);
      paint_drop(dc);
      EndPaint(drop_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (item_at(p) == nullptr) close();  // a click outside the list
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      MenuItem* item = item_at(p);
      // A release outside the list must not close it: after a press on a title, the release of
      // that same click arrives here through the capture. A disabled item leaves the list open
      // too.
      if (item == nullptr || !item->Enabled) return 0;
      close();  // before the handler, which may open a dialog
      item->Click();
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) close();
      return 0;
    case WM_CAPTURECHANGED:
      return 0;
    default:
      return DefWindowProcA(drop_, message, wparam, lparam);
  }
}

}  // namespace zwin::forms
