#pragma once
// Late-bound calls of other controls by dispatch id, their errors turned
// into EngineError with the numbers a form program sees.

#include <initializer_list>
#include <string>

#include "engine_error.h"
#include "windows.h"

namespace zsettings {

// A counted reference to an IDispatch (the engine's control fields).
class DispatchRef {
 public:
  DispatchRef() = default;
  explicit DispatchRef(IDispatch* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  DispatchRef(const DispatchRef& other) : DispatchRef(other.object_) {}
  DispatchRef& operator=(const DispatchRef& other) {
    DispatchRef copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  ~DispatchRef() {
    if (object_ != nullptr) object_->Release();
  }
  IDispatch* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  IDispatch* object_ = nullptr;
};

// Each raises EngineError: 91 for a null object, the callee's error else.
VARIANT late_get(IDispatch* object, DISPID id);
void late_put(IDispatch* object, DISPID id, const VARIANT& value);
VARIANT late_call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> args = {});

VARIANT short_value(SHORT value);
VARIANT bool_value(bool value);
// The text stays the caller's: free it with VariantClear.
VARIANT text_value(const std::string& text);
void late_put_text(IDispatch* object, DISPID id, const std::string& text);
bool bool_of(const VARIANT& value);
std::string text_of(VARIANT value);  // clears the value

}  // namespace zsettings
