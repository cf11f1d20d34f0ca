// The templates and strings of the source selection, advanced source,
// scheduler, storage and display dialogs.

#include <iterator>

#include "resources/resources_sources.h"

namespace zvdlg {
namespace {

using namespace styles;

namespace s = select_source;
// Describes five dialogs as constant data: an item array for each, a template row that joins the
// array to its dialog id, and strings for wording that is not fixed in a template. The macro on
// the last line takes the templates and strings together. In this first dialog CBS_SORT reorders
// the source list by name, so a row's position says nothing about which source it is; the item
// data has to be used instead. Masking WS_VISIBLE out of kLabel makes kKept a hidden static, and
// its "Hidden Text" is only a starting text.
const ZwinDialogItem kSelectSourceItems[] = {
    {"Button", "Source", s::kGroup, kGroup, 0, 7, 4, 150, 32},
    {"ComboBox", "", s::kList, kCombo | CBS_SORT | WS_GROUP, 0, 14, 16, 136, 80},
    {"Static", "Hidden Text", s::kKept, kLabel & ~WS_VISIBLE, 0, 14, 40, 60, 8},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 164, 7, 60, 14},
    {"Button", "&Cancel", IDCANCEL, kPush, 0, 164, 24, 60, 14},
    {"Button", "&Properties...", s::kProperties, kPush, 0, 164, 41, 60, 14},
    {"Button", "Ad&vanced...", s::kAdvanced, kPush, 0, 164, 58, 60, 14},
};

namespace a = advanced_source;
// The Extensions frame and its button both start with WS_DISABLED, so they stay grey until code
// enables them; enabling just the button would leave the frame's title grey. The two kind lists
// start empty, since a template cannot fill a combo box; kStrings has two texts for each.
const ZwinDialogItem kAdvancedSourceItems[] = {
    {"Button", "Image Enhancement", a::kEnhancementGroup, kGroup, 0, 7, 4, 150, 46},
    {"Button", "&Enable", a::kEnhancement, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    {"ComboBox", "", a::kEnhancementKind, kCombo, 0, 14, 30, 136, 60},
    {"Button", "Image Formatting", a::kFormattingGroup, kGroup, 0, 7, 54, 150, 66},
    {"Button", "Enable &Width Alignment", a::kAlignment, kCheck | WS_GROUP, 0, 14, 66, 120, 10},
    {"ComboBox", "", a::kAlignmentKind, kCombo, 0, 14, 80, 136, 60},
    {"Static", "JPEG Compression &Quality:", a::kQualityLabel, kLabel, 0, 14, 102, 96, 8},
    {"Edit", "", a::kQualityEdit, kEdit, 0, 112, 100, 26, 12},
    {ZD_SPIN_CLASS, "", a::kQualitySpin, kSpin, 0, 139, 100, 9, 12},
    {"Button", "Paper Sizes", a::kPaperGroup, kGroup, 0, 164, 4, 100, 46},
    {"Button", "&Zivra Default", a::kZivraPaper, kRadio | WS_GROUP, 0, 171, 16, 86, 10},
    {"Button", "&ISO Standard", a::kIsoPaper, kRadio, 0, 171, 30, 86, 10},
    {"Button", "Extensions", a::kExtensionsGroup, kGroup | WS_DISABLED, 0, 164, 54, 100, 32},
    {"Button", "E&xtensions...", a::kExtensions, kPush | WS_DISABLED, 0, 171, 66, 86, 14},
    {"Button", "&OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 164, 90, 48, 14},
    {"Button", "&Cancel", IDCANCEL, kPush, 0, 216, 90, 48, 14},
};

namespace z = scheduler;
// LBS_NOTIFY makes the task list report selection changes and double clicks to the dialog; without
// it no such WM_COMMAND arrives. LBS_NOINTEGRALHEIGHT keeps the list at exactly 84 units instead
// of shrinking it to whole lines. The five buttons beside it step by 17 units, from y 62 to y 130,
// which leaves 3 between them.
const ZwinDialogItem kSchedulerItems[] = {
    {"Button", "Project File", z::kProjectGroup, kGroup, 0, 7, 4, 220, 32},
    {"Edit", "", z::kProjectFileEdit, kEdit | WS_GROUP, 0, 14, 16, 206, 12},
    {"Button", "&Browse...", z::kBrowse, kPush, 0, 234, 7, 60, 14},
    {"Button", "Sa&ve As...", z::kSaveAs, kPush, 0, 234, 24, 60, 14},
    {"Button", "Task List", z::kTaskGroup, kGroup, 0, 7, 40, 220, 112},
    {"Static", "&In Use:", z::kInUseLabel, kLabel, 0, 14, 52, 60, 8},
    {"ListBox", "", z::kInUse, kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 14, 62, 150,
     84},
    {"Button", "&Up", z::kUp, kPush, 0, 170, 62, 50, 14},
    {"Button", "&Down", z::kDown, kPush, 0, 170, 79, 50, 14},
    {"Button", "&Add...", z::kAdd, kPush, 0, 170, 96, 50, 14},
    {"Button", "&Remove", z::kRemove, kPush, 0, 170, 113, 50, 14},
    {"Button", "&Settings...", z::kSettings, kPush, 0, 170, 130, 50, 14},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 234, 62, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 234, 79, 60, 14},
};

namespace t = storage;
// Tab order follows the rows and not the ids: the file type comes first although its id, 2502, is
// above the compression's 2501. The combo heights of 80 and 120 include the dropped list, which is
// why they exceed the 18 units between the two lines.
const ZwinDialogItem kStorageItems[] = {
    {"Static", "&File Type:", t::kFileTypeLabel, kLabel, 0, 7, 9, 50, 8},
    {"ComboBox", "", t::kFileType, kCombo | WS_GROUP, 0, 60, 7, 100, 80},
    {"Static", "&Compression:", t::kCompressionLabel, kLabel, 0, 7, 27, 50, 8},
    {"ComboBox", "", t::kCompression, kCombo | WS_GROUP, 0, 60, 25, 100, 120},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 168, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 168, 24, 50, 14},
};

namespace v = display;
// The ten scaling radios form one group, from WS_GROUP on kCustom up to the next one on kFitWidth.
// The source and destination rows lie inside that span, so WS_GROUP on one of them would cut
// kCustom off from the other nine. The ids of these radios are scattered, with check boxes such as
// kScaleToGray (2607) between them, so a first-to-last id range, as CheckRadioButton takes, would
// clear those too; the rotation ids 2622 to 2625 do form a clean range. Percentages are cut to
// whole numbers: 8:1 is 12.5 and reads 12.
const ZwinDialogItem kDisplayItems[] = {
    {"Button", "Rotation", v::kRotationGroup, kGroup, 0, 7, 4, 60, 66},
    {"Button", "&0", v::kRotate0, kRadio | WS_GROUP, 0, 14, 16, 40, 10},
    {"Button", "&90", v::kRotate90, kRadio, 0, 14, 29, 40, 10},
    {"Button", "&180", v::kRotate180, kRadio, 0, 14, 42, 40, 10},
    {"Button", "&270", v::kRotate270, kRadio, 0, 14, 55, 40, 10},
    {"Button", "Attributes", v::kAttributeGroup, kGroup, 0, 7, 74, 110, 52},
    {"Button", "Scale-To-&Gray", v::kScaleToGray, kCheck | WS_GROUP, 0, 14, 86, 96, 10},
    {"Button", "Hori&zontal Saturation", v::kHorzEmphasis, kCheck, 0, 14, 99, 96, 10},
    {"Button", "&Vertical Saturation", v::kVertEmphasis, kCheck, 0, 14, 112, 96, 10},
    {"Button", "Scaling", v::kScalingGroup, kGroup, 0, 124, 4, 150, 122},
    {"Button", "&Custom (S:D)", v::kCustom, kRadio | WS_GROUP, 0, 131, 16, 66, 10},
    {"Static", "&Source:", v::kSourceLabel, kLabel, 0, 141, 30, 40, 8},
    {"Edit", "", v::kSourceEdit, kEdit, 0, 184, 28, 24, 12},
    {ZD_SPIN_CLASS, "", v::kSourceSpin, kSpin, 0, 209, 28, 9, 12},
    {"Static", "&Destination:", v::kDestinationLabel, kLabel, 0, 141, 44, 40, 8},
    {"Edit", "", v::kDestinationEdit, kEdit, 0, 184, 42, 24, 12},
    {ZD_SPIN_CLASS, "", v::kDestinationSpin, kSpin, 0, 209, 42, 9, 12},
    {"Button", "12 % (8:1)", v::kEighth, kRadio, 0, 131, 60, 66, 10},
    {"Button", "16 % (6:1)", v::kSixth, kRadio, 0, 131, 72, 66, 10},
    {"Button", "25 % (4:1)", v::kQuarter, kRadio, 0, 131, 84, 66, 10},
    {"Button", "33 % (3:1)", v::kThird, kRadio, 0, 131, 96, 66, 10},
    {"Button", "50 % (2:1)", v::kHalf, kRadio, 0, 131, 108, 66, 10},
    {"Button", "&Actual (1:1)", v::kActual, kRadio, 0, 202, 60, 66, 10},
    {"Button", "200% (1:2)", v::kDouble, kRadio, 0, 202, 72, 66, 10},
    {"Button", "400% (1:4)", v::kQuadruple, kRadio, 0, 202, 84, 66, 10},
    {"Button", "&Fit To:", v::kFitTo, kRadio, 0, 202, 96, 66, 10},
    {"Button", "&Width", v::kFitWidth, kCheck | WS_GROUP, 0, 212, 108, 32, 10},
    {"Button", "&Height", v::kFitHeight, kCheck, 0, 246, 108, 26, 10},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 160, 132, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 224, 132, 50, 14},
};

