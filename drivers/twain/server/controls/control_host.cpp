/*
 * Creates ActiveX controls on a form's surface and owns them in controls_, from which nothing here
 * removes them, so Site can find them by name later.
 */
#include "controls/control_host.h"

namespace relay {

IDispatch* OleControlHost::Create(zwin::forms::Surface& surface, const std::string& name, const std::string& progid,
                                  int left, int top, int width, int height, bool visible) {
  auto control = std::make_unique<zwin::forms::OleControl>(surface, name, progid, left, top, width, height);
  // A control that failed is destroyed on return and never stored.
  if (!control->created()) return nullptr;
  if (!visible) control->SetVisible(false);
  controls_.push_back(std::move(control));
  return controls_.back()->object();
}

zwin::forms::OleControl* OleControlHost::Site(const std::string& name) {
  for (auto& c : controls_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

}  // namespace relay
