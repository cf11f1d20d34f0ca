// The form: its window, loading and unloading, showing, the nested loop.

#include "win/forms/form.h"

#include <strings.h>

#include <algorithm>
#include <mutex>

#include "form_internal.h"
#include "win/forms/menu.h"

namespace zwin::forms {
namespace {

// Wraps a native window in a form object and drives its life. Both constructors end in
// make_window, which stores a handle-table token in the window; Form::of and the window procedure
// turn that token back into the object. Show calls Load first, and a modal Show then pumps
// messages in wait_until_hidden until the form is hidden, unloaded or destroyed. Unload hides the
// window but keeps it, so the form can be loaded again; the destructor destroys it. Public sizes
// and positions are twips, Win32 ones pixels.
constexpr char kFormClass[] = "ZwinForm";

void register_form_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Form::WindowProc;
    wc.lpszClassName = kFormClass;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClassA(&wc);
  });
}

DWORD style_of(int border_style) {
  switch (border_style) {
    case vbBSNone:
      return WS_POPUP | WS_CLIPCHILDREN;
    case vbFixedSingle:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    case vbFixedDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    default:
      return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  }
}

}  // namespace

std::string App::HelpFile;
std::string App::Title;

Form::Form(std::string caption, int width, int height, int border_style) {
  make_window(0, style_of(border_style), caption, to_pixels_x(width), to_pixels_y(height));
}

Form::Form(HWND parent, int width, int height) {
  make_window(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, "", to_pixels_x(width), to_pixels_y(height));
}

// If creation fails, window_ stays 0 and no token is registered. Messages sent while
// CreateWindowExA runs come before the token is stored, so they find no form.
void Form::make_window(HWND parent, DWORD style, const std::string& caption, int width, int height) {
  register_form_class();
  install_keyboard_hook();
  install_focus_hook();
  window_ = CreateWindowExA(0, kFormClass, caption.c_str(), style, 0, 0, width, height, parent, 0, 0, nullptr);
  if (window_ == 0) return;
  token_ = zwin_handle_register(kFormKind, this);
  SetWindowLongPtrA(window_, GWLP_USERDATA, static_cast<LONG_PTR>(token_));
}

Form::~Form() {
  menu_bar_.reset();
  if (window_ != 0) {
    // Cleared first, so the messages DestroyWindow sends no longer reach a form that is being torn
    // down.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (token_ != 0) zwin_handle_unregister(token_, kFormKind);
}

// Climbs from the window to the nearest one of the form class, so a form nested in another is
// found before the outer one. The class is checked because other windows may keep values of their
// own in GWLP_USERDATA.
Form* Form::of(HWND window) {
  for (HWND w = window; w != 0; w = GetParent(w)) {
    const auto token = static_cast<HANDLE>(GetWindowLongPtrA(w, GWLP_USERDATA));
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcasecmp(name, kFormClass) == 0) return zwin::resolve<Form>(token, kFormKind);
  }
  return nullptr;
}

void Form::Load() {
  if (loaded_) return;
  // Set before the handler runs, so an OnLoad that calls Show or Load does not start loading
  // again.
  loaded_ = true;
  resized_once_ = false;
  if (OnLoad) OnLoad();
}

