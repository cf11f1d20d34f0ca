/*
 * Builds the description of the server's COM types as compile-time constants that refer to one
 * another. Parameter lists feed the member rows, the rows feed the interface descriptions, and
 * kTypes gathers these with the enumerations and the class for kLibrary. ServerMembers is the one
 * source of the _IRelayServer rows, so the handler-free table here and a table bound to handlers
 * cannot differ in order, ids or types. A change to a member therefore has to agree with the C++
 * method that answers it.
 */
#pragma once
// The type library "Relay_Server" as tables: the dual interface
// _IRelayServer (its members in slot order, with their dispatch ids), the
// callback interface IRelayCallBk the server calls, the class and the two
// enumerations. The type library file (Relay_Server.tlb) serves the tables
// without handlers; the server dispatches through the same members bound to
// its handlers.

#include <array>

#include "relay/callback.h"
#include "relay/server.h"
#include "windows.h"

namespace relay::types {

using zwin::com::ConstantInfo;
using zwin::com::Handler;
using zwin::com::ImplementedInfo;
using zwin::com::LibraryDescription;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::com::TypeDescription;

inline constexpr ParamInfo kTempFileName[] = {{"TempFileName", VT_BSTR}};
inline constexpr ParamInfo kScanWithoutUI[] = {{"TempFileName", VT_BSTR}, {"BatchMode", VT_BOOL}};
inline constexpr ParamInfo kSetUp[] = {{"IDisp", VT_DISPATCH}};
// The types follow the signature of RelayServer::BadTriplet: VT_I4 for its LONG, VT_I2 for its
// three SHORTs. A mismatch would carry the arguments in the wrong width.
inline constexpr ParamInfo kBadTriplet[] = {
    {"Input_DG", VT_I4}, {"Input_DAT", VT_I2}, {"Input_MSG", VT_I2}, {"Input_Cap", VT_I2}};
inline constexpr ParamInfo kHowMany[] = {{"HowMany", VT_I4}};

// Sizes both the handler array and the row table, so a row or handler beyond the count does not
// compile. Change it together with the rows.
inline constexpr size_t kServerMembers = 14;

// The members of _IRelayServer in slot order, each bound to its handler.
constexpr std::array<MemberInfo, kServerMembers> ServerMembers(const std::array<Handler, kServerMembers>& h) {
  // A row's position is its vtable slot and also its handler's index: row 7, ScanWithoutUI, goes
  // with h[7]. Inserting or moving a row shifts the slots that clients built against the old order
  // call.
  return {{
      {kRelayZscanObject, "m_zscanobject", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, h[0]},
      {kRelayJobResultsCol, "m_ZJobResultsCol", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, h[1]},
      {kRelayShowUI, "ShowUI", DISPATCH_METHOD, VT_EMPTY, kTempFileName, h[2]},
      {kRelayHideUI, "HideUI", DISPATCH_METHOD, VT_EMPTY, {}, h[3]},
      {kRelayUIisShowing, "UIisShowing", DISPATCH_METHOD, VT_BOOL, {}, h[4]},
      {kRelayGetHWND, "GetHWND", DISPATCH_METHOD, VT_I4, {}, h[5]},
      {kRelayReserveTheScanner, "ReserveTheScanner", DISPATCH_METHOD, VT_BOOL, {}, h[6]},
      {kRelayScanWithoutUI, "ScanWithoutUI", DISPATCH_METHOD, VT_I4, kScanWithoutUI, h[7]},
      {kRelaySetUpComServer, "Set_Up_COM_Server", DISPATCH_METHOD, VT_EMPTY, kSetUp, h[8]},
      {kRelayCleanupComServer, "Cleanup_COM_Server", DISPATCH_METHOD, VT_EMPTY, {}, h[9]},
      {kRelaySetZSettingsINIFile, "SetZSettingsINIFile", DISPATCH_METHOD, VT_BOOL, {}, h[10]},
      {kRelayBadTriplet, "BadTriplet", DISPATCH_METHOD, VT_EMPTY, kBadTriplet, h[11]},
      {kRelayInitializeForm, "InitializeForm", DISPATCH_METHOD, VT_BOOL, {}, h[12]},
      {kRelaySetPageCount, "SetPageCount", DISPATCH_METHOD, VT_EMPTY, kHowMany, h[13]},
  }};
}

// The empty braces leave all fourteen handlers empty; the rest of each row is the same as in a
// bound table.
inline constexpr std::array<MemberInfo, kServerMembers> kServerSlots = ServerMembers({});
// FDUAL and FOLEAUTOMATION declare that calls may go through the vtable or IDispatch, using
// Automation types only. FNONEXTENSIBLE promises no members at run time beyond those listed.
inline constexpr WORD kDualFlags =
    TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE;

// VT_BYREF makes ZER_RetVal a pointer through which the client sends back its status;
// NotifyScanCompleted passes the address of its answer there.
inline constexpr ParamInfo kScanCompleted[] = {{"ZER_RetVal", VT_I4 | VT_BYREF}, {"InStr", VT_BSTR}};
// These rows name no handler, because the client implements this interface and the server only
// calls it. Their order is the vtable order here too.
inline constexpr MemberInfo kCallBackSlots[] = {
    {kRelayCallBkScanCompleted, "ScanCompleted", DISPATCH_METHOD, VT_EMPTY, kScanCompleted},
    {kRelayCallBkScanCancelled, "ScanCancelled", DISPATCH_METHOD, VT_EMPTY},
    {kRelayCallBkPing, "Ping", DISPATCH_METHOD, VT_EMPTY},
};

inline constexpr ConstantInfo kErrors[] = {
    {"Z_ERROR_GETWINDOWSDIRECTORYERROR", Z_ERROR_GETWINDOWSDIRECTORYERROR},
    {"Z_ERROR_GETWINDOWRECTFAILED", Z_ERROR_GETWINDOWRECTFAILED},
    {"Z_ERROR_SETWINDOWPOSFAILED", Z_ERROR_SETWINDOWPOSFAILED},
};
inline constexpr ConstantInfo kModality[] = {{"twModal", twModal}, {"twModeless", twModeless}};
// Adding or removing an enumerator stops the build until the count here is changed as well.
static_assert(std::size(kErrors) == 3 && std::size(kModality) == 2);

inline constexpr GUID kErrorsEnumId = {0x7E1A1003, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x13}};
inline constexpr GUID kModalityEnumId = {0x7E1A1004, 0x19C2, 0x4D0B, {0x8A, 0x5E, 0x52, 0x45, 0x4C, 0x41, 0x59, 0x14}};

