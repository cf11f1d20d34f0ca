// The template and strings of Bar Code Properties (1300).

#include <iterator>

#include "image_pages/barcode_page.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;
using namespace barcode;

// LBS_EXTENDEDSEL lets the user mark several rows with Shift or Ctrl, so code behind Add and
// Remove has to expect more than one selected row. LBS_NOTIFY is needed for the dialog to hear of
// selection changes and double clicks.
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY;

// Alt keys have to differ within one dialog, since a shared key only moves the focus between its
// owners. That is why the last angle is "2&70": 2 belongs to "&2 To 1 Ratio", so 270 answers to 7.
// The width and height labels hold a %s that must be filled in before they are shown. The four
// angles are check boxes and not radio buttons, so they can be combined, and also all left empty.
// A spin sits one unit right of its edit: 80 + 36 + 1 = 117 for the width.
const ZwinDialogItem kItems[] = {
    {"Button", "Recognition", -1, kGroup, 0, 7, 4, 150, 28},
    {"Button", "&Enable", kEnable, kCheck | WS_GROUP, 0, 14, 16, 50, 10},
    {"Button", "&Use Scanner", kUseScanner, kCheck, 0, 66, 16, 60, 10},
    {"Button", "&Learn", kLearn, kCheck, 0, 164, 16, 50, 10},
    {"Static", "A&vailable:", kAvailableLabel, kLabel, 0, 7, 38, 90, 8},
    {"ListBox", "", kAvailable, kList | WS_GROUP, 0, 7, 48, 100, 70},
    {"Button", "&Add->", kAdd, kPush, 0, 112, 60, 56, 14},
    {"Button", "<-&Remove", kRemove, kPush, 0, 112, 80, 56, 14},
    {"Static", "&In Use:", kInUseLabel, kLabel, 0, 174, 38, 90, 8},
    {"ListBox", "", kInUse, kList, 0, 174, 48, 100, 70},
    {"Button", "Size", kSizeGroup, kGroup, 0, 7, 122, 150, 64},
    {"Static", "&Width (%s):", kWidthLabel, kLabel, 0, 14, 136, 60, 8},
    {"Edit", "", kWidthEdit, kEdit | WS_GROUP, 0, 80, 134, 36, 12},
    {ZD_SPIN_CLASS, "", kWidthSpin, kSpin, 0, 117, 134, 9, 12},
    {"Static", "&Height (%s):", kHeightLabel, kLabel, 0, 14, 152, 60, 8},
    {"Edit", "", kHeightEdit, kEdit | WS_GROUP, 0, 80, 150, 36, 12},
    {ZD_SPIN_CLASS, "", kHeightSpin, kSpin, 0, 117, 150, 9, 12},
    {"Button", "An&y Width", kAnyWidth, kCheck | WS_GROUP, 0, 14, 168, 60, 10},
    {"Button", "&2 To 1 Ratio", kRatio, kCheck, 0, 80, 168, 70, 10},
    {"Button", "Limits", kLimitGroup, kGroup, 0, 164, 122, 110, 64},
    {"Static", "Minimum &Characters:", kLengthLabel, kLabel, 0, 170, 136, 70, 8},
    {"Edit", "", kLengthEdit, kEdit | WS_GROUP, 0, 240, 134, 20, 12},
    {ZD_SPIN_CLASS, "", kLengthSpin, kSpin, 0, 261, 134, 9, 12},
    {"Static", "Per &Page:", kPerPageLabel, kLabel, 0, 170, 152, 70, 8},
    {"Edit", "", kPerPageEdit, kEdit | WS_GROUP, 0, 240, 150, 20, 12},
    {ZD_SPIN_CLASS, "", kPerPageSpin, kSpin, 0, 261, 150, 9, 12},
    {"Static", "Per Li&ne:", kPerLineLabel, kLabel, 0, 170, 168, 70, 8},
    {"Edit", "", kPerLineEdit, kEdit | WS_GROUP, 0, 240, 166, 20, 12},
    {ZD_SPIN_CLASS, "", kPerLineSpin, kSpin, 0, 261, 166, 9, 12},
    {"Button", "Search Direction", kDirectionGroup, kGroup, 0, 7, 190, 150, 28},
    {"Button", "&0", kAngle0, kCheck | WS_GROUP, 0, 14, 202, 30, 10},
    {"Button", "&90", kAngle90, kCheck, 0, 48, 202, 30, 10},
    {"Button", "&180", kAngle180, kCheck, 0, 82, 202, 30, 10},
    {"Button", "2&70", kAngle270, kCheck, 0, 116, 202, 30, 10},
    {"Button", "Checksum", kChecksumGroup, kGroup, 0, 164, 190, 110, 28},
    {"Button", "Ena&ble", kChecksum, kCheck | WS_GROUP, 0, 170, 202, 60, 10},
    {"Static", "A&s Patch Code:", kPatchLabel, kLabel, 0, 7, 226, 60, 8},
    {"ComboBox", "", kPatch, kCombo | WS_GROUP, 0, 70, 224, 86, 90},
    {"Static", "&Quality:", kQualityLabel, kLabel, 0, 164, 226, 40, 8},
    {"ComboBox", "", kQuality, kCombo | WS_GROUP, 0, 206, 224, 68, 60},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 70, 246, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 150, 246, 60, 14},
};

// The right-hand boxes end at 164 + 110 = 274, which leaves a margin of 7 in the width of 281, the
// same as on the left. Widening a box means widening the dialog too.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(kDialog), kFrame, 0, 0, 0, 281, 266, "Bar Code Properties", "MS Sans Serif", 8, kItems,
     static_cast<UINT>(std::size(kItems))},
};

// Two messages come first, for an enabled page without a bar code type and one without a
// direction. The lists after them leave no free number between them: types are 11340 to 11349,
// patch codes 11350 to 11356, qualities 11357 to 11359. An eleventh type therefore can't simply
// take the next number, because 11350 is already "No patch code", which is an entry of its own in
// the patch list.
const ZwinStringEntry kStrings[] = {
    {kNoType, "Must Select Bar Code or Disable Recognition"},
    {kNoDirection, "Must Select Search Direction or Disable Recognition"},
    {11340, "Interleaved 2 of 5"}, {11341, "Code 39 (3 of 9)"}, {11342, "Code 128"},  {11343, "EAN"},
    {11344, "UPC-A"},              {11345, "UPC-E"},            {11346, "Codabar"},   {11347, "Code 93"},
    {11348, "Postnet"},            {11349, "Linear 2 of 5"},
    {11350, "No patch code"}, {11351, "Patch T"},   {11352, "Patch I"}, {11353, "Patch II"},
    {11354, "Patch III"},     {11355, "Patch IV"},  {11356, "Patch VI"},
    {11357, "Good"}, {11358, "Normal"}, {11359, "Poor"},
};

}  // namespace
}  // namespace zvdlg

// The macro is used outside the namespaces, so the tables need their zvdlg:: prefix; their unnamed
// namespace is still reachable that way within the same source file.
ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
