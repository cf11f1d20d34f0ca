// The ZScan library: its module, class factory and property page class,
// resources, type library and exports.

#include "object/scan_ctrl.h"
#include "object/zscan_types.h"
#include "win/version.h"
#include "zctl/control_library.h"
#include "zctl/registration.h"

namespace {

// Supplies the static data and objects through which the control library is loaded, registered and
// created. Constant tables of pictures, strings and version texts go to the resource macros, while
// kControl gathers the identifiers and type descriptions that the identity macro ties to
// CZScanCtrl. The control's registration, the page factory and the exports draw on the same zscan
// identifiers. Objects that need construction at load are built in the order written, so kControl
// precedes the factories and exports that follow it.
constexpr UINT kToolboxBitmap = 1;
// Must equal the constant of the same name in scan_ctrl.cpp, which InitDefaults stores in
// m_nBitmapId.
constexpr UINT kDesignBitmap = 4;
// May equal kToolboxBitmap, because icons and bitmaps are listed in separate tables.
constexpr UINT kAboutIcon = 1;

// Maps each character of the picture rows to a colour. The tables below repeat the entry count 5
// by hand, so a colour added here must be counted there too.
constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)},  {'g', RGB(160, 200, 220)},
                                     {'w', RGB(255, 255, 255)}, {'r', RGB(200, 30, 30)}};
// The design-time picture: a scanner glass with a page and its light bar.
constexpr const char* kDesignRows[] = {
    "############################",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#...####################...#",
    "#...#gggggggggggggggggg#...#",
    "#...#gggggggggggggggggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggww########wwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggww########wwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggww########wwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggwwwwwwwwwwwwggg#...#",
    "#...#gggggggggggggggggg#...#",
    "#...#gggggggggggggggggg#...#",
    "#...####################...#",
    "#..........................#",
    "#..........................#",
    "#..rrrrrrrrrrrrrrrrrrrrrr..#",
    "#..rrrrrrrrrrrrrrrrrrrrrr..#",
    "#..rrrrrrrrrrrrrrrrrrrrrr..#",
    "#..........................#",
    "#..........................#",
    "############################",
};
constexpr const char* kToolboxRows[] = {"################", "#..............#", "#.############.#", "#.#gggggggggg#.#",
                                        "#.#ggwwwwwwgg#.#", "#.#ggw####wgg#.#", "#.#ggwwwwwwgg#.#", "#.#ggw####wgg#.#",
                                        "#.#ggwwwwwwgg#.#", "#.#gggggggggg#.#", "#.############.#", "#..............#",
                                        "#.rrrrrrrrrrrr.#", "#.rrrrrrrrrrrr.#", "#..............#", "################"};
// Width and height must match the rows: 16 strings of 16 characters, and 28 of 28.
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
// Shares the toolbox rows, so redrawing that picture changes this icon as well.
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "ZScan Control"}, {2, "ZScan Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

// The version text is repeated in AboutBox as a literal of its own; change them together.
constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZScan ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

const zctl::ControlLibrary kControl({zscan::kClassId, zscan::kLibId, zscan::kPropPageId, zscan::kMiscStatus,
                                      "ZScan", "ZScan Control", "ZScanLib", "ZScan OLE Custom Control module 3.0",
                                      "zscan.HLP",
                                      &zscan::kDispatchType, &zscan::kEventType, zscan::OwnEnumerations()});

// Takes kMiscStatus from the same constant as kControl, so the two records cannot disagree.
const ZocxControlRegistration kRegistration = {"ZScan Control", kToolboxBitmap, zscan::kMiscStatus, true, true,
                                               &zscan::kLibId, 3, 0};

class CZScanApp final : public COleControlModule {};
CZScanApp theApp;

}  // namespace

ZCTL_CONTROL_IDENTITY(CZScanCtrl, kControl)
ZOCX_IMPLEMENT_CONTROL(CZScanCtrl, zscan::kClassId, "ZSCAN.ZscanCtrl.1", kRegistration);
// Uses the page identifier that kControl also carries, so that the page named there can be
// created.
COleObjectFactory g_zscan_page_factory(zscan::kPropPageId, "ZSCAN.ZscanPropPage.1", &zctl::CreateEmptyPropertyPage);

ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), zscan::kLibId, zscan::kOlderClassId, zscan::kClassId)

// The registration under the control's own name as well (no ordinals here).
ZEXPORT HRESULT ZScanDllRegisterServer() { return DllRegisterServer(); }
