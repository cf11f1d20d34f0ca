// The base of controls, and the surfaces they sit on.

#include <algorithm>
#include <map>
#include <mutex>

#include "win/forms/form.h"

namespace zwin::forms {
namespace {

// Every windowed control's window is subclassed so that its keys reach the
// control's KeyDown and KeyPress first.
struct KeyedWindow {
  Control* control;
  WNDPROC base;
};

// Allocated once and never freed, like the map below, so a control destroyed while the program
// exits can still use them.
std::mutex& keyed_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<HWND, KeyedWindow>& keyed_windows() {
  static auto* windows = new std::map<HWND, KeyedWindow>;
  return *windows;
}

LRESULT CALLBACK keyed_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The entry is copied out and the lock dropped before fire_key runs: a handler may create or
  // destroy a control, and both take this same non-recursive mutex.
  KeyedWindow entry{};
  {
    std::lock_guard lock(keyed_mutex());
    auto it = keyed_windows().find(window);
    if (it == keyed_windows().end()) return DefWindowProcA(window, message, wparam, lparam);
    entry = it->second;
  }
  if (message == WM_KEYDOWN || message == WM_CHAR) {
    int key = static_cast<int>(wparam);
    if (!entry.control->fire_key(message, key)) return 0;
    // The handler may have changed the key, and the control's own procedure gets the new value: 97
    // turned into 65 makes an edit box receive A instead of a.
    wparam = static_cast<WPARAM>(key);
  }
  return CallWindowProcA(entry.base, window, message, wparam, lparam);
}

int key_shift_state() {
  int shift = 0;
  // GetKeyState sets the high bit of its short result while a key is down, which makes it
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) shift |= vbShiftMask;
  if (GetKeyState(VK_CONTROL) < 0) shift |= vbCtrlMask;
  if (GetKeyState(VK_MENU) < 0) shift |= vbAltMask;
  return shift;
}

}  // namespace

Control::Control(Surface& surface, std::string name, int index)
    : surface_(&surface), name_(std::move(name)), index_(index) {
  surface_->adopt(this);
}

// Leaves the surface first if that still exists, then puts the saved procedure back before
// DestroyWindow so that teardown messages bypass keyed_proc. A windowless control instead has its
// area on the surface redrawn.
Control::~Control() {
  if (surface_ != nullptr) surface_->forget(this);
  if (window_ != 0) {
    {
      std::lock_guard lock(keyed_mutex());
      auto it = keyed_windows().find(window_);
      if (it != keyed_windows().end()) {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.base));
        keyed_windows().erase(it);
      }
    }
    DestroyWindow(window_);
  }
  else invalidate_surface();
}

Form& Control::Parent() const { return surface_->owner_form(); }

// Needs a live surface_. Width and height are converted apart from the position, so a control
// keeps its pixel size when it moves.
RECT Control::pixel_rect() const {
  const int x = to_pixels_x(left_);
  const int y = to_pixels_y(top_) + surface_->origin_y();
  return RECT{x, y, x + to_pixels_x(width_), y + to_pixels_y(height_)};
}

// Derived constructors set width_ and height_ before calling this, since the rectangle is made
// from them. On failure window_ stays 0.
void Control::create_window(const char* window_class, DWORD style, const char* text, DWORD ex_style) {
  const RECT r = pixel_rect();
  style |= WS_CHILD | (visible_ ? WS_VISIBLE : 0);
  const int id = Parent().next_control_id();
  window_ = CreateWindowExA(ex_style, window_class, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            surface_->surface_window(), static_cast<HMENU>(id), 0, nullptr);
  if (window_ == 0) return;
  SendMessageA(window_, WM_SETFONT, static_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  if (!enabled_) EnableWindow(window_, FALSE);
  const auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window_, GWLP_WNDPROC));
  {
    std::lock_guard lock(keyed_mutex());
    // The entry must be in the map before the procedure is swapped, because keyed_proc sends the
    // messages of an unlisted window to DefWindowProcA, past the control's own procedure.
    keyed_windows()[window_] = KeyedWindow{this, base};
  }
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&keyed_proc));
}

