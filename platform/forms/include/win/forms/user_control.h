#pragma once
// A user control: a control of the framework (COleControl) whose face is a
// form. The face is made when the control gets its window (in-place
// activation) as a child form filling it, follows the window's size, and
// goes with the window. Its controls' events are the control's to handle
// (typically by firing events of its own). Drawn by a container without a
// window, the control shows the face's background colour.

#include <memory>
#include <span>

#include "win/forms/form.h"
#include "win/ocx.h"

namespace zwin::forms {

class ZWINAPI_EXPORT UserControl : public COleControl {
 public:
  // The face while the control has its window; null otherwise.
  Form* Face() const { return face_.get(); }

  // The entries a user control's message map must hold (WM_SIZE and
  // WM_DESTROY); a control with a map of its own puts them in it.
  static std::span<const zwin::ocx::MessageEntry> FaceMessages();
  std::span<const zwin::ocx::MessageEntry> GetMessageMap() const override { return FaceMessages(); }

 protected:
  // Makes the face: a form built on Form(parent, width, height), sizes in
  // twips.
  virtual std::unique_ptr<Form> CreateFace(HWND parent, int width, int height) = 0;
  // Runs once the face exists (set its controls' values from properties).
  virtual void OnFaceCreated() {}

  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;

 private:
  static LRESULT on_size(COleControl& control, WPARAM wparam, LPARAM lparam);
  static LRESULT on_destroy(COleControl& control, WPARAM wparam, LPARAM lparam);
  std::unique_ptr<Form> face_;
};

}  // namespace zwin::forms
