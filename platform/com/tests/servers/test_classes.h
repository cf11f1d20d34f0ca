#pragma once
// What the test servers serve, shared with the tests that drive them.

#include "windows.h"

// A custom interface: a counter with a name.
struct ICounter : IUnknown {
  STDMETHOD(Add)(LONG amount) = 0;
  STDMETHOD(Get)(LONG* value) = 0;
  STDMETHOD(Kind)(LONG* kind) = 0;  // which class made the object

 protected:
  ~ICounter() = default;
};

inline constexpr IID IID_ICounter = {0x5A1E0001, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 0, 1}};
// Three classes of one in-process server, told apart by Kind (1, 2, 3).
inline constexpr CLSID CLSID_CounterA = {0x5A1E0101, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 1}};
inline constexpr CLSID CLSID_CounterB = {0x5A1E0102, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 2}};
inline constexpr CLSID CLSID_CounterC = {0x5A1E0103, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 3}};
// A class whose factory answers S_FALSE with its object.
inline constexpr CLSID CLSID_CounterQuiet = {0x5A1E0104, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 1, 4}};

inline constexpr const char* kInprocServerFile = "ZwComTest.dll";
