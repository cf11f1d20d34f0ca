// Frames and picture boxes: controls that hold controls.

#include <mutex>

#include "controls_internal.h"
#include "form_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

// Gives frames and picture boxes a common window class and does the drawing for both. A window's
// user data holds a handle token; the window procedure turns it back into the control, hands a
// picture box its messages whole, and for a frame routes child notifications and paints. The
// constructors set a size, create the window and then register the token; the destructors undo
// that link before the base destructor destroys the window. Picture box drawing calls share a
// device context field that is set only while WM_PAINT runs.
constexpr char kSurfaceClass[] = "ZwinFormSurface";

// Messages sent while the window is being created arrive before a token is stored. When no control
// is found, both casts give null and DefWindowProcA takes the message.
LRESULT CALLBACK surface_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* control =
      zwin::resolve<Control>(static_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA)), kSurfaceKind);
  if (auto* picture = dynamic_cast<PictureBox*>(control)) return picture->window_message(message, wparam, lparam);
  auto* frame = dynamic_cast<Frame*>(control);
  if (frame == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
      if (frame->route(message, wparam, lparam, &result)) return result;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      frame->paint_frame(dc);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

const char* surface_window_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    // No background brush is set, so the paint code of both controls has to fill the whole client
    // area itself.
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &surface_proc;
    wc.lpszClassName = kSurfaceClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClassA(&wc);
  });
  return kSurfaceClass;
}

// Runs once the window exists, and repaints it in full because a paint handled before the token
// was stored would have skipped the control's own drawing. Returns 0 without registering when the
// window could not be created.
HANDLE register_surface_window(HWND window, Control* control) {
  if (window == 0) return 0;
  const HANDLE token = zwin_handle_register(kSurfaceKind, control);
  SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(token));
  InvalidateRect(window, nullptr, TRUE);
  return token;
}

void unregister_surface_window(HWND window, HANDLE token) {
  // The user data is cleared before the token is released, so the window does not hold a token
  // that is already gone.
  if (window != 0) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  if (token != 0) zwin_handle_unregister(token, kSurfaceKind);
}

// --- Frame -------------------------------------------------------------------

Frame::Frame(Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index), caption_(std::move(caption)) {
  // Sizes are in twips: at 96 dpi a pixel is 15 twips, so this is 161 by 97 pixels. They must be
  // set before create_window, which reads them through pixel_rect.
  width_ = 2415;
  height_ = 1455;
  create_window(surface_window_class(), WS_CLIPCHILDREN, caption_.c_str());
  token_ = register_surface_window(window_, this);
}

Frame::~Frame() {
  unregister_surface_window(window_, token_);
}

// A repaint is enough, since paint_frame draws caption_ and not the window's own text.
void Frame::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_ != 0) InvalidateRect(window_, nullptr, TRUE);
}

// Passes timer messages to every child, and through nested frames and picture boxes to theirs. It
// returns false whatever the children answered. The loop walks a copy, so a handler that changes
// the list does not disturb the iteration.
bool Frame::on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message != WM_TIMER) return false;
  const std::vector<Control*> now = controls();
  for (Control* c : now) c->on_parent_message(message, wparam, lparam, result);
  return false;
}

void Frame::paint_frame(HDC dc) {
  RECT client{};
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE text{};
  GetTextExtentPoint32A(dc, "M", 1, &text);
  // The top edge sits at half the text height so that it runs through the middle of the caption:
  // with 16 pixel text the edge is at 8 and the label spans 0 to 16.
  RECT border{client.left, client.top + text.cy / 2, client.right, client.bottom};
  DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
  if (!caption_.empty()) {
    RECT label{8, 0, client.right - 8, text.cy};
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The opaque background covers the etched line behind the text, and the added spaces leave a
    // small gap on both sides.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, GetSysColor(enabled_ ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, (" " + caption_ + " ").c_str(), -1, &label, DT_LEFT | DT_SINGLELINE);
  }
  paint_graphics(dc);
}

// --- PictureBox --------------------------------------------------------------

PictureBox::PictureBox(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 1215;
  create_window(surface_window_class(), WS_CLIPCHILDREN | WS_BORDER, "");
  token_ = register_surface_window(window_, this);
}

PictureBox::~PictureBox() { unregister_surface_window(window_, token_); }

void PictureBox::SetBackColor(COLORREF colour) {
  back_ = colour;
  if (window_ != 0) InvalidateRect(window_, nullptr, TRUE);
}

// Measures the client area, so the border is left out: a new box is 81 pixels wide at 96 dpi, its
// client area 79, which makes 1185 twips.
int PictureBox::ScaleWidth() const {
  RECT r{};
  if (window_ != 0) GetClientRect(window_, &r);
  return to_twips_x(r.right);
}

int PictureBox::ScaleHeight() const {
  RECT r{};
  if (window_ != 0) GetClientRect(window_, &r);
  return to_twips_y(r.bottom);
}

