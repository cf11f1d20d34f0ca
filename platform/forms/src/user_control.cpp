// User controls: a framework control whose face is a form.

#include "win/forms/user_control.h"

namespace zwin::forms {
std::span<const zwin::ocx::MessageEntry> UserControl::FaceMessages() {
  static const zwin::ocx::MessageEntry entries[] = {{WM_SIZE, &UserControl::on_size},
                                                    {WM_DESTROY, &UserControl::on_destroy}};
  return entries;
}

// The face is a child of the control's window, so it is made after the base class has succeeded.
// OnFaceCreated runs last, when the face is loaded and shown. Returning -1 makes the creation of
// the window fail.
int UserControl::OnCreate(LPCREATESTRUCTA cs) {
  const int result = COleControl::OnCreate(cs);
  if (result != 0) return result;
  RECT client{};
  GetClientRect(GetHwnd(), &client);
  face_ = CreateFace(GetHwnd(), to_twips_x(client.right), to_twips_y(client.bottom));
  if (face_ == nullptr || face_->hwnd() == 0) {
    face_.reset();
    return -1;
  }
  face_->Load();
  face_->Show();
  OnFaceCreated();
  return 0;
}

void UserControl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
  FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT UserControl::on_size(COleControl& control, WPARAM, LPARAM lparam) {
  auto& self = static_cast<UserControl&>(control);
  const LRESULT result = self.Default();
  // A size message can arrive before OnCreate has made the face.
  if (self.face_ != nullptr) {
    MoveWindow(self.face_->hwnd(), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
  }
  return result;
}

LRESULT UserControl::on_destroy(COleControl& control, WPARAM, LPARAM) {
  auto& self = static_cast<UserControl&>(control);
  // WM_DESTROY reaches a parent before its children are destroyed, so the face is released while
  // its window still exists.
  self.face_.reset();
  return self.Default();
}

}  // namespace zwin::forms
