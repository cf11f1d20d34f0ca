/*
 * Supplies the numbers that ControlRef's get, put and call methods take to pick a member of a
 * hosted control. The namespaces keep equal names apart: Action is 3 for the scan control and 2
 * for image processing. Every id is a plain DISPID, so the compiler accepts one control's id on
 * another.
 */
#pragma once
// Dispatch ids of the members the server uses of the controls it hosts:
// the scan control, the image-processing control and the server user
// controls (presets, dual display, page results, tabbed dialog).

#include "windows.h"

namespace relay::ids {

namespace zscan {
// ScanSideMode picks the side that DevicePickingRect and DeviceRotate then refer to, so the window
// writes 0 for the front or 1 for the back before it reads or sets them.
inline constexpr DISPID ProductVersion = 1, Action = 3, ActiveDialog = 5, ScanColorMode = 6, ActiveDevice = 8,
                        DialogTitle = 9, DialogResponse = 11, DeviceMethod = 12, ScanBack = 14, ScanBackCap = 15,
                        ScanDuplex = 29, ScanDuplexCap = 30, ScanMake = 31, ScanModel = 33, ScanSideMode = 40,
                        DeviceReserved = 66, DeviceBusy = 67, DevicePickingRect = 69, DevicePickingTop = 71,
                        DevicePickingLeft = 72, DevicePickingWidth = 73, DevicePickingHeight = 74, IniFileName = 79,
                        IniSectionName = 80, ImageProcCtl = 84, DeviceAlias = 112, ScanWithoutSetSettings = 45,
                        DeviceRotateCap = 46, IOStgFltExt = 59, DeviceRotate = 78, Display = 81, DisplayCtl1 = 82,
                        DisplayCtl2 = 83, PEFileName = 96;
// Actions.
inline constexpr SHORT kReserve = 1, kUnreserve = 2, kReset = 3, kStart = 4, kStop = 6, kDialog = 7, kWriteIni = 9,
                       kGetSettings = 11, kStopImmediate = 13;
// DeviceMethod.
inline constexpr SHORT kSingle = 0, kBatch = 1;
// Errors the window tells apart.
inline constexpr long kErrNoPaper = 20025;      // ZGERRSCANNERNOPAPER
inline constexpr long kErrUnknownFormat = 20007;  // ZGERRUNKNOWNFILEFORMAT
}  // namespace zscan

namespace zimgp {
inline constexpr DISPID ProductVersion = 1, Action = 2, IniFileName = 7, IniSectionName = 8;
// Not interchangeable with the scan control's kWriteIni, which is 9; there 3 means kReset.
inline constexpr SHORT kWriteIni = 3;
}  // namespace zimgp

namespace zsettings {
// GroupSelected is 0 for the Default preset and 1 to GroupCount for the others; GroupDescription
// and GroupRemove take the same number.
inline constexpr DISPID ZScanCtl = 0x6803FE1A, ZImgpCtl = 0x6803FE18, ZFormCtl = 0x6803FE19, INIFile = 0x6803FE1B,
                        GroupSelected = 0x6803FE1D, GroupCount = 0x6803FE1C, UpdateFromControls = 0x6003FE26,
                        AutoArrange = 0x6003FE35, SettingsChanged = 0x6803FE16, Enabled = 0x6803FE20,
                        GroupAdd = 0x6003FE27, GroupRemove = 0x6003FE28, GroupDescription = 0x6003FE29,
                        BeginEdit = 0x6003FE41;
}

namespace zdualdisplay {
// SetDisplayCtl gets True before a preview scan and False at its end, ahead of the preview's file
// names.
inline constexpr DISPID ZscanCtl = 0x68030046, FilenameFront = 0x68030045, FilenameBack = 0x68030047,
                        SideShowing = 0x68030044, SetDisplayCtl = 0x6003004C, UpdateDisplayControls = 0x60030062,
                        ZViewVersion = 0x68030043;
}

namespace zjobresultcol {
inline constexpr DISPID ZscanCtl = 0x68030004, ZimgpCtl = 0x68030002, ZformCtl = 0x68030003, FilePathStub = 0x68030000,
                        Remove = 0x60030008, PreviewMode = 0x6803000a;
}

namespace ztabbeddialog {
inline constexpr DISPID ZScanCtl = 0x68030019, ZImgpCtl = 0x68030017, ZFormCtl = 0x68030018, ParentHWND = 0x68030026,
                        ErrorDisplayEnabled = 0x68030013, SettingsApply = 0x60030022, SettingsCancel = 0x60030021;
}

}  // namespace relay::ids