inline constexpr TypeDescription kServerInterface{TKIND_INTERFACE, IID__IRelayServer, "_IRelayServer", nullptr,
                                                  kDualFlags, kServerSlots};
inline constexpr TypeDescription kCallBackInterface{TKIND_INTERFACE, IID_IRelayCallBk, "IRelayCallBk", nullptr,
                                                    TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
                                                    kCallBackSlots};
inline constexpr TypeDescription kErrorsEnum{TKIND_ENUM, kErrorsEnumId, "Relay_Server_Errors", nullptr, 0, {}, kErrors};
inline constexpr TypeDescription kModalityEnum{TKIND_ENUM, kModalityEnumId, "twModality", nullptr, 0, {}, kModality};
// The default flag makes _IRelayServer the interface a client gets when it names only the class.
// IRelayCallBk is not listed, since the server's object does not implement it.
inline constexpr ImplementedInfo kImplemented[] = {{&kServerInterface, IMPLTYPEFLAG_FDEFAULT}};
inline constexpr TypeDescription kServerClass{TKIND_COCLASS, CLSID_IRelayServer, "IRelayServer", nullptr,
                                              TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
inline constexpr const TypeDescription* kTypes[] = {&kServerInterface, &kCallBackInterface, &kErrorsEnum,
                                                    &kModalityEnum, &kServerClass};
// The version 1, 0 is repeated in UnregisterServer, which must name the same one to find the
// registration.
inline constexpr LibraryDescription kLibrary{LIBID_Relay_Server, "Relay_Server", "Relay User Interface", 1, 0, kTypes};

}  // namespace relay::types
