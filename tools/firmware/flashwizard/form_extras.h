#pragma once
// The two control kinds the wizard needs beyond the form layer's own: an
// option button (one of a group on the same surface is set) and a
// progress bar; and a caption without a close box.

#include <functional>
#include <string>

#include "win/forms.h"

namespace flashwiz {

class OptionButton : public zwin::forms::Control {
 public:
  OptionButton(zwin::forms::Surface& surface, std::string name, std::string caption, int index = -1);
  bool Value() const;
  // Setting it clears the other option buttons of its surface and fires
  // Click, as a person's click does.
  void SetValue(bool on);
  void SetCaption(const std::string& caption);
  std::function<void()> OnClick;
  void press() override { SetValue(true); }
  bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class ProgressBar : public zwin::forms::Control {
 public:
  ProgressBar(zwin::forms::Surface& surface, std::string name);
  void SetRange(int min, int max);
  void SetValue(int value);
  int Value() const;
  int Max() const { return max_; }

 private:
  int max_ = 100;
};

// Takes the close box (and the window menu) off a form's caption: the form
// is left only by its own buttons.
void remove_close_box(zwin::forms::Form& form);

}  // namespace flashwiz