void Form::Show(int style) {
  Load();
  if (!loaded_ || window_ == 0) return;  // Load unloaded it again
  const HWND active_before = GetActiveWindow();
  if (!ShowInTaskbar && GetWindow(window_, GW_OWNER) == 0) {
    const HWND active = GetActiveWindow();
    // A top-level window with an owner gets no taskbar button, so the active window is made the
    // owner before this one is shown.
    if (active != 0 && active != window_) SetWindowLongPtrA(window_, GWLP_HWNDPARENT, static_cast<LONG_PTR>(active));
  }
  const int state = WindowState();
  ShowWindow(window_, state == vbMinimized ? SW_SHOWMINIMIZED : state == vbMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  // The first Show after a Load fires OnResize, unless a WM_SIZE on the visible form already did
  // so through on_size.
  if (!resized_once_) {
    resized_once_ = true;
    if (OnResize) OnResize();
  }
  if (state != vbMinimized) SetForegroundWindow(window_);
  UpdateWindow(window_);
  if (style == vbModal) {
    // The thread's other top-level windows wait while the form is modal.
    std::vector<HWND> disabled = disable_other_windows(window_);
    wait_until_hidden(*this);
    // Only windows this call disabled are enabled again. If modal A has disabled the main window
    // and shows modal B, B disables just A, so closing B frees A while the main window still
    // waits.
    for (HWND w : disabled) EnableWindow(w, TRUE);
    // The modal form gone, the window active before it is active again
    // (or, when the form was active already, its owner or another of the
    // windows it made wait).
    const HWND active = GetActiveWindow();
    if (!Visible() && (active == 0 || active == window_)) {
      std::vector<HWND> candidates{active_before, GetWindow(window_, GW_OWNER)};
      candidates.insert(candidates.end(), disabled.begin(), disabled.end());
      for (HWND w : candidates) {
        if (w == 0 || w == window_ || !IsWindow(w) || !IsWindowVisible(w)) continue;
        SetForegroundWindow(w);
        break;
      }
    }
  }
}

void Form::Hide() {
  if (window_ != 0) ShowWindow(window_, SW_HIDE);
}

// Either handler can refuse by setting cancel to nonzero, which leaves the form loaded and returns
// false. A form that is not loaded counts as unloaded, and no handler runs.
bool Form::Unload(int mode) {
  if (!loaded_) return true;
  int cancel = 0;
  if (OnQueryUnload) OnQueryUnload(cancel, mode);
  if (cancel != 0) return false;
  if (OnUnload) OnUnload(cancel);
  if (cancel != 0) return false;
  loaded_ = false;
  Hide();
  return true;
}

bool Form::Visible() const { return window_ != 0 && IsWindowVisible(window_); }

std::string Form::Caption() const {
  char text[512] = "";
  if (window_ != 0) GetWindowTextA(window_, text, sizeof text);
  return text;
}

void Form::SetCaption(const std::string& caption) {
  if (window_ != 0) SetWindowTextA(window_, caption.c_str());
}

int Form::WindowState() const {
  if (window_ == 0) return vbNormal;
  if (IsIconic(window_)) return vbMinimized;
  if (IsZoomed(window_)) return vbMaximized;
  return vbNormal;
}

void Form::SetWindowState(int state) {
  if (window_ == 0) return;
  const bool shown = IsWindowVisible(window_);
  const int command = state == vbMinimized ? (shown ? SW_MINIMIZE : SW_SHOWMINNOACTIVE)
                      : state == vbMaximized ? SW_SHOWMAXIMIZED
                                             : SW_RESTORE;
  ShowWindow(window_, command);
  // ShowWindow made a hidden form visible to change its state, so it is hidden again; Show later
  // reads the state back through WindowState.
  if (!shown) ShowWindow(window_, SW_HIDE);
}

void Form::Move(int left, int top, int width, int height) {
  if (window_ == 0) return;
  RECT r{};
  GetWindowRect(window_, &r);
  const int w = width >= 0 ? to_pixels_x(width) : r.right - r.left;
  const int h = height >= 0 ? to_pixels_y(height) : r.bottom - r.top;
  MoveWindow(window_, to_pixels_x(left), to_pixels_y(top), w, h, TRUE);
}

namespace {
RECT window_rect(HWND window) {
  RECT r{};
  if (window != 0) GetWindowRect(window, &r);
  return r;
}
}  // namespace

int Form::Left() const { return to_twips_x(window_rect(window_).left); }
int Form::Top() const { return to_twips_y(window_rect(window_).top); }
int Form::Width() const {
  const RECT r = window_rect(window_);
  return to_twips_x(r.right - r.left);
}
int Form::Height() const {
  const RECT r = window_rect(window_);
  return to_twips_y(r.bottom - r.top);
}

int Form::ScaleWidth() const {
  RECT r{};
  if (window_ != 0) GetClientRect(window_, &r);
  return to_twips_x(r.right);
}

int Form::ScaleHeight() const {
  RECT r{};
  if (window_ != 0) GetClientRect(window_, &r);
  // The menu bar covers the top of the client area. With a client height of 10 pixels and a bar of
  // 20 the result is 0, not -10.
  return to_twips_y(std::max(0, static_cast<int>(r.bottom) - origin_y()));
}

void Form::SizeClientArea(int width, int height) {
  if (window_ == 0) return;
  RECT outer{}, client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  // The frame is what the window has beyond its client area: 316 outside and 300 inside gives 16,
  // so a client width of 400 pixels needs a window of 416.
  const int frame_x = (outer.right - outer.left) - client.right;
  const int frame_y = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(window_, 0, 0, 0, to_pixels_x(width) + frame_x, to_pixels_y(height) + frame_y + origin_y(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::origin_y() const { return menu_bar_ != nullptr ? menu_bar_->height() : 0; }

void Form::SetIcon(HICON icon) {
  constexpr WPARAM kBigIcon = 1;
  if (window_ != 0) SendMessageA(window_, WM_SETICON, kBigIcon, static_cast<LPARAM>(icon));
}

void Form::SetControlBox(bool on) {
  if (window_ == 0) return;
  constexpr LONG kBoxes = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  LONG next = on ? (style | WS_SYSMENU) : (style & ~kBoxes);
  if (next == style) return;
  SetWindowLongA(window_, GWL_STYLE, next);
  // Windows keeps the old frame until SWP_FRAMECHANGED makes it work the frame out again.
  SetWindowPos(window_, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool Form::ControlBox() const {
  return window_ != 0 && (GetWindowLongA(window_, GWL_STYLE) & WS_SYSMENU) != 0;
}

void Form::SetMousePointer(int pointer) {
  pointer_ = pointer;
  if (window_ != 0 && GetForegroundWindow() == window_) on_setcursor(window_);
}

void Form::SetMouseIcon(HCURSOR cursor) { custom_cursor_ = cursor; }

Menu& Form::AddMenu(const std::string& name, const std::string& caption) {
  const bool first = menu_bar_ == nullptr;
  if (first) menu_bar_ = std::make_unique<MenuBar>(*this);
  Menu& menu = menu_bar_->add(name, caption);
  if (first) {
    // Twips coordinates now start below the bar.
    const std::vector<Control*> now = controls();
    for (Control* c : now) c->relayout();
    on_size();
  }
  return menu;
}

void wait_until_hidden(Form& form) {
  const HWND window = form.hwnd();
  MSG msg;
  // IsWindow comes first, so the form is not touched here once its window is gone.
  while (IsWindow(window) && form.Loaded() && IsWindowVisible(window)) {
    const BOOL got = GetMessageA(&msg, 0, 0, 0);
    if (got <= 0) {
      // GetMessageA has taken WM_QUIT off the queue, so it is posted again with its exit code for
      // the loops outside this one.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace zwin::forms
