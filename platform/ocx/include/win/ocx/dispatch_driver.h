#pragma once
// Calling another object's IDispatch from a control, as the framework's
// dispatch driver does: an automation error of the called object
// (DISP_E_EXCEPTION) comes back as COleDispatchException with the scode and
// description the object gave; any other failure as COleException.

#include <string>

#include "win/ocx/exceptions.h"

class ZWINAPI_EXPORT COleDispatchDriver {
 public:
  COleDispatchDriver() = default;
  // Takes a reference of its own when `add_ref`.
  explicit COleDispatchDriver(IDispatch* object, BOOL add_ref = TRUE);
  ~COleDispatchDriver();
  COleDispatchDriver(const COleDispatchDriver&) = delete;
  COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

  // Asks `unknown` for IDispatch; FALSE when it has none.
  BOOL AttachDispatch(IUnknown* unknown);
  void ReleaseDispatch();
  IDispatch* m_lpDispatch = nullptr;

  // The id of a member by name; COleException(DISP_E_UNKNOWNNAME) when the
  // object has none.
  DISPID GetIDOfName(const std::string& name);
  // Invokes `id` with `flags` (DISPATCH_METHOD, DISPATCH_PROPERTYGET ...)
  // and the arguments in declared order; a put passes its value as the one
  // argument. The result is returned (VT_EMPTY for none); the caller
  // clears it.
  VARIANT InvokeHelper(DISPID id, WORD flags, std::initializer_list<VARIANT> args = {});
  VARIANT GetProperty(DISPID id);
  void SetProperty(DISPID id, const VARIANT& value);
};
