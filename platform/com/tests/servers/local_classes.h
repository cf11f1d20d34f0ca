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
  kEchoPeer = 12,      // Peer(BSTR path): connects there and echoes 8-byte messages on a thread of its own
};
