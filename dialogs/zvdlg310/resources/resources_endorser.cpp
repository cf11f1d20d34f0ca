// The template and strings of Automatic Endorser/Annotation Properties
// (4500).

#include <iterator>

#include "image_pages/endorser_page.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;
using namespace endorser;

// A label, an edit and its spin on one line.
#define ZD_NUMBER(label, text, edit, spin, x, y, w)                    \
  {"Static", text, label, kLabel, 0, x, (y) + 2, 62, 8},               \
      {"Edit", "", edit, kEdit | WS_GROUP, 0, (x) + 64, y, w, 12},     \
      {ZD_SPIN_CLASS, "", spin, kSpin, 0, (x) + 64 + (w) + 1, y, 9, 12}

// The page edit, its spin and the patch combo box are drawn beside their radio buttons but listed
// after the third one. Placed between them, the edit's WS_GROUP would cut kIncOnPatch off from
// kIncOff and kIncOnPage, and choosing one would no longer clear the others. The same holds for
// the reset column. These hand-placed fields line up with ZD_NUMBER: for x 14 and w 40 it puts the
// edit at 14 + 64 = 78 and the spin at 78 + 40 + 1 = 119, just where kIncPageEdit and kIncPageSpin
// are.
const ZwinDialogItem kItems[] = {
    {"Button", "Enable Auto&matic Endorser", kEndorse, kCheck | WS_GROUP, 0, 7, 6, 120, 10},
    {"Button", "E&nable Automatic Annotation", kAnnotate, kCheck, 0, 140, 6, 130, 10},
    {"Button", "Text", kTextGroup, kGroup, 0, 7, 20, 140, 66},
    {"Static", "&Prefix:", kPrefixLabel, kLabel, 0, 14, 34, 40, 8},
    {"Edit", "", kPrefix, kEdit | WS_GROUP, 0, 60, 32, 80, 12},
    ZD_NUMBER(kTopLabel, "&Top (pixel):", kTopEdit, kTopSpin, 14, 50, 30),
    ZD_NUMBER(kLeftLabel, "&Left (pixel):", kLeftEdit, kLeftSpin, 14, 66, 30),
    {"Button", "Font Setting", kFontGroup, kGroup, 0, 154, 20, 160, 66},
    {"Static", "T&ype:", kTypeLabel, kLabel, 0, 160, 34, 40, 8},
    {"ComboBox", "", kFontType, kCombo | WS_GROUP, 0, 204, 32, 100, 60},
    {"Static", "Or&ientation:", kOrientationLabel, kLabel, 0, 160, 52, 40, 8},
    {"ComboBox", "", kOrientation, kCombo | WS_GROUP, 0, 204, 50, 100, 100},
    {"Button", "Counter Start", kStartGroup, kGroup, 0, 7, 90, 140, 50},
    ZD_NUMBER(kStartLabel, "Starting Num&ber", kStartEdit, kStartSpin, 14, 102, 40),
    ZD_NUMBER(kDigitLabel, "Di&git:", kDigitEdit, kDigitSpin, 14, 120, 20),
    {"Button", "S&kip First Patch Code", kSkipFirst, kCheck | WS_GROUP, 0, 154, 96, 120, 10},
    {"Button", "Increment", kIncrementGroup, kGroup, 0, 7, 144, 150, 80},
    ZD_NUMBER(kIncValueLabel, "In&crement Value:", kIncValueEdit, kIncValueSpin, 14, 156, 40),
    // A radio group's buttons follow each other.
    {"Button", "Inc Of&f", kIncOff, kRadio | WS_GROUP, 0, 14, 174, 60, 10},
    {"Button", "Inc On P&age:", kIncOnPage, kRadio, 0, 14, 190, 62, 10},
    {"Button", "Inc On Patc&h:", kIncOnPatch, kRadio, 0, 14, 206, 62, 10},
    {"Edit", "", kIncPageEdit, kEdit | WS_GROUP, 0, 78, 188, 40, 12},
    {ZD_SPIN_CLASS, "", kIncPageSpin, kSpin, 0, 119, 188, 9, 12},
    {"ComboBox", "", kIncPatch, kCombo | WS_GROUP, 0, 78, 204, 74, 90},
    {"Button", "Reset", kResetGroup, kGroup, 0, 164, 144, 150, 80},
    ZD_NUMBER(kResetValueLabel, "Reset &Value:", kResetValueEdit, kResetValueSpin, 170, 156, 40),
    {"Button", "R&eset Off", kResetOff, kRadio | WS_GROUP, 0, 170, 174, 60, 10},
    {"Button", "Re&set On Page:", kResetOnPage, kRadio, 0, 170, 190, 62, 10},
    {"Button", "&Reset On Patch:", kResetOnPatch, kRadio, 0, 170, 206, 62, 10},
    {"Edit", "", kResetPageEdit, kEdit | WS_GROUP, 0, 234, 188, 40, 12},
    {ZD_SPIN_CLASS, "", kResetPageSpin, kSpin, 0, 275, 188, 9, 12},
    {"ComboBox", "", kResetPatch, kCombo | WS_GROUP, 0, 234, 204, 74, 90},
    {"Button", "&OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 90, 232, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 170, 232, 60, 14},
};

#undef ZD_NUMBER

// The right-hand boxes end at 314, which leaves 7 units of the 321 as margin. The radio buttons
// beside a field are 62 wide and end two units before it, so longer wording there needs the field
// moved as well.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(kDialog), kFrame, 0, 0, 0, 321, 252, "Automatic Endorser/Annotation Properties",
     "MS Sans Serif", 8, kItems, static_cast<UINT>(std::size(kItems))},
};

// The patch names are not in plain numeric order: T is fifth, between IV and VI. The orientations
// are four angles for Horz followed by the same four for Vert, so a number is 16010, plus 4 for
// Vert, plus the angle divided by 90; Vert at 180 gives 16010 + 4 + 2 = 16016. kTooLongStart and
// kTooLongEnd are two parts of one sentence, with the limit belonging between them. Neither has a
// space at the join, so the code that builds the message must add them.
const ZwinStringEntry kStrings[] = {
    {16001, "Patch Level I"},  {16002, "Patch Level II"}, {16003, "Patch Level III"},
    {16004, "Patch Level IV"}, {16005, "Patch Level T"},  {16006, "Patch Level VI"},
    {16010, "Horz, 0 rotation"}, {16011, "Horz, 90 rotation"}, {16012, "Horz, 180 rotation"},
    {16013, "Horz, 270 rotation"}, {16014, "Vert, 0 rotation"}, {16015, "Vert, 90 rotation"},
    {16016, "Vert, 180 rotation"}, {16017, "Vert, 270 rotation"},
    {16020, "Small"}, {16021, "Medium"}, {16022, "Normal"}, {16023, "Large"},
    {kTooLongStart, "Text prefix + counter digit exceeds"},
    {kTooLongEnd, "characters; the maximum the scanner supports"},
};

}  // namespace
}  // namespace zvdlg

// Both tables are handed over by their full names, as the macro stands outside the namespace that
// holds them.
ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
