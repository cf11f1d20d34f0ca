// The ZPrint library: its module, class factory and property page class,
// resources, type library and exports.

#include "print_ctrl.h"
#include "print_types.h"
#include "win/version.h"
#include "zctl/registration.h"
#include "zctl/shared_types.h"

namespace {

constexpr UINT kToolboxBitmap = 1;
constexpr UINT kDesignBitmap = 4;
constexpr UINT kAboutIcon = 1;

constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)},  {'g', RGB(150, 150, 150)},
                                     {'w', RGB(255, 255, 255)}, {'b', RGB(40, 80, 200)}};
// The design-time picture: a printer with a sheet coming out.
constexpr const char* kDesignRows[] = {
    "############################",
    "#..........................#",
    "#.......############.......#",
    "#.......#wwwwwwwwww#.......#",
    "#.......#wwwwwwwwww#.......#",
    "#.......#wwwwwwwwww#.......#",
    "#...####################...#",
    "#...#gggggggggggggggggg#...#",
    "#...#gggggggggggggggbbg#...#",
    "#...#gggggggggggggggggg#...#",
    "#...#gggggggggggggggggg#...#",
    "#...#g################g#...#",
    "#...#g#wwwwwwwwwwwwww#g#...#",
    "#...####################...#",
    "#.......#wwwwwwwwww#.......#",
    "#.......#w########w#.......#",
    "#.......#wwwwwwwwww#.......#",
    "#.......#w########w#.......#",
    "#.......#wwwwwwwwww#.......#",
    "#.......#w#####wwww#.......#",
    "#.......#wwwwwwwwww#.......#",
    "#.......############.......#",
    "#..........................#",
    "#..bbbbbbbbbbbbbbbbbbbbbb..#",
    "#..bbbbbbbbbbbbbbbbbbbbbb..#",
    "#..........................#",
    "#..........................#",
    "############################",
};
constexpr const char* kToolboxRows[] = {"################", "#....######....#", "#....#wwww#....#", "#..##########..#",
                                        "#..#gggggggg#..#", "#..#ggggggbg#..#", "#..#g######g#..#", "#..##########..#",
                                        "#....#wwww#....#", "#....#w##w#....#", "#....#wwww#....#", "#....######....#",
                                        "#.bbbbbbbbbbbb.#", "#.bbbbbbbbbbbb.#", "#..............#", "################"};
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "Zprnt Control"}, {2, "Zprnt Property Page"}, {101, "General"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZPrint ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

const zwin::com::ImplementedInfo kImplemented[] = {
    {&zprint::kDispatchType, IMPLTYPEFLAG_FDEFAULT},
    {&zprint::kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, zprint::kClassId, "ZPrnt", "Zprnt Control",
                                           TYPEFLAG_FCONTROL, {}, {}, kImplemented};

// The library's types: the interfaces, the coclass, the control's own
// enumerations, then the shared ones.
std::vector<const zwin::com::TypeDescription*> library_types() {
  std::vector<const zwin::com::TypeDescription*> types = {&zprint::kDispatchType, &zprint::kEventType, &kClass};
  for (const auto* t : zprint::OwnEnumerations()) types.push_back(t);
  for (const auto* t : zctl::SharedTypes()) types.push_back(t);
  return types;
}
const std::vector<const zwin::com::TypeDescription*> kTypes = library_types();
const zwin::com::LibraryDescription kLibrary = {zprint::kLibId, "ZprintLib", "ZPrnt OLE Custom Control module 3.0", 3,
                                                0, kTypes};

const ZocxControlRegistration kRegistration = {"Zprnt Control", kToolboxBitmap, zprint::kMiscStatus, true, true,
                                               &zprint::kLibId, 3, 0};

// The property page class is registered; its page shows nothing of its own.
IUnknown* create_page() { return nullptr; }

class CZPrintApp final : public COleControlModule {};
CZPrintApp theApp;

}  // namespace

const zwin::com::LibraryDescription& CZPrntCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription* CZPrntCtrl::GetClassType() const { return &kClass; }
HRESULT CZPrntCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = zprint::kClassId;
  return S_OK;
}
DWORD CZPrntCtrl::GetMiscStatus() const { return zprint::kMiscStatus; }
std::string CZPrntCtrl::GetUserTypeName() const {
  char text[64] = {};
  LoadStringA(LibraryInstance(), 1, text, sizeof text);
  return text;
}
const CLSID* CZPrntCtrl::GetPropPageIDs(ULONG& count) {
  count = 1;
  return &zprint::kPropPageId;
}

ZOCX_IMPLEMENT_CONTROL(CZPrntCtrl, zprint::kClassId, "ZPRINT.ZPrntCtrl.1", kRegistration);
COleObjectFactory g_zprint_page_factory(zprint::kPropPageId, "ZPRINT.ZPrntPropPage.1", &create_page);

ZIVRA_OCX_EXPORTS(theApp, kLibrary, zprint::kLibId, zprint::kOlderClassId, zprint::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZPrintDllRegisterServer() { return DllRegisterServer(); }
