// The type library OSPREYCENTRALLib: the dual IOspreyAll with its dispatch
// ids and optional parameters, the two enumerations and the class DuvizurEZ.

#include "duvizurez.h"
#include "osprey/osprey_all_members.h"
#include "osprey/osprey_typelib.h"

using namespace zwin::com;

namespace ospreyhub {
namespace {

// Describes the library as constant tables and lets late-bound callers reach the hub through them.
// Each small wrapper takes its arguments from the Invocation by position, calls the matching
// CDuvizurEZ method and hands the HRESULT to check, which throws on failure. The wrappers are
// listed in vtable order, and the interface, enumerations and class are tied together by pointers
// into one library description. The object arrives as void* and must be a CDuvizurEZ, as the cast
// does not check.
CDuvizurEZ& hub(void* o) { return *static_cast<CDuvizurEZ*>(o); }

// A failing HRESULT reaches a late-bound caller as an automation error.
void check(HRESULT hr) {
  // Only the low word is kept, so E_POINTER, 0x80004003, becomes 0x4003; S_FALSE counts as success
  // and passes.
  if (FAILED(hr)) throw AutomationError{static_cast<WORD>(hr & 0xFFFF), "OspreyCentral call failed", "OspreyCentral"};
}

void on_update(void* o, Invocation& c) { check(hub(o).OnUpdate(c.i4(0))); }
void update_all(void* o, Invocation&) { check(hub(o).UpdateAll()); }
void attach(void* o, Invocation& c) { check(hub(o).Attach(c.arg(0).pdispVal)); }
void detach(void* o, Invocation& c) { check(hub(o).Detach(c.arg(0).pdispVal)); }
void get_setting(void* o, Invocation& c) {
  check(hub(o).GetSetting(static_cast<eOsprey_SettingID>(c.i4(0)), c.i4(1), c.i4(2), &c.result()));
}
void set_setting(void* o, Invocation& c) {
  // A script may pass a variable by reference, giving vt 0x400C; the VARIANT it points to is used
  // then. Other by-reference types, such as 0x4003 for a long, go on unchanged for
  // VariantChangeType to resolve.
  VARIANT* value = (c.arg(1).vt & VT_BYREF) != 0 && (c.arg(1).vt & VT_TYPEMASK) == VT_VARIANT ? c.arg(1).pvarVal
                                                                                               : &c.arg(1);
  check(hub(o).SetSetting(static_cast<eOsprey_SettingID>(c.i4(0)), value, c.i4(2), c.i4(3)));
}
void apply(void* o, Invocation&) { check(hub(o).Apply()); }
void serialize(void* o, Invocation& c) { check(hub(o).Serialize(c.arg(0).iVal)); }
void initialize(void* o, Invocation& c) { check(hub(o).Initialize(c.arg(0).pdispVal)); }
void show(void* o, Invocation& c) { check(hub(o).Show(static_cast<eOsprey_ShowMode>(c.i4(0)), c.i4(1), c.arg(2))); }
void terminate(void* o, Invocation&) { check(hub(o).Terminate()); }

// In vtable order after IDispatch's seven slots.
constexpr auto kMembers = osprey_members::members({on_update, update_all, attach, detach, get_setting, set_setting,
                                                   apply, serialize, initialize, show, terminate});

constexpr TypeDescription kAll{TKIND_INTERFACE, IID_IOspreyAll, "IOspreyAll", "IOspreyAll Interface",
                               TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, kMembers};
// The empty braces hold the members' place, so that the constants land in the field after it.
constexpr TypeDescription kSettingId{TKIND_ENUM, ENUM_OspreyCentral_SettingID, "eOsprey_SettingID", nullptr, 0, {},
                                     kOspreySettingIdConstants};
constexpr TypeDescription kShowMode{TKIND_ENUM, ENUM_OspreyCentral_ShowMode, "eOsprey_ShowMode", nullptr, 0, {},
                                    kOspreyShowModeConstants};
// The default flag makes IOspreyAll the interface a client gets when it asks for the class without
// naming one.
constexpr ImplementedInfo kImplemented[] = {{&kAll, IMPLTYPEFLAG_FDEFAULT}};
constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_DuvizurEZ, "DuvizurEZ", "DuvizurEZ Class", TYPEFLAG_FCANCREATE,
                                 {}, {}, kImplemented};
constexpr const TypeDescription* kTypes[] = {&kAll, &kSettingId, &kShowMode, &kClass};
constexpr LibraryDescription kLibrary{LIBID_OSPREYCENTRALLib, "OSPREYCENTRALLib", "OspreyCentral 1.0 Type Library", 1,
                                      0, kTypes};

}  // namespace

// Refers to constants that last as long as the DLL stays loaded; callers must not free them.
const LibraryDescription& library() { return kLibrary; }
const TypeDescription& hub_interface() { return kAll; }

}  // namespace ospreyhub

ZEXPORT const LibraryDescription* ZwinTypeLibrary() { return &ospreyhub::library(); }
