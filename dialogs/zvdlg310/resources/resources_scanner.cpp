// The templates and strings of Scanner Properties (2400) and Source
// Properties (3000).

#include <iterator>

#include "resources/resources.h"
#include "zdhelpers.h"

namespace zvdlg {
namespace {

using namespace styles;

namespace s = scanner;
// Holds the layout and wording of two dialogs as constant tables. Each template row ties a dialog
// id to one item array and its length, the string table supplies texts that are looked up by id,
// and the macro at the end takes both tables. In an item row the last four numbers are x, y, width
// and height in dialog units. Row order is tab order, and a label's Alt key moves to the control
// after it, so each label must stay before its field. The last three rows lack WS_VISIBLE: they
// are hidden statics whose text can keep a value.
const ZwinDialogItem kScannerItems[] = {
    {"Static", "&Source:", -1, kLabel, 0, 7, 9, 60, 8},
    {"ComboBox", "", s::kSource, kCombo | WS_GROUP, 0, 70, 7, 110, 90},
    {"Static", "&Destination:", -1, kLabel, 0, 7, 26, 60, 8},
    {"ComboBox", "", s::kDestination, kCombo, 0, 70, 24, 110, 60},
    {"Static", "&Resolution (DPI):", -1, kLabel, 0, 7, 43, 60, 8},
    {"ComboBox", "", s::kResolution, kCombo, 0, 70, 41, 110, 120},
    {"Static", "P&aper Size:", -1, kLabel, 0, 7, 60, 60, 8},
    {"ComboBox", "", s::kPaper, kCombo, 0, 70, 58, 110, 150},
    {"Static", "&Orientation:", -1, kLabel, 0, 7, 77, 60, 8},
    {"ComboBox", "", s::kOrientation, kCombo, 0, 70, 75, 110, 60},
    {"Static", "&Color Mode:", -1, kLabel, 0, 7, 94, 60, 8},
    {"ComboBox", "", s::kColour, kCombo, 0, 70, 92, 110, 80},
    {"Button", "Sides", -1, kGroup, 0, 7, 110, 110, 38},
    {"Button", "S&ingle-sided", s::kSimplex, kRadio | WS_GROUP, 0, 14, 121, 90, 10},
    {"Button", "D&uplex", s::kDuplex, kRadio, 0, 14, 133, 90, 10},
    {"Button", "Auto &Length Detection", s::kAutoLength, kCheck | WS_GROUP, 0, 125, 114, 110, 10},
    {"Button", "Co&ntinuous Sheet", s::kContinuous, kCheck, 0, 125, 126, 110, 10},
    {"Button", "&Manual Start", s::kManualStart, kCheck, 0, 125, 138, 110, 10},
    {"Static", "Scan &Timeout (secs):", -1, kLabel, 0, 7, 158, 80, 8},
    {"Edit", "", s::kTimeoutEdit, kEdit, 0, 90, 156, 30, 12},
    {ZD_SPIN_CLASS, "", s::kTimeoutSpin, kSpin, 0, 121, 156, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 190, 7, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 190, 24, 60, 14},
    {"Button", "O&ptions...", s::kOptions, kPush, 0, 190, 45, 60, 14},
    {"Button", "Ad&vanced...", s::kAdvanced, kPush, 0, 190, 62, 60, 14},
    {"Static", "S", s::kKeptDuplex, WS_CHILD, 0, 0, 0, 8, 8},
    {"Static", "", s::kKeptTimeout, WS_CHILD, 0, 0, 0, 8, 8},
    {"Static", "", s::kKeptColour, WS_CHILD, 0, 0, 0, 8, 8},
};

namespace d = source;
// The back half repeats the front half 138 units to the right: the top edit is at x 57 in front
// and 195 in back, so a move on one side needs the same on the other. The English and metric
// buttons of a side share one rectangle, so one of them has to be hidden at run time. WS_GROUP on
// the pixels button opens a radio group that runs up to the next WS_GROUP, on the top edit; a row
// added between them joins that group. Back labels Top, Left and Height have no Alt letter, as the
// front uses T, L and H.
const ZwinDialogItem kSourceItems[] = {
    {"Button", "Front Picking Rectangle", d::kFrontRectGroup, kGroup, 0, 7, 4, 130, 90},
    {"Button", "&Enabled", d::kEnabled, kCheck | WS_GROUP, 0, 14, 15, 60, 10},
    {"Button", "&Pixels", d::kPixels, kRadio | WS_GROUP, 0, 14, 27, 45, 10},
    {"Button", "En&glish (in)", d::kEnglish, kRadio, 0, 62, 27, 70, 10},
    {"Button", "&Metric (cm)", d::kMetric, kRadio, 0, 62, 27, 70, 10},
    {"Static", "&Top:", d::kTopLabel, kLabel, 0, 14, 42, 40, 8},
    {"Edit", "", d::kTopEdit, kEdit | WS_GROUP, 0, 57, 40, 60, 12},
    {ZD_SPIN_CLASS, "", d::kTopSpin, kSpin, 0, 118, 40, 9, 12},
    {"Static", "&Left:", d::kLeftLabel, kLabel, 0, 14, 55, 40, 8},
    {"Edit", "", d::kLeftEdit, kEdit | WS_GROUP, 0, 57, 53, 60, 12},
    {ZD_SPIN_CLASS, "", d::kLeftSpin, kSpin, 0, 118, 53, 9, 12},
    {"Static", "&Width:", d::kWidthLabel, kLabel, 0, 14, 68, 40, 8},
    {"Edit", "", d::kWidthEdit, kEdit | WS_GROUP, 0, 57, 66, 60, 12},
    {ZD_SPIN_CLASS, "", d::kWidthSpin, kSpin, 0, 118, 66, 9, 12},
    {"Static", "&Height:", d::kHeightLabel, kLabel, 0, 14, 81, 40, 8},
    {"Edit", "", d::kHeightEdit, kEdit | WS_GROUP, 0, 57, 79, 60, 12},
    {ZD_SPIN_CLASS, "", d::kHeightSpin, kSpin, 0, 118, 79, 9, 12},
    {"Button", "Front Rotation", d::kFrontRotationGroup, kGroup, 0, 7, 96, 130, 25},
    {"Button", "&0", d::kRotate0, kRadio | WS_GROUP, 0, 14, 107, 28, 10},
    {"Button", "&90", d::kRotate90, kRadio, 0, 44, 107, 28, 10},
    {"Button", "&180", d::kRotate180, kRadio, 0, 74, 107, 28, 10},
    {"Button", "&270", d::kRotate270, kRadio, 0, 104, 107, 28, 10},
    {"Button", "Front Delete Blank Page Threshold", d::kFrontThresholdGroup, kGroup, 0, 7, 123, 130, 28},
    {"Button", "Threshold (&bytes):", d::kThreshold, kCheck | WS_GROUP, 0, 14, 135, 75, 10},
    {"Edit", "", d::kThresholdEdit, kEdit, 0, 91, 134, 40, 12},
    {"Button", "Back Picking Rectangle", d::kBackRectGroup, kGroup, 0, 145, 4, 130, 90},
    {"Button", "E&nabled", d::kBackEnabled, kCheck | WS_GROUP, 0, 152, 15, 60, 10},
    {"Button", "Pi&xels", d::kBackPixels, kRadio | WS_GROUP, 0, 152, 27, 45, 10},
    {"Button", "Engli&sh (in)", d::kBackEnglish, kRadio, 0, 200, 27, 70, 10},
    {"Button", "Met&ric (cm)", d::kBackMetric, kRadio, 0, 200, 27, 70, 10},
    {"Static", "Top:", d::kBackTopLabel, kLabel, 0, 152, 42, 40, 8},
    {"Edit", "", d::kBackTopEdit, kEdit | WS_GROUP, 0, 195, 40, 60, 12},
    {ZD_SPIN_CLASS, "", d::kBackTopSpin, kSpin, 0, 256, 40, 9, 12},
    {"Static", "Left:", d::kBackLeftLabel, kLabel, 0, 152, 55, 40, 8},
    {"Edit", "", d::kBackLeftEdit, kEdit | WS_GROUP, 0, 195, 53, 60, 12},
    {ZD_SPIN_CLASS, "", d::kBackLeftSpin, kSpin, 0, 256, 53, 9, 12},
    {"Static", "W&idth:", d::kBackWidthLabel, kLabel, 0, 152, 68, 40, 8},
    {"Edit", "", d::kBackWidthEdit, kEdit | WS_GROUP, 0, 195, 66, 60, 12},
    {ZD_SPIN_CLASS, "", d::kBackWidthSpin, kSpin, 0, 256, 66, 9, 12},
    {"Static", "Height:", d::kBackHeightLabel, kLabel, 0, 152, 81, 40, 8},
    {"Edit", "", d::kBackHeightEdit, kEdit | WS_GROUP, 0, 195, 79, 60, 12},
    {ZD_SPIN_CLASS, "", d::kBackHeightSpin, kSpin, 0, 256, 79, 9, 12},
    {"Button", "Back Rotation", d::kBackRotationGroup, kGroup, 0, 145, 96, 130, 25},
    {"Button", "0", d::kBackRotate0, kRadio | WS_GROUP, 0, 152, 107, 28, 10},
    {"Button", "90", d::kBackRotate90, kRadio, 0, 182, 107, 28, 10},
    {"Button", "1&80", d::kBackRotate180, kRadio, 0, 212, 107, 28, 10},
    {"Button", "2&70", d::kBackRotate270, kRadio, 0, 242, 107, 28, 10},
    {"Button", "Back Delete Blank Page Threshold", d::kBackThresholdGroup, kGroup, 0, 145, 123, 130, 28},
    {"Button", "Thresh&old (bytes):", d::kBackThreshold, kCheck | WS_GROUP, 0, 152, 135, 75, 10},
    {"Edit", "", d::kBackThresholdEdit, kEdit, 0, 229, 134, 40, 12},
    {"Static", "P&rescan (cache):", -1, kLabel, 0, 7, 160, 70, 8},
    {"Edit", "", d::kPrescanEdit, kEdit | WS_GROUP, 0, 80, 158, 20, 12},
    {ZD_SPIN_CLASS, "", d::kPrescanSpin, kSpin, 0, 101, 158, 9, 12},
    {"Static", "Page Timeo&ut (secs):", -1, kLabel, 0, 7, 176, 70, 8},
    {"Edit", "", d::kTimeoutEdit, kEdit | WS_GROUP, 0, 80, 174, 25, 12},
    {ZD_SPIN_CLASS, "", d::kTimeoutSpin, kSpin, 0, 106, 174, 9, 12},
    {"Button", "Extensions...", d::kExtensions, kPush | WS_GROUP, 0, 145, 158, 60, 14},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 145, 186, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 215, 186, 60, 14},
};

// std::size counts the rows at build time, so a row added to an item array needs no change here.
// Sizes are in dialog units, which scale with the 8-point font, so another font would resize every
// control. Each width leaves 7 units beside the rightmost buttons: 190 + 60 + 7 = 257 for Scanner
// Properties and 215 + 60 + 7 = 282 for the other. The second caption is empty here; its wording
// is in kStrings, under d::kScanCaption and d::kDiskCaption.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(s::kDialog), kFrame, 0, 0, 0, 257, 178, "Scanner Properties", "MS Sans Serif", 8, kScannerItems,
     static_cast<UINT>(std::size(kScannerItems))},
    {MAKEINTRESOURCE(d::kDialog), kFrame, 0, 0, 0, 282, 207, "", "MS Sans Serif", 8, kSourceItems,
     static_cast<UINT>(std::size(kSourceItems))},
};

