// The ZView library: its module, class factory and property page class,
// resources, type library and exports.

#include "view_ctrl.h"
#include "view_types.h"
#include "win/version.h"
#include "zctl/registration.h"
#include "zctl/shared_types.h"

namespace {

constexpr UINT kToolboxBitmap = 1;
constexpr UINT kAboutIcon = 1;

constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)}, {'w', RGB(255, 255, 255)},
                                     {'b', RGB(40, 80, 200)}};
// A page behind a magnifying lens.
constexpr const char* kToolboxRows[] = {"################", "#..............#", "#.wwwwwwwwww...#", "#.w########w...#",
                                        "#.wwwwwwwwww...#", "#.w####bbbbw...#", "#.wwwwb....b...#", "#.w##b......b..#",
                                        "#.wwwb......b..#", "#.w##b......b..#", "#.wwwwb....b...#", "#.wwwwwbbbb#...#",
                                        "#.wwwwwwwwww##.#", "#.............##", "#..............#", "################"};
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 4, kToolboxRows}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 4, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "ZView Control"}, {2, "ZView Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZView ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

const zwin::com::ImplementedInfo kImplemented[] = {
    {&zview::kLibraryDispatchType, IMPLTYPEFLAG_FDEFAULT},
    {&zview::kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, zview::kClassId, "ZView", "ZView Control",
                                           TYPEFLAG_FCONTROL, {}, {}, kImplemented};

// The library's types: the interfaces, the coclass, the control's own
// enumerations, then the shared ones.
std::vector<const zwin::com::TypeDescription*> library_types() {
  std::vector<const zwin::com::TypeDescription*> types = {&zview::kLibraryDispatchType, &zview::kEventType, &kClass};
  for (const auto* t : zview::OwnEnumerations()) types.push_back(t);
  for (const auto* t : zctl::SharedTypes()) types.push_back(t);
  return types;
}
const std::vector<const zwin::com::TypeDescription*> kTypes = library_types();
const zwin::com::LibraryDescription kLibrary = {zview::kLibId, "ZViewLib", "ZView OLE Custom Control module 3.0", 3,
                                                0, kTypes};

const ZocxControlRegistration kRegistration = {"ZView Control", kToolboxBitmap, zview::kMiscStatus, true, true,
                                               &zview::kLibId, 3, 0};

// The property page class is registered; its page shows nothing of its own.
IUnknown* create_page() { return nullptr; }

class CZViewApp final : public COleControlModule {};
CZViewApp theApp;

}  // namespace

const zwin::com::LibraryDescription& CZViewCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription* CZViewCtrl::GetClassType() const { return &kClass; }
HRESULT CZViewCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = zview::kClassId;
  return S_OK;
}
DWORD CZViewCtrl::GetMiscStatus() const { return zview::kMiscStatus; }
std::string CZViewCtrl::GetUserTypeName() const {
  char text[64] = {};
  LoadStringA(LibraryInstance(), 1, text, sizeof text);
  return text;
}
const CLSID* CZViewCtrl::GetPropPageIDs(ULONG& count) {
  count = 1;
  return &zview::kPropPageId;
}

ZOCX_IMPLEMENT_CONTROL(CZViewCtrl, zview::kClassId, "ZVIEW.ZViewCtrl.1", kRegistration);
COleObjectFactory g_zview_page_factory(zview::kPropPageId, "ZVIEW.ZViewPropPage.1", &create_page);

ZIVRA_OCX_EXPORTS(theApp, kLibrary, zview::kLibId, zview::kOlderClassId, zview::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZViewDllRegisterServer() { return DllRegisterServer(); }