// A handler that sets the key to 0 swallows the keystroke, as keyed_proc then returns without
// passing it on.
bool Control::fire_key(UINT message, int& key) {
  if (message == WM_KEYDOWN && OnKeyDown) OnKeyDown(key, key_shift_state());
  if (message == WM_CHAR && OnKeyPress) OnKeyPress(key);
  return key != 0;
}

bool Control::TabStop() const { return window_ != 0 && (GetWindowLongA(window_, GWL_STYLE) & WS_TABSTOP) != 0; }

void Control::SetTabStop(bool stop) {
  if (window_ == 0) return;
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  SetWindowLongA(window_, GWL_STYLE, stop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

// A negative width or height keeps the current one. The old area is invalidated before the fields
// change, while pixel_rect still describes it; apply_rect then deals with the new one.
void Control::Move(int left, int top, int width, int height) {
  invalidate_surface();
  left_ = left;
  top_ = top;
  if (width >= 0) width_ = width;
  if (height >= 0) height_ = height;
  apply_rect();
}

void Control::apply_rect() {
  if (window_ != 0) {
    const RECT r = pixel_rect();
    MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  } else {
    invalidate_surface();
  }
}

void Control::invalidate_surface() const {
  if (surface_ == nullptr || surface_->surface_window() == 0) return;
  RECT r = pixel_rect();
  InflateRect(&r, 2, 2);  // wide pens reach past the end points
  InvalidateRect(surface_->surface_window(), &r, TRUE);
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (window_ != 0) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
  else invalidate_surface();
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (window_ != 0) EnableWindow(window_, enabled ? TRUE : FALSE);
}

bool Control::SetFocus() {
  if (window_ == 0 || !visible_ || !enabled_) return false;
  ::SetFocus(window_);
  return GetFocus() == window_;
}

bool Control::on_parent_message(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

void Control::fire_mouse(const MouseEvent& event, WPARAM wparam, LPARAM lparam, int button) const {
  if (!event) return;
  int shift = 0;
  if ((wparam & MK_SHIFT) != 0) shift |= vbShiftMask;
  if ((wparam & MK_CONTROL) != 0) shift |= vbCtrlMask;
  // The wparam of a mouse message carries Shift and Control but not Alt.
  if (GetKeyState(VK_MENU) < 0) shift |= vbAltMask;
  // The casts keep the sign: while the mouse is captured, 0xFFFB means 5 pixels left of the window
  // and has to become -5, not 65531.
  const int x = static_cast<short>(LOWORD(lparam));
  const int y = static_cast<short>(HIWORD(lparam));
  event(button, shift, to_twips_x(x), to_twips_y(y));
}

Surface::~Surface() {
  // Controls may outlive their surface. They are not deleted here, and the null pointer keeps
  // their destructors from calling forget on it.
  for (Control* c : controls_) c->surface_ = nullptr;
}

void Surface::adopt(Control* control) { controls_.push_back(control); }

void Surface::forget(Control* control) { std::erase(controls_, control); }

Control* Surface::control_of(HWND window) const {
  // Windowless controls have an hwnd of 0, so a search for 0 would match the first of them.
  if (window == 0) return nullptr;
  for (Control* c : controls_) {
    if (c->hwnd() == window) return c;
  }
  return nullptr;
}

bool Surface::route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Command, scroll and colour messages carry the child's window in lparam, while WM_NOTIFY
  // carries a pointer to a header that names it. A menu command has 0 there and finds no control.
  HWND from = static_cast<HWND>(lparam);
  if (message == WM_NOTIFY && lparam != 0) from = reinterpret_cast<const NMHDR*>(lparam)->hwndFrom;
  Control* control = control_of(from);
  return control != nullptr && control->on_parent_message(message, wparam, lparam, result);
}

void Surface::paint_graphics(HDC dc) {
  // A handler of a control's paint cannot add or remove controls, but take a
  // copy all the same.
  const std::vector<Control*> now = controls_;
  // Children are painted in the order they were adopted, so a later one covers an earlier one.
  for (Control* c : now) {
    if (c->hwnd() == 0 && c->Visible()) c->paint(dc);
  }
}

}  // namespace zwin::forms
