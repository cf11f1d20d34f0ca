// Timers and the common controls: tab strip, slider, up-down, status bar.

#include <ctime>
#include <unordered_map>

#include "controls_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

// Timer ids of forms start high so they meet no id a form's own code uses.
UINT_PTR next_timer_id() {
  // One counter serves the Timer controls and the status bars' clocks. It is raised before use, so
  // the first id is 0x5F01, and a WM_TIMER still queued for a destroyed timer does not match a
  // newer one.
  static UINT_PTR next = 0x5F00;
  return ++next;
}

// Sliders by window, for their subclass procedure.
std::unordered_map<HWND, Slider*>& sliders() {
  // One map per thread is enough, because a window's messages are handled on the thread that
  // created it.
  static thread_local std::unordered_map<HWND, Slider*> map;
  return map;
}

// The window procedure put in front of the trackbar's own. It finds the Slider by its window; a
// window that is not in the map gets the default handling.
LRESULT CALLBACK slider_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto it = sliders().find(window);
  if (it == sliders().end()) return DefWindowProcA(window, message, wparam, lparam);
  return it->second->subclass_message(message, wparam, lparam);
}

}  // namespace

// --- Timer -------------------------------------------------------------------

Timer::Timer(Surface& surface, std::string name, int index)
    : Control(surface, std::move(name), index), id_(next_timer_id()) {
  visible_ = false;
}

// The timer runs on the form's window, which can outlive this control, so it has to be stopped
// here.
Timer::~Timer() { KillTimer(Parent().hwnd(), id_); }

void Timer::SetInterval(int milliseconds) {
  interval_ = std::max(0, milliseconds);
  rearm();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  rearm();
}

// Stops the timer and starts it again only when it is enabled with an interval above 0. Each call
// begins a full new interval, so setting the same interval again postpones the next tick.
void Timer::rearm() {
  KillTimer(Parent().hwnd(), id_);
  if (enabled_ && interval_ > 0) SetTimer(Parent().hwnd(), id_, static_cast<UINT>(interval_), nullptr);
}

bool Timer::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message != WM_TIMER || wparam != id_) return false;
  // KillTimer leaves a WM_TIMER that is already queued, so a tick can still arrive after
  // disabling; it is taken without firing the event.
  if (enabled_ && interval_ > 0 && OnTimer) OnTimer();
  return true;
}

// --- TabStrip ----------------------------------------------------------------

TabStrip::TabStrip(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 3615;
  height_ = 2415;
  create_window(WC_TABCONTROLA, WS_TABSTOP | WS_CLIPSIBLINGS, "");
}

void TabStrip::AddTab(const std::string& caption) {
  if (window_ == 0) return;
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  SendMessageA(window_, TCM_INSERTITEMA, static_cast<WPARAM>(TabCount()), reinterpret_cast<LPARAM>(&item));
}

bool TabStrip::InsertTab(int tab, const std::string& caption) {
  // Tabs count from 1 here and from 0 in the tab control's messages. With three tabs, 4 is still
  // allowed and appends.
  if (window_ == 0 || tab < 1 || tab > TabCount() + 1) return false;
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  return SendMessageA(window_, TCM_INSERTITEMA, static_cast<WPARAM>(tab - 1), reinterpret_cast<LPARAM>(&item)) >= 0;
}

bool TabStrip::RemoveTab(int tab) {
  if (window_ == 0 || tab < 1 || tab > TabCount()) return false;
  return SendMessageA(window_, TCM_DELETEITEM, static_cast<WPARAM>(tab - 1), 0) != 0;
}

void TabStrip::SetTabCaption(int tab, const std::string& caption) {
  if (window_ == 0 || tab < 1 || tab > TabCount()) return;
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  SendMessageA(window_, TCM_SETITEMA, static_cast<WPARAM>(tab - 1), reinterpret_cast<LPARAM>(&item));
}

int TabStrip::TabCount() const {
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string TabStrip::TabCaption(int tab) const {
  // Starts empty, so a tab that does not exist gives "". A caption is cut at 255 characters, the
  // last byte being the terminator.
  char text[256] = "";
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (window_ != 0) SendMessageA(window_, TCM_GETITEMA, static_cast<WPARAM>(tab - 1), reinterpret_cast<LPARAM>(&item));
  return text;
}

int TabStrip::SelectedItem() const {
  // With no tab selected the control answers -1, which becomes 0.
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, TCM_GETCURSEL, 0, 0)) + 1 : 0;
}

void TabStrip::SetSelectedItem(int tab) {
  if (window_ == 0 || tab < 1 || tab > TabCount()) return;
  SendMessageA(window_, TCM_SETCURSEL, static_cast<WPARAM>(tab - 1), 0);
  // TCM_SETCURSEL sends the parent no TCN_SELCHANGE, so the event is fired here.
  if (OnClick) OnClick();
}

bool TabStrip::on_parent_message(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  if (message != WM_NOTIFY) return false;
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  if (header->code == TCN_SELCHANGE && OnClick) OnClick();
  // For TCN_SELCHANGING, 0 lets the selection change go ahead.
  if (result != nullptr) *result = 0;
  return true;
}

