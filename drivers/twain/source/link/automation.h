#pragma once
// An automation connection as the source's core sees it: typed property
// gets and puts and method calls by dispatch id on an object of the other
// side (the scanning server, its scan control, the callback object). The
// library binds it to IDispatch (com/dispatch_driver.h); tests and the fuzz
// target give objects of their own. A failed call throws AutomationFailure.

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "twain/protocol.h"

namespace zivrads {

typedef LONG DispatchId;

// A failed call: `raised` when the object raised an automation error (its
// description is kept), else the call itself failed (`code` the HRESULT).
class AutomationFailure : public std::runtime_error {
 public:
  AutomationFailure(bool raised, LONG code, const std::string& description)
      : std::runtime_error(description), raised(raised), code(code), description(description) {}
  bool raised;
  LONG code;
  std::string description;
};

class Automation;

// One argument of a method call.
struct Argument {
  enum class Kind { Long, Short, Bool, String, Object };
  Kind kind;
  LONG number = 0;             // Long, Short (low 16 bits), Bool (non-zero is TRUE)
  const char* text = nullptr;  // String: 8-bit text, turned into a BSTR through the code page
  Automation* object = nullptr;  // Object: passed as its IDispatch

  static Argument Long(LONG v) { return {Kind::Long, v}; }
  static Argument Short(short v) { return {Kind::Short, v}; }
  static Argument Bool(bool v) { return {Kind::Bool, v ? 1 : 0}; }
  static Argument String(const char* v) { return {Kind::String, 0, v}; }
  static Argument Object(Automation* v) { return {Kind::Object, 0, nullptr, v}; }
};

// What a method answers.
enum class Result { None, Long, Bool };

class Automation {
 public:
  virtual ~Automation() = default;

  // Property gets: VT_I4, VT_I2, VT_BOOL (1 for TRUE, 0 for FALSE), VT_R4.
  virtual LONG GetLong(DispatchId id) = 0;
  virtual short GetShort(DispatchId id) = 0;
  virtual BOOL GetBool(DispatchId id) = 0;
  virtual float GetFloat(DispatchId id) = 0;
  // A VT_DISPATCH property as a connection of its own (null when the
  // property holds no object).
  virtual std::unique_ptr<Automation> GetObjectProperty(DispatchId id) = 0;

  // Property puts.
  virtual void PutLong(DispatchId id, LONG value) = 0;
  virtual void PutShort(DispatchId id, short value) = 0;
  virtual void PutBool(DispatchId id, BOOL value) = 0;
  virtual void PutFloat(DispatchId id, float value) = 0;
  virtual void PutString(DispatchId id, const char* value) = 0;

  // A method with its arguments in declared order; a Long result as it is,
  // a Bool as 1 or 0, no result as 0.
  virtual LONG Call(DispatchId id, std::span<const Argument> args, Result result) = 0;

  // True when the connection owns its reference and releases it.
  virtual bool OwnsReference() const = 0;
  // False once the object's process has ended (its connection is gone).
  virtual bool Connected() { return true; }
};

}  // namespace zivrads