// Each width is the right edge of the last column plus 7 units, for example 164 + 60 + 7 = 231 for
// Select Source, so a wider column needs a wider frame. MAKEINTRESOURCE passes the number itself
// as the template's name, so lookups must use the same integer id.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(s::kDialog), kFrame, 0, 0, 0, 231, 78, "Select Source", "MS Sans Serif", 8,
     kSelectSourceItems, static_cast<UINT>(std::size(kSelectSourceItems))},
    {MAKEINTRESOURCE(a::kDialog), kFrame, 0, 0, 0, 271, 127, "Advanced Source Properties", "MS Sans Serif", 8,
     kAdvancedSourceItems, static_cast<UINT>(std::size(kAdvancedSourceItems))},
    {MAKEINTRESOURCE(z::kDialog), kFrame, 0, 0, 0, 301, 158, "ZPM Scheduler", "MS Sans Serif", 8, kSchedulerItems,
     static_cast<UINT>(std::size(kSchedulerItems))},
    {MAKEINTRESOURCE(t::kDialog), kFrame, 0, 0, 0, 225, 46, "Storage Properties", "MS Sans Serif", 8, kStorageItems,
     static_cast<UINT>(std::size(kStorageItems))},
    {MAKEINTRESOURCE(v::kDialog), kFrame, 0, 0, 0, 281, 152, "Display Properties", "MS Sans Serif", 8, kDisplayItems,
     static_cast<UINT>(std::size(kDisplayItems))},
};

