#pragma once
// A hosted control reached late-bound through its IDispatch, as the window's
// code reaches ZScan1 and its neighbours. Every call raises the control's
// own error (COleDispatchException, read with CurrentError).

#include <string>

#include "windows.h"

namespace relay {

class ControlRef {
 public:
  ControlRef(IDispatch* object = nullptr) : object_(object) {}
  IDispatch* object() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  std::string GetString(DISPID id) const;
  LONG GetLong(DISPID id) const;
  bool GetBool(DISPID id) const;  // a null or empty value is False
  float GetSingle(DISPID id) const;
  // Whether the property holds an object (not Nothing, not empty).
  bool HasObject(DISPID id) const;
  void PutString(DISPID id, const std::string& value) const;
  void PutLong(DISPID id, LONG value) const;
  void PutShort(DISPID id, SHORT value) const;
  void PutBool(DISPID id, bool value) const;
  void PutSingle(DISPID id, float value) const;
  // Set by reference: `other` (Nothing when null).
  void PutRef(DISPID id, IDispatch* other) const;
  void Call(DISPID id) const;
  void CallBool(DISPID id, bool argument) const;
  // A method of one argument (a number or a text), its answer as text.
  void CallLong(DISPID id, LONG argument) const;
  std::string CallString(DISPID id, LONG argument) const;
  void CallText(DISPID id, const std::string& argument) const;

 private:
  VARIANT get(DISPID id) const;
  VARIANT call(DISPID id, const VARIANT& argument) const;
  void put(DISPID id, const VARIANT& value, WORD flags = DISPATCH_PROPERTYPUT) const;
  IDispatch* object_;
};

}  // namespace relay
