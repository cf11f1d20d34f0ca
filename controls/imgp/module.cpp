// The ZImgp library: its module, class factory and property page class,
// resources, type library and exports.

#include "imgp_ctrl.h"
#include "imgp_types.h"
#include "win/version.h"
#include "zctl/control_library.h"
#include "zctl/registration.h"

namespace {

// Defines what the ZImgp library is built from: pictures drawn as rows of characters, string and
// version tables, and the objects that describe and register the control. The ids and type
// descriptions from imgp_types.h are gathered in kControl, which the identity macro ties to
// CZImgpCtrl and whose library goes to the exports. kRegistration serves the control's class
// factory, while the property page has a factory of its own.
constexpr UINT kToolboxBitmap = 1;
constexpr UINT kDesignBitmap = 4;
constexpr UINT kAboutIcon = 1;

// Each character in the picture rows selects one of these colours, so a new character in a drawing
// needs an entry here and a higher count in the tables below.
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
// Width, height and colour count are written by hand: 16, 16, 5 stands for 16 rows of 16
// characters and the five kInk entries. Resizing a drawing means changing its numbers here too.
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 5, kToolboxRows},
                                           {kDesignBitmap, 28, 28, kInk, 5, kDesignRows}};
ZWIN_BITMAPS(kBitmaps);
// Draws the icon from the toolbox rows. Icons and bitmaps are separate resource types, so both can
// use id 1.
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 5, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "Zimgp Control"}, {2, "Zimgp Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZImgp ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
// The closing 5 counts the kVersionTexts entries and must follow any change to them.
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

// Takes kLibraryDispatchType, the variant without hWnd, so the type library leaves out a member
// that can still be looked up by name on the control.
const zctl::ControlLibrary kControl({zimgp::kClassId, zimgp::kLibId, zimgp::kPropPageId, zimgp::kMiscStatus,
                                      "ZImgp", "Zimgp Control", "ZimgpLib", "ZImgp OLE Custom Control module 3.0",
                                      "zimgp.hlp",
                                      &zimgp::kLibraryDispatchType, &zimgp::kEventType, zimgp::OwnEnumerations()});

// Repeats kMiscStatus from kControl, so both descriptions carry the same flags. The library id is
// passed by address, which stays valid because kLibId has static storage.
const ZocxControlRegistration kRegistration = {"Zimgp Control", kToolboxBitmap, zimgp::kMiscStatus, true, true,
                                               &zimgp::kLibId, 3, 0};

class CZImgpApp final : public COleControlModule {};
CZImgpApp theApp;

}  // namespace

ZCTL_CONTROL_IDENTITY(CZImgpCtrl, kControl)
ZOCX_IMPLEMENT_CONTROL(CZImgpCtrl, zimgp::kClassId, "ZIMGP.ZImgpCtrl.1", kRegistration);
COleObjectFactory g_zimgp_page_factory(zimgp::kPropPageId, "ZIMGP.ZImgpPropPage.1", &zctl::CreateEmptyPropertyPage);

// Passes the older class id beside the current one, together with the library id and module
// object.
ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), zimgp::kLibId, zimgp::kOlderClassId, zimgp::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZImgpDllRegisterServer() { return DllRegisterServer(); }
