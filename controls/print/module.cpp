// The ZPrint library: its module, class factory and property page class,
// resources, type library and exports.

#include "print_ctrl.h"
#include "print_types.h"
#include "win/version.h"
#include "zctl/control_library.h"
#include "zctl/registration.h"

namespace {

// The icon can share id 1 with the toolbox bitmap because the two stand in separate tables below,
// and Windows keeps resource ids apart by type.
constexpr UINT kToolboxBitmap = 1;
// Must equal the kDesignBitmap of print_ctrl.cpp, which the constructor stores in m_nBitmapId. If
// one changes alone, the control asks for an id that has no bitmap here.
constexpr UINT kDesignBitmap = 4;
constexpr UINT kAboutIcon = 1;

// Each character of the picture rows is looked up here for its colour. The three bitmap and icon
// entries below give the number of inks as a plain 5, so a new ink needs that number raised in
// each of them.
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
// Sixteen rows of sixteen characters, drawn both as the toolbox bitmap and as the about icon, so
// an edit here changes both pictures.
constexpr const char* kToolboxRows[] = {"################", "#....######....#", "#....#wwww#....#", "#..##########..#",
                                        "#..#gggggggg#..#", "#..#ggggggbg#..#", "#..#g######g#..#", "#..##########..#",
                                        "#....#wwww#....#", "#....#w##w#....#", "#....#wwww#....#", "#....######....#",
                                        "#.bbbbbbbbbbbb.#", "#.bbbbbbbbbbbb.#", "#..............#", "################"};
// Sizes are written by hand and not taken from the rows: 28, 28 has to match the 28 strings of 28
// characters in kDesignRows, and a row added there needs the height changed here.
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "Zprnt Control"}, {2, "Zprnt Property Page"}, {101, "General"}};
ZWIN_RESOURCES(nullptr, kStrings);

// ApplyResetValues looks up the text under the key FileVersion, so that key has to stay. The about
// box spells out its own V3.30.30, which has to be changed along with these two versions.
constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZPrint ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
// Language 0x0409 is US English and code page 0x04B0 is 1200, Unicode. The last number is the
// count of kVersionTexts and must follow it.
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

const zctl::ControlLibrary kControl({zprint::kClassId, zprint::kLibId, zprint::kPropPageId, zprint::kMiscStatus,
                                      "ZPrnt", "Zprnt Control", "ZprintLib", "ZPrnt OLE Custom Control module 3.0",
                                      "zprnt.hlp",
                                      &zprint::kDispatchType, &zprint::kEventType, zprint::OwnEnumerations()});

// Takes the same kMiscStatus constant as kControl, so the registered status bits cannot drift from
// those in the control's description.
const ZocxControlRegistration kRegistration = {"Zprnt Control", kToolboxBitmap, zprint::kMiscStatus, true, true,
                                               &zprint::kLibId, 3, 0};

class CZPrintApp final : public COleControlModule {};
CZPrintApp theApp;

}  // namespace

ZCTL_CONTROL_IDENTITY(CZPrntCtrl, kControl)
ZOCX_IMPLEMENT_CONTROL(CZPrntCtrl, zprint::kClassId, "ZPRINT.ZPrntCtrl.1", kRegistration);
// The page comes from the shared CreateEmptyPropertyPage, so this control has no page class of its
// own. The class id is the one kControl lists as its property page.
COleObjectFactory g_zprint_page_factory(zprint::kPropPageId, "ZPRINT.ZPrntPropPage.1", &zctl::CreateEmptyPropertyPage);

ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), zprint::kLibId, zprint::kOlderClassId, zprint::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZPrintDllRegisterServer() { return DllRegisterServer(); }
