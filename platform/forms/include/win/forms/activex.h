#pragma once
// An in-process ActiveX control on a form, as the form designer places one:
// made by ProgID, sited (the control's site is a one-control container
// window at the control's place), activated in place in run mode, its
// events delivered to the form. The extender's members are the control's
// Name, Visible, Enabled and Move (twips); everything else is the control's
// own, reached late-bound through its IDispatch (`object`, or the helpers
// here, which raise the control's automation errors as
// COleDispatchException with the control's scode and text).

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "win/forms/control.h"

namespace zv::container {
class Form;
}

namespace zwin::forms {

// One event of a hosted control: its name in the control's event
// interface, its id and its arguments in declared order (by-reference ones
// write through to the control).
struct ControlEvent {
  std::string name;
  DISPID id = 0;
  std::span<VARIANT> args;
};

class ZWINAPI_EXPORT OleControl : public Control {
 public:
  // Creates the control; `created()` tells whether that worked and
  // `creation_result()` gives the failure.
  OleControl(Surface& surface, std::string name, const std::string& progid, int left, int top, int width, int height,
             int index = -1);
  ~OleControl() override;

  bool created() const { return object_ != nullptr; }
  HRESULT creation_result() const { return created_; }
  // The control's IDispatch (no new reference); null when not created.
  IDispatch* object() const { return object_; }
  // The control's own window while in place (0 otherwise).
  HWND control_window() const;

  void Move(int left, int top, int width = -1, int height = -1) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;

  // Late-bound calls by dispatch id. Put and Get raise the control's error.
  VARIANT Get(DISPID id);
  void Put(DISPID id, const VARIANT& value);
  VARIANT Call(DISPID id, std::initializer_list<VARIANT> args = {});
  // Typed short-hands.
  void PutLong(DISPID id, LONG value);
  void PutShort(DISPID id, SHORT value);
  void PutBool(DISPID id, bool value);
  void PutString(DISPID id, const std::string& value);
  LONG GetLong(DISPID id);

  // Every event of the control; and handlers by event name (either may be
  // empty). A handler may unload the form or remove the control.
  std::function<void(const ControlEvent&)> OnEvent;
  void On(const std::string& event, std::function<void(const ControlEvent&)> handler);

 private:
  void deliver(const ControlEvent& event);

  std::unique_ptr<zv::container::Form> host_;
  IDispatch* object_ = nullptr;
  HRESULT created_ = E_FAIL;
  std::map<std::string, std::function<void(const ControlEvent&)>> handlers_;
  std::shared_ptr<bool> alive_;
};

}  // namespace zwin::forms
