#pragma once
// The local test server: its class and the members of its objects.

#include "windows.h"

inline constexpr CLSID CLSID_ZwLocalEcho = {0x5A1E0301, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 1}};
inline constexpr const char* kLocalProgID = "ZwComLocal.Echo.1";

enum : DISPID {
  kEchoValue = 1,      // long, get and put
  kEchoName = 2,       // BSTR get: "echo"
  kEchoCallBack = 3,   // CallBack(IDispatch sink, long n) -> long: calls sink's member 1 with n and a long by reference
  kEchoHang = 4,       // never answers
  kEchoDie = 5,        // ends the server in the middle of the call
  kEchoBroken = 6,     // raises automation error 20013
  kEchoPid = 7,        // the server's process id
  kEchoObjects = 8,    // objects alive in the server
  kEchoRejectNext = 9, // the server's filter refuses the next call once
  kEchoDelay = 10,     // Delay(ms): answers after that many milliseconds
  kEchoSwap = 11,      // Swap(VARIANT* a): a becomes a * 2 (by reference)
  kEchoPeer = 12,      // Peer(BSTR path, long request, long answer): connects there and answers each request on a thread of its own
  kEchoDescribe = 13,  // Describe(BSTR text, long n, double scale) -> BSTR "text:n:n*scale"
  kEchoPaced = 14,     // Paced(IDispatch sink, long times, long ms, bool hang) -> long: every ms calls sink's member 1 (1, 2 ...), answers times or, with hang, never
  kEchoKillCaller = 15, // KillCaller(long pid): kills that process, waits for its end, then answers (to nobody)
};

// The objects' dual interface: the same members through the vtable.
struct IZwEchoDual : IDispatch {
  STDMETHOD(get_Value)(LONG* value) = 0;
  STDMETHOD(put_Value)(LONG value) = 0;
  STDMETHOD(get_Name)(BSTR* name) = 0;
  STDMETHOD(CallBack)(IDispatch* sink, LONG n, LONG* answer) = 0;
  STDMETHOD(Describe)(BSTR text, LONG n, DOUBLE scale, BSTR* description) = 0;

 protected:
  ~IZwEchoDual() = default;
};

// A custom interface of the same objects: a running total.
struct IZwTally : IUnknown {
  STDMETHOD(Add)(LONG amount, VARIANT_BOOL negate) = 0;
  STDMETHOD(get_Total)(LONG* total) = 0;
  STDMETHOD(Mean)(FLOAT weight, DOUBLE* mean) = 0;  // total * weight / count of additions
  // *previous := *held, *held := offer; tag 0 fails with E_INVALIDARG
  // after the exchange.
  STDMETHOD(Trade)(VARIANT offer, LONG tag, VARIANT* held, VARIANT* previous) = 0;

 protected:
  ~IZwTally() = default;
};

inline constexpr GUID LIBID_ZwComLocal = {0x5A1E0300, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 0}};
inline constexpr IID IID_IZwEchoDual = {0x5A1E0303, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 3}};
inline constexpr IID IID_IZwTally = {0x5A1E0304, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 4}};
// The server's factory answers a create-instance of this one with S_OK and
// no object, as a faulty server would.
inline constexpr IID IID_IZwNothing = {0x5A1E0305, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 5}};
inline constexpr const char* kLocalTypesFile = "ZwComLocalTypes.dll";
