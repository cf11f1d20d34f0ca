// The ZView library: its module, class factory and property page class,
// resources, type library and exports.

#include "view_ctrl.h"
#include "view_types.h"
#include "win/version.h"
#include "zctl/control_library.h"
#include "zctl/registration.h"

namespace {

// Builds the static data of the ZView library and ties it to the control class. The picture rows,
// strings and version texts become resources, while kControl joins the ids with the dispatch,
// event and enumeration descriptions. The macros at the end connect these and kRegistration to
// CZViewCtrl and to the library's exports, with theApp as the module object. ZVIEWLIB_BUILD
// changes the program ids only; the class ids are the same either way.
constexpr UINT kToolboxBitmap = 1;
constexpr UINT kAboutIcon = 1;

// Each character in the rows below picks its colour here. Both picture tables pass 4 as the number
// of entries, so another colour needs that count raised in both.
constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(236, 233, 216)}, {'#', RGB(0, 0, 0)}, {'w', RGB(255, 255, 255)},
                                     {'b', RGB(40, 80, 200)}};
// A page behind a magnifying lens.
constexpr const char* kToolboxRows[] = {"################", "#..............#", "#.wwwwwwwwww...#", "#.w########w...#",
                                        "#.wwwwwwwwww...#", "#.w####bbbbw...#", "#.wwwwb....b...#", "#.w##b......b..#",
                                        "#.wwwb......b..#", "#.w##b......b..#", "#.wwwwb....b...#", "#.wwwwwbbbb#...#",
                                        "#.wwwwwwwwww##.#", "#.............##", "#..............#", "################"};
constexpr ZwinBitmapResource kBitmaps[] = {{kToolboxBitmap, 16, 16, kInk, 4, kToolboxRows}};
ZWIN_BITMAPS(kBitmaps);
// The icon reuses the toolbox drawing. Its id may equal the bitmap's because icons and bitmaps are
// separate resource types.
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 16, 16, kInk, 4, kToolboxRows}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "ZView Control"}, {2, "ZView Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr ZwinVersionString kVersionTexts[] = {{"CompanyName", "Zivra"},
                                               {"FileDescription", "ZView ActiveX Control Module"},
                                               {"FileVersion", "3.30.30"},
                                               {"ProductName", "Zivra Scanning Toolkit"},
                                               {"ProductVersion", "3.30.30"}};
// The 5 is the number of rows in kVersionTexts and has to change with them.
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 5};
ZWIN_VERSION_INFO(kVersion);

// Objects in one file are initialised from top to bottom, so this stands before the control
// definitions and exports that use it.
const zctl::ControlLibrary kControl({zview::kClassId, zview::kLibId, zview::kPropPageId, zview::kMiscStatus,
                                      "ZView", "ZView Control", "ZViewLib", "ZView OLE Custom Control module 3.0",
                                      "zview.HLP",
                                      &zview::kLibraryDispatchType, &zview::kEventType, zview::OwnEnumerations()});

const ZocxControlRegistration kRegistration = {"ZView Control", kToolboxBitmap, zview::kMiscStatus, true, true,
                                               &zview::kLibId, 3, 0};

class CZViewApp final : public COleControlModule {};
CZViewApp theApp;

}  // namespace

ZCTL_CONTROL_IDENTITY(CZViewCtrl, kControl)
#ifdef ZVIEWLIB_BUILD
ZOCX_IMPLEMENT_CONTROL(CZViewCtrl, zview::kClassId, "ZViewLib.ZView", kRegistration);
COleObjectFactory g_zview_page_factory(zview::kPropPageId, "ZViewLib.ZViewPropPage", &zctl::CreateEmptyPropertyPage);
#else
// A container that creates the control by program id needs the spelling of its build; one that
// uses the class id works with either.
ZOCX_IMPLEMENT_CONTROL(CZViewCtrl, zview::kClassId, "ZVIEW.ZViewCtrl.1", kRegistration);
COleObjectFactory g_zview_page_factory(zview::kPropPageId, "ZVIEW.ZViewPropPage.1", &zctl::CreateEmptyPropertyPage);
#endif

ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), zview::kLibId, zview::kOlderClassId, zview::kClassId)

// The registration under the control's own name as well.
ZEXPORT HRESULT ZViewDllRegisterServer() { return DllRegisterServer(); }