// A compression's id is kFirstCompression plus its place in the table: JPEG is at place 13, so
// 12500 + 13 = 12513. A name inserted in the middle would give every later place the wrong text.
// "Uncompressed" stands at both 1 and 14, so the place identifies an entry and the text does not.
const ZwinStringEntry kStrings[] = {
    {s::kDiskCaption, "Select Disk Source"},
    {s::kScanCaption, "Select Scan Source"},
    {s::kNoProperties, "No Properties Dialog Available For Source"},
    {a::kDescreening, "Descreening"},
    {a::kSmoothing, "Image Smoothing"},
    {a::kByteAlign, "Pad Width to Byte Boundary"},
    {a::kWordAlign, "Pad Width to Word Boundary"},
    // The compressions of the storage dialog, in its table's order.
    {t::kFirstCompression + 0, "CCITT Group 4"}, {t::kFirstCompression + 1, "Uncompressed"},
    {t::kFirstCompression + 2, "CCITT Group 3"}, {t::kFirstCompression + 3, "CCITT Group 3/2D"},
    {t::kFirstCompression + 4, "PackBits"}, {t::kFirstCompression + 5, "TIFF2"},
    {t::kFirstCompression + 6, "PackBytes"}, {t::kFirstCompression + 7, "LZW Compression"},
    {t::kFirstCompression + 8, "G4EscToRaw"}, {t::kFirstCompression + 9, "IBM MMR"},
    {t::kFirstCompression + 10, "Run end"}, {t::kFirstCompression + 11, "DIB RLE-4"},
    {t::kFirstCompression + 12, "DIB RLE-8"}, {t::kFirstCompression + 13, "JPEG compression"},
    {t::kFirstCompression + 14, "Uncompressed"}, {t::kFirstCompression + 15, "User defined"},
};

}  // namespace
}  // namespace zvdlg

// The other resource sources also have a kTemplates and a kStrings. They do not clash, because the
// unnamed namespace gives each source file its own pair, and this line sees just the pair above
// it.
ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
