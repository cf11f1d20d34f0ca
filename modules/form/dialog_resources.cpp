// The templates of the module's properties and test dialogs.

#include <iterator>

#include "dialog_ids.h"
#include "zdhelpers.h"

namespace frm {
namespace {

using namespace ids;

// Describes two dialogs as constant data: shared style sets are combined into control items, the
// item arrays are attached to templates, and the templates are registered as the module's
// resources. Item order matters as well as position, because it decides the tab order, the radio
// button grouping and which control a label's shortcut reaches.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
// No WS_TABSTOP here, so Tab goes to the edit box beside a spin control and passes over the spin
// itself.
constexpr DWORD kSpin = kChild | ZDS_DIALOG_STYLE;
// LBS_USETABSTOPS makes the list expand the tab between page and file; without it the columns
// would not line up.
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kFrame = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// WS_GROUP on Low opens the radio group and WS_GROUP on Horizontal Registration closes it, so
// items placed between them join it. The page label must stay directly before its edit box, since
// Alt+P moves on from the label to the next control. Each spin sits one unit right of its edit:
// 146 + 30 + 1 = 177.
const ZwinDialogItem kPropertiesItems[] = {
    {"Button", "Recognition", kRecognitionGroup, kGroup, 0, 7, 4, 90, 40},
    {"Button", "Enable &Front", kEnableFront, kCheck | WS_GROUP, 0, 14, 16, 76, 10},
    {"Button", "Enable &Back", kEnableBack, kCheck, 0, 14, 29, 76, 10},
    {"Button", "Quality", kQualityGroup, kGroup, 0, 104, 4, 80, 52},
    {"Button", "&Low", kLow, kRadio | WS_GROUP, 0, 111, 16, 60, 10},
    {"Button", "&Normal", kNormal, kRadio, 0, 111, 28, 60, 10},
    {"Button", "&High", kHigh, kRadio, 0, 111, 40, 60, 10},
    {"Button", "Options", kOptionsGroup, kGroup, 0, 191, 4, 120, 52},
    {"Button", "Horizontal &Registration", kHorzRegister, kCheck | WS_GROUP, 0, 198, 16, 108, 10},
    {"Button", "&Scale Compensate", kScaleCompensate, kCheck, 0, 198, 28, 108, 10},
    {"Static", "Top Candidates:", kCandidateLabel, kLabel, 0, 198, 42, 60, 8},
    {"Edit", "", kCandidateEdit, kEdit, 0, 260, 40, 30, 12},
    {ZD_SPIN_CLASS, "", kCandidateSpin, kSpin, 0, 291, 40, 9, 12},
    {"Button", "Master Forms", kFormsGroup, kGroup, 0, 7, 60, 304, 118},
    {"ListBox", "", kForms, kList | WS_GROUP, 0, 14, 72, 230, 82},
    {"Button", "&Add...", kAdd, kTab, 0, 251, 72, 54, 14},
    {"Button", "&Remove", kRemove, kTab, 0, 251, 90, 54, 14},
    {"Button", "Remove A&ll", kRemoveAll, kTab, 0, 251, 108, 54, 14},
    {"Static", "&Page to recognize within document:", kPageLabel, kLabel, 0, 14, 160, 130, 8},
    {"Edit", "", kPageEdit, kEdit, 0, 146, 158, 30, 12},
    {ZD_SPIN_CLASS, "", kPageSpin, kSpin, 0, 177, 158, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 197, 184, 54, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 257, 184, 54, 14},
};

// Recognize is the default button here, so Enter starts it rather than closing the dialog with OK.
const ZwinDialogItem kTestItems[] = {
    {"ListBox", "", kResults, kTab | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 7, 7, 230, 90},
    {"Static", "Time:", kTimeLabel, kLabel, 0, 7, 103, 24, 8},
    {"Static", "", kTime, kLabel, 0, 33, 103, 80, 8},
    {"Button", "&Recognize", kRecognize, kTab | BS_DEFPUSHBUTTON, 0, 244, 7, 54, 14},
    {"Button", "OK", IDOK, kTab | WS_GROUP, 0, 244, 25, 54, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 244, 43, 54, 14},
};

// Item counts come from the arrays, so adding a control needs no change here.
const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kProperties), kFrame, 0, 0, 0, 318, 205, "Forms Recognition Properties", "MS Sans Serif", 8,
     kPropertiesItems, static_cast<UINT>(std::size(kPropertiesItems))},
    {MAKEINTRESOURCE(kTest), kFrame, 0, 0, 0, 305, 118, "Form Test Dialog", "MS Sans Serif", 8, kTestItems,
     static_cast<UINT>(std::size(kTestItems))},
};

}  // namespace
}  // namespace frm

ZWIN_RESOURCES(frm::kDialogs, nullptr)
