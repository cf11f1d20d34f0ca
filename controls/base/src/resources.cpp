// The base's resources in each control library: the error ids' texts and
// the about dialog (resource 1). Strings 1 (the control's type name) and 2
// (its property page's name) and the icon the about dialog shows (icon 1)
// are each control's own.

#include "windows.h"
#include "zctl/error_ids.h"

namespace {

constexpr ZwinStringEntry kErrorStrings[] = {
#define ZCTL_VB_ERROR(id, name, text) {id, text},
#define ZCTL_ERROR(id, name, text) {id, text},
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr ZwinDialogItem kAboutItems[] = {
    {"Static", "#1", -1, kChild | SS_ICON, 0, 10, 10, 20, 20},
    {"Static", "", 201, kChild | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 180, 10},
    {"Static", "", 202, kChild | SS_LEFT | SS_NOPREFIX, 0, 40, 24, 180, 10},
    {"Static", "", 203, kChild | SS_LEFT | SS_NOPREFIX, 0, 40, 38, 180, 10},
    {"Static", "", 204, kChild | SS_LEFT | SS_NOPREFIX, 0, 40, 52, 180, 20},
    {"Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 95, 78, 40, 14},
};
const ZwinDialogTemplate kDialogs[] = {{MAKEINTRESOURCEA(1), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION |
                                            WS_SYSMENU,
                                        0, 0, 0, 230, 98, "About", "MS Sans Serif", 8, kAboutItems,
                                        static_cast<UINT>(std::size(kAboutItems))}};

}  // namespace

ZWIN_RESOURCES(kDialogs, kErrorStrings);