// --- Slider ------------------------------------------------------------------

Slider::Slider(Surface& surface, std::string name, int index, bool vertical)
    : Control(surface, std::move(name), index) {
  width_ = vertical ? 630 : 2415;
  height_ = vertical ? 2415 : 630;
  create_window(TRACKBAR_CLASSA, WS_TABSTOP | (vertical ? TBS_VERT : TBS_HORZ) | TBS_AUTOTICKS, "");
  if (window_ != 0) {
    // The map entry comes before the procedure is swapped, so slider_proc can find this object
    // from its first message. The map holds the bare address, which the destructor must remove.
    sliders()[window_] = this;
    base_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&slider_proc)));
    SendMessageA(window_, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageA(window_, TBM_SETRANGEMAX, TRUE, 10);
  }
}

Slider::~Slider() {
  if (window_ != 0) {
    // Puts the trackbar's own procedure back first, so later messages to the window no longer
    // reach this object.
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base_));
    sliders().erase(window_);
  }
}

int Slider::Min() const { return window_ != 0 ? static_cast<int>(SendMessageA(window_, TBM_GETRANGEMIN, 0, 0)) : 0; }
int Slider::Max() const { return window_ != 0 ? static_cast<int>(SendMessageA(window_, TBM_GETRANGEMAX, 0, 0)) : 0; }

void Slider::SetRange(int min, int max) {
  if (window_ == 0) return;
  SendMessageA(window_, TBM_SETRANGEMIN, FALSE, min);
  SendMessageA(window_, TBM_SETRANGEMAX, TRUE, max);
  // The trackbar pulls its position into the new range. Recording the result keeps that move from
  // counting as a change: at 10, a new range of 0 to 5 gives position 5 and no OnChange.
  last_ = Value();
}

int Slider::Value() const { return window_ != 0 ? static_cast<int>(SendMessageA(window_, TBM_GETPOS, 0, 0)) : 0; }

void Slider::SetValue(int value) {
  if (window_ == 0) return;
  SendMessageA(window_, TBM_SETPOS, TRUE, value);
  // Compares the position the trackbar really took, not the value asked for: at 10 in a range of 0
  // to 10, SetValue(50) fires nothing. last_ is updated before the event, so a handler that sets
  // the same value again does not recurse.
  if (Value() != last_) {
    last_ = Value();
    if (OnChange) OnChange();
  }
}

void Slider::SetSmallChange(int step) {
  if (window_ != 0) SendMessageA(window_, TBM_SETLINESIZE, 0, step);
}
void Slider::SetLargeChange(int step) {
  if (window_ != 0) SendMessageA(window_, TBM_SETPAGESIZE, 0, step);
}
void Slider::SetTickFrequency(int frequency) {
  if (window_ != 0) SendMessageA(window_, TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
}

// Turns the trackbar's scroll messages into events. OnScroll fires for each one except the closing
// TB_ENDTRACK; OnChange waits for the end of a drag or key press. A drag ends with
// TB_THUMBPOSITION and then TB_ENDTRACK, and comparing with last_ keeps the second from firing
// OnChange again.
bool Slider::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message != WM_HSCROLL && message != WM_VSCROLL) return false;
  if (LOWORD(wparam) != TB_ENDTRACK && OnScroll) OnScroll();
  if (LOWORD(wparam) == TB_ENDTRACK || LOWORD(wparam) == TB_THUMBPOSITION) {
    if (Value() != last_) {
      last_ = Value();
      if (OnChange) OnChange();
    }
  }
  return true;
}

LRESULT Slider::subclass_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Both are copied because a mouse handler may destroy the slider; after the base call the map,
  // not a member, tells whether it still exists.
  const HWND window = window_;
  const WNDPROC base = base_;
  // The event fires before the trackbar moves on a press and after it on a
  // release, as the operator sees them.
  if (message == WM_LBUTTONDOWN) fire_mouse(OnMouseDown, wparam, lparam, vbLeftButton);
  const LRESULT result = CallWindowProcA(base, window, message, wparam, lparam);
  if (message == WM_LBUTTONUP && sliders().count(window) != 0) fire_mouse(OnMouseUp, wparam, lparam, vbLeftButton);
  return result;
}

// --- UpDown ------------------------------------------------------------------

UpDown::UpDown(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 255;
  height_ = 375;
  create_window(UPDOWN_CLASSA, UDS_ARROWKEYS, "");
  if (window_ != 0) SendMessageA(window_, UDM_SETRANGE32, 0, 10);
}

int UpDown::Min() const {
  int low = 0, high = 0;
  if (window_ != 0) SendMessageA(window_, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  return low;
}

int UpDown::Max() const {
  int low = 0, high = 0;
  if (window_ != 0) SendMessageA(window_, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  return high;
}

void UpDown::SetRange(int min, int max) {
  if (window_ != 0) SendMessageA(window_, UDM_SETRANGE32, static_cast<WPARAM>(min), max);
}

int UpDown::Value() const {
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, UDM_GETPOS32, 0, 0)) : 0;
}

