// The ZImgp library: its module, class factory and property page class,
// resources, type library and exports.

#include "imgp_ctrl.h"
#include "imgp_types.h"
#include "win/version.h"
#include "zctl/registration.h"
#include "zctl/shared_types.h"

namespace {

constexpr UINT kToolboxBitmap = 1;
constexpr UINT kDesignBitmap = 4;
constexpr UINT kAboutIcon = 1;

constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)},   {'g', RGB(150, 150, 150)},
                                     {'w', RGB(255, 255, 255)}, {'r', RGB(200, 40, 40)}};
// The design-time picture: a page with barcode bars and a tilted line
// being straightened.
constexpr const char* kDesignRows[] = {
    "############################",
    "#..........................#",
    "#...################.......#",
    "#...#wwwwwwwwwwwwww#.......#",
    "#...#w#w##w#w##w#ww#.......#",
    "#...#w#w##w#w##w#ww#.......#",
    "#...#w#w##w#w##w#ww#.......#",
    "#...#wwwwwwwwwwwwww#.......#",
    "#...#wwwwwwwwwwwwww#.......#",
    "#...#ww######wwwwww#.......#",
    "#...#wwwwwwwwwwwwww#.......#",
    "#...#ww#########www#.......#",
    "#...#wwwwwwwwwwwwww#...r...#",
    "#...#ww#######wwwww#...rr..#",
    "#...#wwwwwwwwwwwwww#rrrrrr.#",
    "#...#wwwwwwwwwwwwww#...rr..#",
    "#...#wwwwwwwwwwwwww#...r...#",
    "#...#wwwwwwwwwwwwww#.......#",
    "#...#gggggggggggggg#.......#",
    "#...################.......#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "############################",
};
constexpr const char* kToolboxRows[] = {"################", "#..##########..#", "#..#wwwwwwww#..#", "#..#w#w##w#w#..#",
                                        "#..#w#w##w#w#..#", "#..#wwwwwwww#..#", "#..#w######w#..#", "#..#wwwwwwww#..#",
                                        "#..#w####www#..#", "#..#wwwwwwww#..#", "#..##########..#", "#...........r..#",
                                        "#.........rrrr.#", "#...........r..#", "#..............#", "################"};
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "Zimgp Control"}, {2, "Zimgp Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZImgp ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

const zwin::com::ImplementedInfo kImplemented[] = {
    {&zimgp::kLibraryDispatchType, IMPLTYPEFLAG_FDEFAULT},
    {&zimgp::kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, zimgp::kClassId, "ZImgp", "Zimgp Control",
                                           TYPEFLAG_FCONTROL, {}, {}, kImplemented};

// The library's types: the interfaces, the coclass, the control's own
// enumerations, then the shared ones.
std::vector<const zwin::com::TypeDescription*> library_types() {
  std::vector<const zwin::com::TypeDescription*> types = {&zimgp::kLibraryDispatchType, &zimgp::kEventType, &kClass};
  for (const auto* t : zimgp::OwnEnumerations()) types.push_back(t);
  for (const auto* t : zctl::SharedTypes()) types.push_back(t);
  return types;
}
const std::vector<const zwin::com::TypeDescription*> kTypes = library_types();
const zwin::com::LibraryDescription kLibrary = {zimgp::kLibId, "ZimgpLib", "ZImgp OLE Custom Control module 3.0", 3, 0,
                                                kTypes};

const ZocxControlRegistration kRegistration = {"Zimgp Control", kToolboxBitmap, zimgp::kMiscStatus, true, true,
                                               &zimgp::kLibId, 3, 0};

// The property page class is registered; its page shows nothing of its own.
IUnknown* create_page() { return nullptr; }

class CZImgpApp final : public COleControlModule {};
CZImgpApp theApp;

}  // namespace

const zwin::com::LibraryDescription& CZImgpCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription* CZImgpCtrl::GetClassType() const { return &kClass; }
HRESULT CZImgpCtrl::GetClassID(LPCLSID clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = zimgp::kClassId;
  return S_OK;
}
DWORD CZImgpCtrl::GetMiscStatus() const { return zimgp::kMiscStatus; }
std::string CZImgpCtrl::GetUserTypeName() const {
  char text[64] = {};
  LoadStringA(LibraryInstance(), 1, text, sizeof text);
  return text;
}
const CLSID* CZImgpCtrl::GetPropPageIDs(ULONG& count) {
  count = 1;
  return &zimgp::kPropPageId;
}

ZOCX_IMPLEMENT_CONTROL(CZImgpCtrl, zimgp::kClassId, "ZIMGP.ZImgpCtrl.1", kRegistration);
COleObjectFactory g_zimgp_page_factory(zimgp::kPropPageId, "ZIMGP.ZImgpPropPage.1", &create_page);

ZIVRA_OCX_EXPORTS(theApp, kLibrary, zimgp::kLibId, zimgp::kOlderClassId, zimgp::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZImgpDllRegisterServer() { return DllRegisterServer(); }