// During WM_PAINT this lends out the context from BeginPaint, which the caller must not release.
// At other times it fetches a new one, and *release tells the caller to give it back with
// ReleaseDC.
HDC PictureBox::drawing_dc(bool* release) const {
  *release = paint_dc_ == 0;
  return paint_dc_ != 0 ? paint_dc_ : GetDC(window_);
}

// Takes twips; a colour of -1 stands for ForeColor. What is drawn outside OnPaint lasts only until
// the next WM_PAINT clears the box.
void PictureBox::Line(int x1, int y1, int x2, int y2, COLORREF colour, bool box) {
  if (window_ == 0) return;
  bool release = false;
  HDC dc = drawing_dc(&release);
  const HPEN pen = CreatePen(PS_SOLID, DrawWidth, colour == static_cast<COLORREF>(-1) ? ForeColor : colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  const int ax = to_pixels_x(x1), ay = to_pixels_y(y1), bx = to_pixels_x(x2), by = to_pixels_y(y2);
  if (box) {
    // The first corner is repeated to close the outline; Polyline does not fill it.
    const POINT corners[] = {{ax, ay}, {bx, ay}, {bx, by}, {ax, by}, {ax, ay}};
    Polyline(dc, corners, 5);
  } else {
    MoveToEx(dc, ax, ay, nullptr);
    LineTo(dc, bx, by);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  if (release) ReleaseDC(window_, dc);
  CurrentX = x2;
  CurrentY = y2;
}

void PictureBox::Print(const std::string& text) {
  if (window_ == 0) return;
  bool release = false;
  HDC dc = drawing_dc(&release);
  const HFONT font = make_font(Font);
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ForeColor);
  TextOutA(dc, to_pixels_x(CurrentX), to_pixels_y(CurrentY), text.c_str(), static_cast<int>(text.size()));
  SIZE size{};
  // An empty text is measured as a space, so that printing it still moves down one line.
  GetTextExtentPoint32A(dc, text.empty() ? " " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  if (release) ReleaseDC(window_, dc);
  CurrentX = 0;
  // With 16 pixel text at 96 dpi this adds 240 twips.
  CurrentY += to_twips_y(size.cy);
}

void PictureBox::Cls() {
  CurrentX = CurrentY = 0;
  if (window_ == 0) return;
  bool release = false;
  HDC dc = drawing_dc(&release);
  RECT client{};
  GetClientRect(window_, &client);
  const HBRUSH brush = CreateSolidBrush(back_);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  if (release) ReleaseDC(window_, dc);
}

// Uses the screen's context, so it works without a window, and selects the same Font as Print so
// that the two agree.
int PictureBox::TextWidth(const std::string& text) const {
  HDC dc = GetDC(0);
  const HFONT font = make_font(Font);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(0, dc);
  return to_twips_x(size.cx);
}

int PictureBox::TextHeight(const std::string& text) const {
  HDC dc = GetDC(0);
  const HFONT font = make_font(Font);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.empty() ? " " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(0, dc);
  return to_twips_y(size.cy);
}

bool PictureBox::on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message != WM_TIMER) return false;
  const std::vector<Control*> now = controls();
  for (Control* c : now) c->on_parent_message(message, wparam, lparam, result);
  return false;
}

LRESULT PictureBox::window_message(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (route(message, wparam, lparam, &result)) return result;
      break;
    case WM_ERASEBKGND:
      // Cls fills the whole client area in WM_PAINT, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // While paint_dc_ is set, Line, Print and Cls called from OnPaint draw into this context. It
      // has to be zeroed after EndPaint, when the context is no longer valid.
      paint_dc_ = BeginPaint(window_, &ps);
      // Cls also resets the current position, so OnPaint starts at the top left. Windowless
      // children are drawn last, on top.
      Cls();
      if (OnPaint) OnPaint();
      paint_graphics(paint_dc_);
      EndPaint(window_, &ps);
      paint_dc_ = 0;
      return 0;
    }
    case WM_LBUTTONDOWN:
      fire_mouse(OnMouseDown, wparam, lparam, vbLeftButton);
      return 0;
    case WM_RBUTTONDOWN:
      fire_mouse(OnMouseDown, wparam, lparam, vbRightButton);
      return 0;
    case WM_LBUTTONUP:
      fire_mouse(OnMouseUp, wparam, lparam, vbLeftButton);
      return 0;
    case WM_RBUTTONUP:
      fire_mouse(OnMouseUp, wparam, lparam, vbRightButton);
      return 0;
    case WM_MOUSEMOVE:
      // With both buttons held, the left one is reported.
      fire_mouse(OnMouseMove, wparam, lparam, (wparam & MK_LBUTTON) ? vbLeftButton : (wparam & MK_RBUTTON) ? vbRightButton : 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

}  // namespace zwin::forms