// The ids run without a gap from 2430 to 2474, in blocks that follow the lists, so a text put in
// the middle would shift the ids after it. "Panel" occurs four times, at 2430, 2436, 2445 and
// 2469, so that each block is complete in itself; merging the four would leave holes. The paper
// sizes, for example, are the 22 texts from 2445 to 2466, with "Panel" first. The two captions
// read alike but have separate ids, so either can change alone.
const ZwinStringEntry kStrings[] = {
    // Scanner Properties: sources, destinations, resolutions, paper sizes,
    // orientations and colour modes.
    {2430, "Panel"}, {2431, "ADF"}, {2432, "Flatbed"}, {2433, "Manual"}, {2434, "Bin 1"}, {2435, "Bin 2"},
    {2436, "Panel"}, {2437, "75"}, {2438, "100"}, {2439, "150"}, {2440, "200"}, {2441, "240"}, {2442, "300"},
    {2443, "400"}, {2444, "600"}, {2445, "Panel"}, {2446, "A0 Size"}, {2447, "A1 Size"}, {2448, "A2 Size"},
    {2449, "A3 Size"}, {2450, "A4 Size"}, {2451, "A5 Size"}, {2452, "B Size"}, {2453, "B0 Size"},
    {2454, "B1 Size"}, {2455, "B2 Size"}, {2456, "B3 Size"}, {2457, "B4 Size"}, {2458, "B5 Size"},
    {2459, "B6 Size"}, {2460, "Business Check"}, {2461, "Coupon Size"}, {2462, "Letter Size"},
    {2463, "Legal Size"}, {2464, "Minimum"}, {2465, "Maximum"}, {2466, "Personal Check"}, {2467, "Portrait"},
    {2468, "Landscape"}, {2469, "Panel"}, {2470, "Black & White"}, {2471, "Color (low quality)"},
    {2472, "Color (true color)"}, {2473, "Grayscale"}, {2474, "Grayscale (low quality)"},
    {d::kScanCaption, "Source Properties"}, {d::kDiskCaption, "Source Properties"},
    {s::kBadOrientation, "Invalid paper size/orientation combination.\nOrientation changed to portrait."},
};

}  // namespace
}  // namespace zvdlg

// Stands outside the namespaces, hence the zvdlg:: prefix; names in the unnamed namespace can
// still be reached that way within the same source file. It has to come after both tables, which
// are declared nowhere else.
ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
