// The wizard's option buttons and progress bar, and its captions without a
// close box.

#include "form_extras.h"

namespace flashwiz {

// Wraps a radio button and a progress bar as form controls that keep their state in the native
// window. The button style used does not check itself on a click, so on_parent_message passes the
// click to SetValue, which clears the rest of the group. Without a window, setters send nothing
// and getters return false or 0.
OptionButton::OptionButton(zwin::forms::Surface& surface, std::string name, std::string caption, int index)
    : Control(surface, std::move(name), index) {
  width_ = 2400;
  height_ = 255;
  create_window("Button", BS_RADIOBUTTON | WS_TABSTOP, caption.c_str());
}

bool OptionButton::Value() const { return window_ != 0 && SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void OptionButton::SetValue(bool on) {
  if (window_ == 0) return;
  if (on) {
    for (zwin::forms::Control* c : surface_->controls()) {
      if (auto* other = dynamic_cast<OptionButton*>(c); other != nullptr && other != this && other->hwnd() != 0)
        SendMessageA(other->hwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  SendMessageA(window_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  // Comes last, so the handler sees the group already settled. It also fires when the button was
  // set before, but not on clearing.
  if (on && OnClick) OnClick();
}

void OptionButton::SetCaption(const std::string& caption) {
  if (window_ != 0) SetWindowTextA(window_, caption.c_str());
}

bool OptionButton::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    if (enabled_ && visible_) SetValue(true);
    // A click on a disabled or hidden button changes nothing but still counts as handled.
    return true;
  }
  return false;
}

ProgressBar::ProgressBar(zwin::forms::Surface& surface, std::string name) : Control(surface, std::move(name), -1) {
  width_ = 4800;
  height_ = 255;
  create_window(PROGRESS_CLASSA, 0, "");
}

void ProgressBar::SetRange(int min, int max) {
  // Kept even without a window, since Max() answers from this copy.
  max_ = max;
  if (window_ != 0) SendMessageA(window_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

void ProgressBar::SetValue(int value) {
  if (window_ != 0) SendMessageA(window_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

int ProgressBar::Value() const {
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, PBM_GETPOS, 0, 0)) : 0;
}

void remove_close_box(zwin::forms::Form& form) {
  const LONG style = GetWindowLongA(form.hwnd(), GWL_STYLE);
  SetWindowLongA(form.hwnd(), GWL_STYLE, style & ~static_cast<LONG>(WS_SYSMENU));
}

}  // namespace flashwiz