void UpDown::SetValue(int value) {
  // Setting the present value is no change and fires nothing.
  if (window_ == 0 || value == Value()) return;
  SendMessageA(window_, UDM_SETPOS32, 0, value);
  if (OnChange) OnChange();
}

void UpDown::SetIncrement(int step) {
  if (window_ == 0) return;
  // A single entry starting at 0 seconds: the step holds from the first press and does not grow
  // while the arrow is held.
  UDACCEL accel{0, static_cast<UINT>(step)};
  SendMessageA(window_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

bool UpDown::on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    if (result != nullptr) *result = 0;
    // Each press of an arrow, also at the end of the range.
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lparam);
    if (nm != nullptr && nm->hdr.code == UDN_DELTAPOS && nm->iDelta != 0) {
      // In a reversed range the up arrow lowers the position. With 0 to 10 a delta of +1 is up;
      // with Min 10 and Max 0 a delta of -1 is up, since both comparisons are false and so equal.
      const bool up = (nm->iDelta > 0) == (Max() >= Min());
      const auto& event = up ? OnUpClick : OnDownClick;
      if (event) event();
    }
    return true;
  }
  if ((message == WM_VSCROLL || message == WM_HSCROLL) && LOWORD(wparam) == SB_THUMBPOSITION) {
    // This message comes after the position has moved, so the handler reads the new Value.
    if (OnChange) OnChange();
    return true;
  }
  return false;
}

// --- StatusBar ---------------------------------------------------------------

StatusBar::StatusBar(Surface& surface, std::string name) : Control(surface, std::move(name), -1) {
  height_ = 315;
  create_window(STATUSCLASSNAMEA, 0, "");
  align();
}

StatusBar::~StatusBar() {
  if (clock_ != 0) KillTimer(Parent().hwnd(), clock_);
}

void StatusBar::AddPanel(int width, int style, const std::string& text) {
  panels_.push_back(Panel{width, style});
  set_parts();
  if (style == sbrTime) {
    // All time panels share one timer, and setting it again under the same id only restarts it. A
    // time panel ignores `text`.
    if (clock_ == 0) clock_ = next_timer_id();
    SetTimer(Parent().hwnd(), clock_, 1000, nullptr);
    show_time();
  } else {
    SetPanelText(PanelCount(), text);
  }
}

std::string StatusBar::PanelText(int panel) const {
  if (window_ == 0 || panel < 1 || panel > PanelCount()) return "";
  const LRESULT length = SendMessageA(window_, SB_GETTEXTLENGTHA, static_cast<WPARAM>(panel - 1), 0);
  // One byte more for the terminator the control writes, cut off again below. Only the low word is
  // the length; the high word holds the drawing style.
  std::string text(static_cast<size_t>(LOWORD(length)) + 1, '\0');
  SendMessageA(window_, SB_GETTEXTA, static_cast<WPARAM>(panel - 1), reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(length));
  return text;
}

void StatusBar::SetPanelText(int panel, const std::string& text) {
  if (window_ == 0 || panel < 1 || panel > PanelCount()) return;
  SendMessageA(window_, SB_SETTEXTA, static_cast<WPARAM>(panel - 1), reinterpret_cast<LPARAM>(text.c_str()));
}

void StatusBar::set_parts() {
  if (window_ == 0) return;
  std::vector<int> edges;
  int x = 0;
  for (const Panel& p : panels_) {
    // The control wants right edges, not widths, and -1 means up to the right border. At 15 twips
    // a pixel, widths 1500, 3000 and -1 give edges 100, 300 and -1. A negative width belongs on
    // the last panel, as the sum would go on from -1.
    x = p.width < 0 ? -1 : x + to_pixels_x(p.width);
    edges.push_back(x);
  }
  SendMessageA(window_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::show_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  for (int i = 0; i < PanelCount(); ++i) {
    if (panels_[static_cast<size_t>(i)].style == sbrTime) SetPanelText(i + 1, text);
  }
}

// Along the bottom of the container, the full width.
void StatusBar::align() {
  if (surface_ == nullptr || surface_->surface_window() == 0) return;
  RECT client{};
  GetClientRect(surface_->surface_window(), &client);
  const int h = to_pixels_y(height_);
  left_ = 0;
  // The stored place is measured from the surface's origin, while MoveWindow takes client pixels.
  // At 15 twips a pixel the 315 high bar is 21 pixels; in a client area 600 high with an origin of
  // 20 it sits at pixel 579, and top_ is 559 * 15 = 8385.
  top_ = to_twips_y(client.bottom - h - surface_->origin_y());
  width_ = to_twips_x(client.right);
  if (window_ != 0) MoveWindow(window_, 0, client.bottom - h, client.right, h, TRUE);
}

bool StatusBar::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_SIZE) {
    align();
    // The size message is not used up here, so it is reported as not taken.
    return false;
  }
  if (message == WM_TIMER && clock_ != 0 && wparam == clock_) {
    show_time();
    return true;
  }
  return false;
}

}  // namespace zwin::forms
