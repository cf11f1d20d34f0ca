// The viewer program's type library.

#include "viewer_types.h"

#include "osprey/osprey_all_members.h"

using namespace zwin::com;

namespace osprey {
namespace {

constexpr TypeDescription kDefault{TKIND_DISPATCH, IID__clsOspreyViewer, "_clsOspreyViewer", nullptr,
                                   TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE};
// The class answers with its own empty interface by default, while the hub's interface is a
// further one, described in osprey_members.
constexpr ImplementedInfo kImplemented[] = {{&kDefault, IMPLTYPEFLAG_FDEFAULT}, {&osprey_members::kZvrOspreyAll, 0}};
constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_clsOspreyViewer, "clsOspreyViewer", nullptr,
                                 TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
// Only the program's own two types are listed; the hub's interface is merely referred to from
// kImplemented.
constexpr const TypeDescription* kTypes[] = {&kDefault, &kClass};
constexpr LibraryDescription kLibrary{LIBID_OspreyViewer, "OspreyViewer", "Osprey Viewer", 1, 0, kTypes, nullptr,
                                      osprey_members::kPluginImports};

}  // namespace

// The descriptions are constants with static lifetime, so callers may keep the reference or its
// address, as the exported ZwinTypeLibrary does.
const LibraryDescription& viewer_library() { return kLibrary; }
const TypeDescription& viewer_class_interface() { return kDefault; }

}  // namespace osprey
