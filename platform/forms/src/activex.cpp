// ActiveX controls on forms, sited in a one-control container window.

#include "win/forms/activex.h"

#include "win/codepage.h"
#include "win/forms/form.h"
#include "win/ocx.h"
#include "zv/container/form.h"

namespace zwin::forms {
namespace {

// Hosts an ActiveX control in a container window of its own on the form's surface and carries
// properties, methods and events between it and the program. The constructor makes the host
// window, then the control under this site name, and keeps the control's dispatch pointer, through
// which properties and methods are reached by DISPID. Events come back from the host through
// deliver. When creation fails the pointer stays null and those calls throw E_POINTER.
constexpr char kSiteName[] = "Control";

VARIANT make_variant(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  return v;
}

}  // namespace

OleControl::OleControl(Surface& surface, std::string name, const std::string& progid, int left, int top, int width,
                       int height, int index)
    : Control(surface, std::move(name), index), alive_(std::make_shared<bool>(true)) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  const RECT r = pixel_rect();
  host_ = std::make_unique<zv::container::Form>(surface.surface_window(), r.right - r.left, r.bottom - r.top);
  window_ = host_->window();
  if (window_ == 0) return;
  MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  host_->set_user_mode(TRUE);
  // The host's callback holds only a weak reference, so an event that arrives once this object is
  // gone returns before it touches `this`.
  std::weak_ptr<bool> alive = alive_;
  host_->on_event([this, alive](const zv::container::Event& e) {
    if (alive.expired()) return;
    deliver(ControlEvent{e.name, e.id, e.args});
  });
  created_ = host_->create(kSiteName, progid, RECT{0, 0, r.right - r.left, r.bottom - r.top});
  if (SUCCEEDED(created_)) object_ = host_->control(kSiteName);
}

OleControl::~OleControl() {
  *alive_ = false;
  if (object_ != nullptr) object_->Release();
  object_ = nullptr;
  host_.reset();  // removes the control and destroys the host window
  window_ = 0;
}

HWND OleControl::control_window() const {
  return window_ != 0 ? GetWindow(window_, GW_CHILD) : 0;
}

void OleControl::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  if (width >= 0) width_ = width;
  if (height >= 0) height_ = height;
  if (window_ == 0) return;
  const RECT r = pixel_rect();
  MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  host_->move(kSiteName, RECT{0, 0, r.right - r.left, r.bottom - r.top});
}

void OleControl::SetVisible(bool visible) {
  visible_ = visible;
  if (window_ != 0) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

void OleControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (window_ == 0) return;
  EnableWindow(window_, enabled ? TRUE : FALSE);
  // A disabled host already keeps input from its child, but only a window disabled itself gets
  // WM_ENABLE and can draw itself grayed.
  if (HWND inner = control_window()) EnableWindow(inner, enabled ? TRUE : FALSE);
}

VARIANT OleControl::Get(DISPID id) {
  if (object_ == nullptr) AfxThrowOleException(E_POINTER);
  COleDispatchDriver driver(object_);
  return driver.GetProperty(id);
}

void OleControl::Put(DISPID id, const VARIANT& value) {
  if (object_ == nullptr) AfxThrowOleException(E_POINTER);
  COleDispatchDriver driver(object_);
  driver.SetProperty(id, value);
}

VARIANT OleControl::Call(DISPID id, std::initializer_list<VARIANT> args) {
  if (object_ == nullptr) AfxThrowOleException(E_POINTER);
  COleDispatchDriver driver(object_);
  return driver.InvokeHelper(id, DISPATCH_METHOD, args);
}

void OleControl::PutLong(DISPID id, LONG value) {
  VARIANT v = make_variant(VT_I4);
  v.lVal = value;
  Put(id, v);
}

void OleControl::PutShort(DISPID id, SHORT value) {
  VARIANT v = make_variant(VT_I2);
  v.iVal = value;
  Put(id, v);
}

void OleControl::PutBool(DISPID id, bool value) {
  VARIANT v = make_variant(VT_BOOL);
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  Put(id, v);
}

void OleControl::PutString(DISPID id, const std::string& value) {
  VARIANT v = make_variant(VT_BSTR);
  v.bstrVal = SysAllocString(zwin::ansi_to_wide(value).c_str());
  // Put can throw, and the BSTR belongs to this method, so it is freed on both ways out.
  try {
    Put(id, v);
  } catch (...) {
    VariantClear(&v);
    throw;
  }
  VariantClear(&v);
}

LONG OleControl::GetLong(DISPID id) {
  VARIANT v = Get(id);
  VARIANT out;
  VariantInit(&out);
  // Converts whatever type the control answers: a VT_I2 of 7 and the string "7" both give 7. The
  // source is cleared before the result is tested, so a failed conversion frees it too.
  const HRESULT hr = VariantChangeType(&out, &v, 0, VT_I4);
  VariantClear(&v);
  if (FAILED(hr)) AfxThrowOleException(hr);
  return out.lVal;
}

void OleControl::On(const std::string& event, std::function<void(const ControlEvent&)> handler) {
  // Each event name has one handler; a second call for the same name replaces the first.
  handlers_[event] = std::move(handler);
}

void OleControl::deliver(const ControlEvent& event) {
  // A handler may destroy this control: keep what the next step needs.
  std::weak_ptr<bool> alive = alive_;
  if (OnEvent) OnEvent(event);
  if (alive.expired()) return;
  auto it = handlers_.find(event.name);
  if (it != handlers_.end() && it->second) {
    // Runs a copy, since the handler may replace itself through On or destroy this control, and
    // either would destroy the stored function during its call.
    auto handler = it->second;
    handler(event);
  }
}

}  // namespace zwin::forms
