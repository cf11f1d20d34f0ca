#pragma once
// DispatchDriver: an automation connection over IDispatch::Invoke. It holds
// one IDispatch and, when it owns it (auto-release), releases it when it
// lets go. A failed Invoke throws AutomationFailure: with the object's
// description when it raised an automation error (DISP_E_EXCEPTION).

#include <memory>

#include "link/automation.h"
#include "windows.h"

namespace zivrads {

class DispatchDriver final : public Automation {
 public:
  DispatchDriver() = default;
  ~DispatchDriver() override { ReleaseDispatch(); }
  DispatchDriver(const DispatchDriver&) = delete;
  DispatchDriver& operator=(const DispatchDriver&) = delete;

  // The object of a ProgID: its class id, an instance from any kind of
  // server (again without the remote kind when that is refused), put into
  // its running state and asked for IDispatch. False, holding nothing, when
  // a step fails.
  bool CreateDispatch(const char* progid);
  // Holds `dispatch`; with `auto_release` its reference becomes this
  // connection's.
  void AttachDispatch(IDispatch* dispatch, bool auto_release);
  void ReleaseDispatch();
  IDispatch* dispatch() const { return dispatch_; }

  LONG GetLong(DispatchId id) override;
  short GetShort(DispatchId id) override;
  BOOL GetBool(DispatchId id) override;
  float GetFloat(DispatchId id) override;
  std::unique_ptr<Automation> GetObjectProperty(DispatchId id) override;
  void PutLong(DispatchId id, LONG value) override;
  void PutShort(DispatchId id, short value) override;
  void PutBool(DispatchId id, BOOL value) override;
  void PutFloat(DispatchId id, float value) override;
  void PutString(DispatchId id, const char* value) override;
  LONG Call(DispatchId id, std::span<const Argument> args, Result result) override;
  bool OwnsReference() const override { return auto_release_; }
  bool Connected() override;

 private:
  // Invokes `id`; arguments are given in declared order. The result (VT_EMPTY
  // for none) is the caller's to clear.
  VARIANT Invoke(DispatchId id, WORD flags, std::span<VARIANT> args);
  // A property's value converted to `type`.
  VARIANT Get(DispatchId id, VARTYPE type);
  void Put(DispatchId id, VARIANT value);

  IDispatch* dispatch_ = nullptr;
  bool auto_release_ = true;
};

}  // namespace zivrads
