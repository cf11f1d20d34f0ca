// The type library of the local test server: the tables of its dual and
// custom interfaces, which both sides read to carry vtable calls. The
// server dispatches IDispatch calls through a table of its own.

#include "local_classes.h"

using namespace zwin::com;

namespace {

constexpr ParamInfo kValue[] = {{"value", VT_I4}};
constexpr ParamInfo kCallBack[] = {{"sink", VT_DISPATCH}, {"n", VT_I4}};
constexpr ParamInfo kDescribe[] = {{"text", VT_BSTR}, {"n", VT_I4}, {"scale", VT_R8}};
constexpr MemberInfo kDualMembers[] = {
    {kEchoValue, "Value", DISPATCH_PROPERTYGET, VT_I4},
    {kEchoValue, "Value", DISPATCH_PROPERTYPUT, VT_EMPTY, kValue},
    {kEchoName, "Name", DISPATCH_PROPERTYGET, VT_BSTR},
    {kEchoCallBack, "CallBack", DISPATCH_METHOD, VT_I4, kCallBack},
    {kEchoDescribe, "Describe", DISPATCH_METHOD, VT_BSTR, kDescribe},
};

constexpr ParamInfo kAdd[] = {{"amount", VT_I4}, {"negate", VT_BOOL}};
constexpr ParamInfo kMean[] = {{"weight", VT_R4}};
constexpr ParamInfo kTrade[] = {{"offer", VT_VARIANT}, {"tag", VT_I4}, {"held", VT_VARIANT | VT_BYREF}};
constexpr MemberInfo kTallyMembers[] = {
    {1, "Add", DISPATCH_METHOD, VT_EMPTY, kAdd},
    {2, "Total", DISPATCH_PROPERTYGET, VT_I4},
    {3, "Mean", DISPATCH_METHOD, VT_R8, kMean},
    {4, "Trade", DISPATCH_METHOD, VT_VARIANT, kTrade},
};

constexpr TypeDescription kDual{TKIND_INTERFACE, IID_IZwEchoDual, "IZwEchoDual", nullptr,
                                TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, kDualMembers};
constexpr TypeDescription kTally{TKIND_INTERFACE, IID_IZwTally, "IZwTally", nullptr, 0, kTallyMembers};
constexpr const TypeDescription* kTypes[] = {&kDual, &kTally};
constexpr LibraryDescription kLibrary{LIBID_ZwComLocal, "ZwComLocal", "Local test server", 1, 0, kTypes};

}  // namespace

ZEXPORT const LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
