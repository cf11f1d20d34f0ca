/*
 * Gives the wizard's pages a shared window base. A derived constructor calls CreateForm first and
 * then Child for each control, since a child needs the parent's handle. Messages arrive at the
 * static Procedure, which finds the object through the window's user data and passes them to the
 * virtual OnMessage, or to OnClose for WM_CLOSE. The destructor cuts that link before it destroys
 * the window.
 */
#include "form.h"

#include <vector>

namespace uploader {

namespace {

constexpr char kFormClass[] = "ZvSettingsUploaderForm";
constexpr int kTwipsPerInch = 1440;

void register_class() {
  // A function-local static registers the class once, however many forms are created.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

int TwipsToPixels(int twips) {
  HDC screen = GetDC(0);
  const int dpi = screen != 0 ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != 0) ReleaseDC(0, screen);
  // Adding half the divisor rounds to the nearest pixel: 4905 twips at 120 dots per inch are
  // 408.75 pixels and give 409.
  return (twips * (dpi > 0 ? dpi : 96) + kTwipsPerInch / 2) / kTwipsPerInch;
}

std::string WindowText(HWND window) {
  // The extra byte holds the terminating NUL, so an empty window still has a valid buffer.
  std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1);
  GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

Form::~Form() {
  if (window_ != 0 && IsWindow(window_)) {
    // The derived part is already gone here. With the pointer cleared, messages sent by
    // DestroyWindow go to the default procedure instead of a virtual call on a dying object.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Form::Show(bool shown) {
  if (window_ != 0) ShowWindow(window_, shown ? SW_SHOW : SW_HIDE);
}

void Form::CreateForm(const char* caption, int width_twips, int height_twips) {
  register_class();
  window_ = CreateWindowExA(0, kFormClass, caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 80, 60,
                            TwipsToPixels(width_twips), TwipsToPixels(height_twips), 0, 0, 0, nullptr);
  // The pointer is stored before the procedure is swapped in. Messages sent during creation itself
  // never reach OnMessage.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form::Procedure));
}

HWND Form::Child(const char* window_class, const char* text, DWORD style, int x, int y, int w, int h, int id) {
  HWND child = CreateWindowExA(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window_,
                               static_cast<HMENU>(id), 0, nullptr);
  SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

int Form::ClientHeight() const {
  RECT client{};
  GetClientRect(window_, &client);
  return client.bottom - client.top;
}

LRESULT Form::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window_, message, wparam, lparam);
}

LRESULT CALLBACK Form::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  if (message == WM_CLOSE) {
    // Handled here because the default procedure would destroy the window on WM_CLOSE.
    form->OnClose();
    return 0;
  }
  return form->OnMessage(message, wparam, lparam);
}

}  // namespace uploader
