// The bare control's type tables and the test program's version block (the
// base reads the version texts of the module that holds it).

#include "base_fixture.h"

#include "win/version.h"

namespace {

constexpr GUID kBareLib = {0x5A0C0799, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 9, 9}};
const zwin::com::TypeDescription kBareDispatch = {TKIND_DISPATCH, kBareLib, "_DBare", nullptr, 0, {}};
const zwin::com::TypeDescription* const kBareTypes[] = {&kBareDispatch};
const zwin::com::LibraryDescription kBareLibrary = {kBareLib, "BareLib", nullptr, 3, 0, kBareTypes};

constexpr ZwinVersionString kTexts[] = {{"FileVersion", "3.30.30"}, {"ProductName", "Zivra Base Tests"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kTexts, 2};
ZWIN_VERSION_INFO(kVersion);

}  // namespace

namespace zctltest {

const zwin::com::LibraryDescription& BareCtrl::GetTypeLibrary() const { return kBareLibrary; }
const zwin::com::TypeDescription& BareCtrl::GetDispatchType() const { return kBareDispatch; }

}  // namespace zctltest
