// The templates and strings of the patch code dialogs: Patch Code
// Properties (2000) and Patch Code Properties (Advanced) (3200).

#include <iterator>

#include "image_pages/patch_code_pages.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;

namespace p = patch;
namespace a = patchadv;

// The offset label holds a %s to be filled in before display. It ends at 14 + 160 = 174, just
// short of the edit at 178, so a longer text would need the edit and its spin moved.
const ZwinDialogItem kPatchItems[] = {
    {"Button", "Detection", -1, kGroup, 0, 7, 4, 236, 50},
    {"Button", "&Enable Detection", p::kEnable, kCheck | WS_GROUP, 0, 14, 16, 100, 10},
    {"Static", "&Left Offset To Center of Patch Code (%s):", p::kOffsetLabel, kLabel, 0, 14, 36, 160, 8},
    {"Edit", "", p::kOffsetEdit, kEdit | WS_GROUP, 0, 178, 34, 36, 12},
    {ZD_SPIN_CLASS, "", p::kOffsetSpin, kSpin, 0, 215, 34, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 56, 62, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 132, 62, 60, 14},
};

// The names here largely repeat those of the simple dialog, so the prefix decides which dialog a
// row belongs to; p:: in this table would give a control the wrong ID. Both lists allow several
// rows to be selected at once. Add All has no opposite: to empty the In Use list, the user selects
// its rows and presses Remove. Its Alt key is D because A already belongs to Add.
const ZwinDialogItem kAdvancedItems[] = {
    {"Button", "Detection", -1, kGroup, 0, 7, 4, 286, 50},
    {"Button", "&Enable", a::kEnable, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    {"Button", "&Use Scanner", a::kUseScanner, kCheck, 0, 100, 16, 70, 10},
    {"Static", "&Left Offset To Center of Patch Code (%s):", a::kOffsetLabel, kLabel, 0, 14, 36, 160, 8},
    {"Edit", "", a::kOffsetEdit, kEdit | WS_GROUP, 0, 178, 34, 36, 12},
    {ZD_SPIN_CLASS, "", a::kOffsetSpin, kSpin, 0, 215, 34, 9, 12},
    {"Button", "Stop On Patch Code", a::kStopGroup, kGroup, 0, 7, 58, 286, 108},
    {"Button", "Enable &Scan Stop", a::kScanStop, kCheck | WS_GROUP, 0, 14, 70, 100, 10},
    {"Static", "A&vailable:", a::kAvailableLabel, kLabel, 0, 14, 86, 100, 8},
    {"ListBox", "", a::kAvailable, kTab | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 14, 96, 100, 64},
    {"Button", "&Add->", a::kAdd, kPush, 0, 120, 100, 60, 14},
    {"Button", "<-&Remove", a::kRemove, kPush, 0, 120, 118, 60, 14},
    {"Button", "A&dd All", a::kAddAll, kPush, 0, 120, 136, 60, 14},
    {"Static", "&In Use:", a::kInUseLabel, kLabel, 0, 186, 86, 100, 8},
    {"ListBox", "", a::kInUse, kTab | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 186, 96, 100, 64},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 82, 174, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 158, 174, 60, 14},
};

// Both widths are the group box plus 7 units on either side: 7 + 236 + 7 = 250 and 7 + 286 + 7 =
// 300.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(p::kDialog), kFrame, 0, 0, 0, 250, 82, "Patch Code Properties", "MS Sans Serif", 8, kPatchItems,
     static_cast<UINT>(std::size(kPatchItems))},
    {MAKEINTRESOURCE(a::kDialog), kFrame, 0, 0, 0, 300, 194, "Patch Code Properties (Advanced)", "MS Sans Serif", 8,
     kAdvancedItems, static_cast<UINT>(std::size(kAdvancedItems))},
};

const ZwinStringEntry kStrings[] = {
    {13200, "Patch Code Type T"},  {13201, "Patch Code Type II"}, {13202, "Patch Code Type III"},
    {13203, "Patch Code Type I"},  {13204, "Patch Code Type IV"}, {13205, "Patch Code Type VI"},
};

}  // namespace
}  // namespace zvdlg

ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
