// The ZForm library: its module, class factory and property page class,
// resources, type library and exports.

#include "form_ctrl.h"
#include "form_types.h"
#include "win/version.h"
#include "zctl/control_library.h"
#include "zctl/registration.h"

namespace {

constexpr UINT kToolboxBitmap = 1;
constexpr UINT kDesignBitmap = 4;
// Shares the number 1 with kToolboxBitmap without a clash, because Windows keeps icons and bitmaps
// as separate resource types.
constexpr UINT kAboutIcon = 1;

// Each character in the picture rows below stands for one of these colours. A new character needs
// an entry here, and the count of 5 in the bitmap and icon tables must grow with it.
constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)},  {'g', RGB(150, 150, 150)},
                                     {'w', RGB(255, 255, 255)}, {'r', RGB(200, 40, 40)}};
// The design-time picture: a form with its fields, a second form behind it
// and a tick where the two match.
constexpr const char* kDesignRows[] = {
    "############################",
    "#..........................#",
    "#....###############.......#",
    "#....#wwwwwwwwwwwww#.......#",
    "#..###############w#.......#",
    "#..#wwwwwwwwwwwww#w#.......#",
    "#..#w#####wwwwwww#w#.......#",
    "#..#wwwwwwwwwwwww#w#.......#",
    "#..#w#########www#w#.......#",
    "#..#wwwwwwwwwwwww#w#.......#",
    "#..#wgggggggggggw#w#.......#",
    "#..#wgwwwwwwwwwgw#w#.......#",
    "#..#wgggggggggggw#w#.......#",
    "#..#wwwwwwwwwwwww#w#.......#",
    "#..#w#######wwwww#w#.......#",
    "#..#wwwwwwwwwwwww#w#.......#",
    "#..#wgggggggggggw#w#.......#",
    "#..#wgwwwwwwwwwgw#w#....rr.#",
    "#..#wgggggggggggw#w#...rr..#",
    "#..#wwwwwwwwwwwww#w#..rr...#",
    "#..#w#####wwwwwww#w#.rr....#",
    "#..#wwwwwwwwwwwww###rr.....#",
    "#..#wwwwwwwwwwwww#rrr......#",
    "#..#w#########www#.r.......#",
    "#..#wwwwwwwwwwwww#.........#",
    "#..###############.........#",
    "#..........................#",
    "############################",
};
// Sixteen rows of sixteen characters, matching the 16 by 16 given in the tables below. The About
// icon is drawn from the same rows, so a change here alters both pictures.
constexpr const char* kToolboxRows[] = {"################", "#..........#...#", "#.##########...#", "#.#wwwwwwww#...#",
                                        "#.#w####www#...#", "#.#wwwwwwww#...#", "#.#wggggggw#...#", "#.#wwwwwwww#..r#",
                                        "#.#w######w#.r.#", "#.#wwwwwwww#r..#", "#.#wggggggw#r..#", "#.#wwwwwwwwr...#",
                                        "#.##########...#", "#..............#", "#..............#", "################"};
// Width, height and colour count are written by hand: kDesignRows must stay 28 rows of 28
// characters.
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "ZForm Control"}, {2, "ZForm Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZForm ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
// 0x0409 is US English and 0x04B0 is 1200, the Unicode code page. The 5 is the number of entries
// in kVersionTexts and must follow it when a text is added or removed.
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

// Built during static initialization, and OwnEnumerations() is called at that moment. What it
// returns must therefore not depend on objects that another source file initializes at run time.
const zctl::ControlLibrary kControl({zform::kClassId, zform::kLibId, zform::kPropPageId, zform::kMiscStatus,
                                      "ZForm", "ZForm Control", "ZFormLib", "ZForm OLE Custom Control module 3.0",
                                      "zform.hlp",
                                      &zform::kDispatchType, &zform::kEventType, zform::OwnEnumerations()});

// Uses the same misc status and library id constants as kControl, so that what is registered and
// what the control describes about itself cannot drift apart.
const ZocxControlRegistration kRegistration = {"ZForm Control", kToolboxBitmap, zform::kMiscStatus, true, true,
                                               &zform::kLibId, 3, 0};

// Overrides nothing, so starting and stopping the module is left entirely to COleControlModule.
class CZFormApp final : public COleControlModule {};
CZFormApp theApp;

}  // namespace

// Names kControl as the source of the control's identity, so ids, names and type tables are
// changed there and not in the class.
ZCTL_CONTROL_IDENTITY(CZFormCtrl, kControl)
ZOCX_IMPLEMENT_CONTROL(CZFormCtrl, zform::kClassId, "ZFORM.ZFormCtrl.1", kRegistration);
// Defined after theApp, so the module object is already constructed when this factory is, since
// objects in one source file are initialized in order of definition. The class id must equal the
// page id given to kControl, or the page the control names would have no factory.
COleObjectFactory g_zform_page_factory(zform::kPropPageId, "ZFORM.ZFormPropPage.1", &zctl::CreateEmptyPropertyPage);

// Takes the older class id before the current one. Both have type CLSID, so swapping them would
// compile without a complaint.
ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), zform::kLibId, zform::kOlderClassId, zform::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZFormDllRegisterServer() { return DllRegisterServer(); }
