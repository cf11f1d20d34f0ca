#pragma once
// The scanning server Relay_Server as its clients see it: the class
// IRelayServer ("Relay_Server.IRelayServer", a local server) and its dual
// interface _IRelayServer, its type library "Relay_Server" and enumerations.

#include "windows.h"

inline constexpr GUID LIBID_Relay_Server = {0x7E1A1000, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x10}};
inline constexpr CLSID CLSID_IRelayServer = {0x7E1A1001, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x11}};
inline constexpr IID IID__IRelayServer = {0x7E1A1002, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x12}};
inline constexpr const char* kRelayServerProgID = "Relay_Server.IRelayServer";
// The type library's file, beside the program.
inline constexpr const char* kRelayServerTypesFile = "Relay_Server.tlb";

// Dispatch ids of _IRelayServer.
enum : DISPID {
  kRelayZscanObject = 0x68030065,
  kRelayJobResultsCol = 0x68030064,
  kRelayShowUI = 0x60030066,
  kRelayHideUI = 0x60030067,
  kRelayUIisShowing = 0x60030068,
  kRelayGetHWND = 0x60030069,
  kRelayReserveTheScanner = 0x6003006A,
  kRelayScanWithoutUI = 0x6003006B,
  kRelaySetUpComServer = 0x6003006F,
  kRelayCleanupComServer = 0x60030070,
  kRelaySetZSettingsINIFile = 0x60030071,
  kRelayBadTriplet = 0x60030072,
  kRelayInitializeForm = 0x60030073,
  kRelaySetPageCount = 0x60030074,
};

// Relay_Server_Errors.
enum : LONG {
  Z_ERROR_GETWINDOWSDIRECTORYERROR = -2147220991,
  Z_ERROR_GETWINDOWRECTFAILED = -2147220990,
  Z_ERROR_SETWINDOWPOSFAILED = -2147220989,
};
// twModality.
enum : LONG { twModeless = 0, twModal = 1 };

// The members in slot order after IDispatch's; Booleans are True -1.
struct _IRelayServer : IDispatch {
  STDMETHOD(get_m_zscanobject)(IDispatch** result) = 0;
  STDMETHOD(get_m_ZJobResultsCol)(IDispatch** result) = 0;
  STDMETHOD(ShowUI)(BSTR TempFileName) = 0;
  STDMETHOD(HideUI)() = 0;
  STDMETHOD(UIisShowing)(VARIANT_BOOL* result) = 0;
  STDMETHOD(GetHWND)(LONG* result) = 0;
  STDMETHOD(ReserveTheScanner)(VARIANT_BOOL* result) = 0;
  STDMETHOD(ScanWithoutUI)(BSTR TempFileName, VARIANT_BOOL BatchMode, LONG* result) = 0;
  STDMETHOD(Set_Up_COM_Server)(IDispatch* IDisp) = 0;
  STDMETHOD(Cleanup_COM_Server)() = 0;
  STDMETHOD(SetZSettingsINIFile)(VARIANT_BOOL* result) = 0;
  STDMETHOD(BadTriplet)(LONG Input_DG, SHORT Input_DAT, SHORT Input_MSG, SHORT Input_Cap) = 0;
  STDMETHOD(InitializeForm)(VARIANT_BOOL* result) = 0;
  STDMETHOD(SetPageCount)(LONG HowMany) = 0;

 protected:
  ~_IRelayServer() = default;
};
