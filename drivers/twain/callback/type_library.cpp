// TWXCALLBKLib 1.0: the class RelayCallBk, which implements the dual
// interface IRelayCallBk. The interface is the scanning server's (it calls
// it): this library imports it, and Relay_Server's library alone registers
// and removes its key.

#include "relay_callbk.h"

namespace twxcallbk {

namespace {

using namespace zwin::com;

// Adapts a dispatch call to the method. Arguments are numbered as in kScanCompleted, 0 for
// ZER_RetVal and 1 for InStr, whereas the caller's DISPPARAMS holds them in reverse.
void scan_completed(void* object, Invocation& call) {
  VARIANT& answer = call.arg(0);
  // By reference, the answer goes to the caller's variable; otherwise it lands in the argument's
  // own lVal and the method still has somewhere to write.
  LONG* out = (answer.vt & VT_BYREF) != 0 ? answer.plVal : &answer.lVal;
  static_cast<RelayCallBk*>(object)->ScanCompleted(out, call.arg(1).bstrVal);
}
// The untyped pointer must be the RelayCallBk itself, since the cast back makes no check or
// adjustment for another base.
void scan_cancelled(void* object, Invocation&) { static_cast<RelayCallBk*>(object)->ScanCancelled(); }
void ping(void* object, Invocation&) { static_cast<RelayCallBk*>(object)->Ping(); }

// The order here fixes the indexes scan_completed uses, so the two must change together.
constexpr ParamInfo kScanCompleted[] = {{"ZER_RetVal", VT_I4 | VT_BYREF}, {"InStr", VT_BSTR}};
// In slot order after IDispatch's.
constexpr MemberInfo kMembers[] = {
    {kRelayCallBkScanCompleted, "ScanCompleted", DISPATCH_METHOD, VT_EMPTY, kScanCompleted, scan_completed, 0,
     "method ScanCompleted"},
    {kRelayCallBkScanCancelled, "ScanCancelled", DISPATCH_METHOD, VT_EMPTY, {}, scan_cancelled, 0,
     "method ScanCancelled"},
    {kRelayCallBkPing, "Ping", DISPATCH_METHOD, VT_EMPTY, {}, ping, 0, "method Ping"},
};
// Marks IRelayCallBk as the default interface of the class.
constexpr ImplementedInfo kImplemented[] = {{&kCallBkInterface, IMPLTYPEFLAG_FDEFAULT}};
// TYPEFLAG_FCANCREATE tells type library readers that clients may create the class themselves.
constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_RelayCallBk, "RelayCallBk", "RelayCallBk Class",
                                 TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
constexpr const TypeDescription* kTypes[] = {&kClass};
constexpr const TypeDescription* kImports[] = {&kCallBkInterface};

}  // namespace

// A constexpr object would normally be private to its source file; the extern declaration in the
// header gives this one external linkage, which the RelayCallBk constructor relies on. The dual
// flag promises that calls through the vtable and through Invoke reach the same methods, so
// kMembers must keep the interface's slot order.
constexpr TypeDescription kCallBkInterface{TKIND_INTERFACE,
                                           IID_IRelayCallBk,
                                           "IRelayCallBk",
                                           "IRelayCallBk Interface",
                                           TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
                                           kMembers};
// The numbers 1, 0 are the major and minor version, under which the library is registered as
// "1.0".
constexpr LibraryDescription kLibrary{LIBID_TWXCALLBKLib, "TWXCALLBKLib", "twxcallbk 1.0 Type Library", 1, 0, kTypes,
                                      nullptr, kImports};

}  // namespace twxcallbk

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &twxcallbk::kLibrary; }
