#pragma once
// IRelayCallBk: the interface through which the scanning server Relay_Server
// tells the TWAIN data source about pages, a cancelled session and that it
// is still there. The data source's callback object RelayCallBk
// ("RelayCallBk.RelayCallBk.1") implements it; the server calls it through
// the vtable, across processes.
//
// Dual; its own slots follow IDispatch's in this order, with dispatch ids 1
// to 3:
// - ScanCompleted (1): `InStr` names what is ready ("ZIVRAXXX": a page is in
//   the page mapping; "Non-UI Error": a scan without user interface failed);
//   the data source stores its answer in *ZER_RetVal (0: it took the page).
// - ScanCancelled (2): the session was cancelled.
// - Ping (3): answers S_OK while the application is alive.

#include "windows.h"

inline constexpr IID IID_IRelayCallBk = {0x7E1A2001, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x01}};
inline constexpr CLSID CLSID_RelayCallBk = {0x7E1A2002, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x02}};
inline constexpr const char* kRelayCallBkProgID = "RelayCallBk.RelayCallBk.1";
// The callback library's own type library, TWXCALLBKLib 1.0.
inline constexpr GUID LIBID_TWXCALLBKLib = {0x7E1A2003, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x03}};

enum : DISPID { kRelayCallBkScanCompleted = 1, kRelayCallBkScanCancelled = 2, kRelayCallBkPing = 3 };

struct IRelayCallBk : IDispatch {
  STDMETHOD(ScanCompleted)(LONG* ZER_RetVal, BSTR InStr) = 0;
  STDMETHOD(ScanCancelled)() = 0;
  STDMETHOD(Ping)() = 0;

 protected:
  ~IRelayCallBk() = default;
};
