#pragma once
// The type library of the in-process test server: a dual interface, an
// event interface, an enumeration and the class that joins them.

#include "test_classes.h"

// A dual interface: a value, a name, an indexed list, a method with an
// optional argument and a property that always raises an automation error.
struct IZwTestDual : IDispatch {
  STDMETHOD(get_Value)(LONG* value) = 0;
  STDMETHOD(put_Value)(LONG value) = 0;
  STDMETHOD(get_Name)(BSTR* name) = 0;
  STDMETHOD(put_Name)(BSTR name) = 0;
  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) = 0;
  STDMETHOD(Fire)(LONG code, LONG* answer) = 0;  // fires Changed to every sink

 protected:
  ~IZwTestDual() = default;
};

inline constexpr GUID LIBID_ZwTest = {0x5A1E0200, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 2, 0}};
inline constexpr IID IID_IZwTestDual = {0x5A1E0201, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 2, 1}};
inline constexpr IID DIID_ZwTestEvents = {0x5A1E0202, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 2, 2}};
inline constexpr GUID ENUM_ZwTestColors = {0x5A1E0203, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 2, 3}};
inline constexpr CLSID CLSID_ZwTestThing = {0x5A1E0204, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 2, 4}};

// Dispatch ids of the dual interface and of the event.
enum : DISPID {
  kIdValue = 1,
  kIdName = 2,
  kIdItem = 3,
  kIdAdd = 4,
  kIdBroken = 5,
  kIdFire = 6,
  kIdChanged = 1,  // event Changed(long code, long* answer)
};
