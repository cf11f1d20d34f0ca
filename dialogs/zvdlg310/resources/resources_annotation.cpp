// The template and strings of Annotation Properties (1200).

#include <iterator>

#include "image_pages/annotation_page.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;
using namespace annotation;

// Windows creates the controls in table order, which is also the Tab order, and a row with
// WS_GROUP opens a group that runs up to the next such row. So kHorizontal and kVertical form one
// set and kRotate0 to kRotate270 another; a row moved across those marks would join the wrong set.
// The label of a combo box stands right before it because a label's Alt key passes the focus to
// the next control that can take it.
const ZwinDialogItem kItems[] = {
    {"Button", "&Enable", kEnable, kCheck | WS_GROUP, 0, 7, 6, 60, 10},
    {"Button", "Font", 1214, kGroup, 0, 7, 20, 130, 80},
    {"Static", "&Font:", 1215, kLabel, 0, 14, 34, 40, 8},
    {"ComboBox", "", kFont, kCombo | WS_GROUP, 0, 60, 32, 70, 60},
    {"Static", "&Size:", 1216, kLabel, 0, 14, 50, 40, 8},
    {"ComboBox", "", kSize, kCombo | WS_GROUP, 0, 60, 48, 70, 60},
    {"Static", "&DPI:", 1217, kLabel, 0, 14, 66, 40, 8},
    {"ComboBox", "", kResolution, kCombo | WS_GROUP, 0, 60, 64, 70, 60},
    {"Static", "&Background:", 1218, kLabel, 0, 14, 82, 44, 8},
    {"ComboBox", "", kBackground, kCombo | WS_GROUP, 0, 60, 80, 70, 60},
    {"Button", "Direction", 1219, kGroup, 0, 144, 20, 80, 40},
    {"Button", "&Horizontal", kHorizontal, kRadio | WS_GROUP, 0, 150, 32, 60, 10},
    {"Button", "&Vertical", kVertical, kRadio, 0, 150, 46, 60, 10},
    {"Button", "Rotation", 1220, kGroup, 0, 144, 62, 80, 38},
    {"Button", "&0", kRotate0, kRadio | WS_GROUP, 0, 150, 74, 30, 10},
    {"Button", "&90", kRotate90, kRadio, 0, 186, 74, 30, 10},
    {"Button", "&180", kRotate180, kRadio, 0, 150, 86, 30, 10},
    {"Button", "&270", kRotate270, kRadio, 0, 186, 86, 30, 10},
    {"Static", "Sample", 1221, kLabel, 0, 232, 20, 60, 8},
    {"Static", "", kSample, kChild | SS_LEFT, 0, 232, 30, 100, 110},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 100, 148, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 180, 148, 60, 14},
};

// The row count is taken at compile time, so a new control needs no change here as long as it fits
// inside 340 by 168 units.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(kDialog), kFrame, 0, 0, 0, 340, 168, "Annotation Properties", "MS Sans Serif", 8, kItems,
     static_cast<UINT>(std::size(kItems))},
};

// From 11210 on, the numbers follow the order of the four combo boxes in the template: two fonts,
// three sizes, two resolutions, two backgrounds.
const ZwinStringEntry kStrings[] = {
    {kSampleText, "ABYZ12"}, {11210, "Sans Serif"}, {11211, "Serif"}, {11212, "8"},      {11213, "10"},
    {11214, "12"},           {11215, "200"},        {11216, "300"},   {11217, "Opaque"}, {11218, "Transparent"},
};

}  // namespace
}  // namespace zvdlg

ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
