#pragma once
// Display handles: a settings object of the image library kept for the
// caller, so an application shows stored images in its windows without
// holding image-library objects itself. The handle's settings (group 0x1002)
// are read and written with ZVGetSetting, ZVSetSetting and ZVGetCap.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/handles.h"
#include "win/types.h"
#include "win/ui/gdi.h"
#include "zerr.h"
#include "zrq/export.h"

// A display handle is a token of the handle table of this kind.
#define ZWIN_KIND_ZVDISPLAY (ZWIN_KIND_LIBRARY_FIRST + 0x23)

// The handle's own settings (booleans, default 1).
#define ZVD_bFastScale 0x10020001u
#define ZVD_bClearBackground 0x10020002u
#define ZVD_bEnabled 0x1002000Bu
// Settings that are properties of the handle's settings object (the
// property number in the comment).
#define ZVD_bScaleToGray 0x10020003u       // 122
#define ZVD_bHorzEmphasis 0x10020004u      // 120
#define ZVD_bVertEmphasis 0x10020005u      // 121
#define ZVD_bFitWidth 0x10020008u          // 134
#define ZVD_bFitHeight 0x10020009u         // 135
#define ZVD_uRotation 0x1002000Au          // 127
#define ZVD_nHorzScaleN 0x1002000Du        // 123
#define ZVD_nHorzScaleM 0x1002000Eu        // 124
#define ZVD_nVertScaleN 0x1002000Fu        // 125
#define ZVD_nVertScaleM 0x10020010u        // 126
#define ZVD_bFillReverse 0x10020011u       // 128
#define ZVD_dwBltRop 0x10020012u           // 129
#define ZVD_nHorzScaleNAct 0x10020013u     // 130
#define ZVD_nHorzScaleMAct 0x10020014u     // 131
#define ZVD_nVertScaleNAct 0x10020015u     // 132
#define ZVD_nVertScaleMAct 0x10020016u     // 133
#define ZVD_bFitWindow 0x10020017u         // 136
#define ZVD_bFillWindow 0x10020018u        // 137
#define ZVD_nScaleWidth 0x10020019u        // 138
#define ZVD_nScaleHeight 0x1002001Au       // 139
#define ZVD_bScaleImage 0x1002001Bu        // 140
#define ZVD_bScaleIAEnable 0x1002001Cu     // 141
#define ZVD_nScaleContrast 0x1002001Eu     // 143
#define ZVD_nScaleBrightness 0x1002001Fu   // 144
#define ZVD_bScaleEnableBrtCon 0x10020020u // 145
#define ZVD_bScaleWinGEnable 0x10020021u   // 146
#define ZVD_nScaleGrayBpp 0x10020023u      // 148
#define ZVD_bPalDevice 0x10020024u         // 149
#define ZVD_dwCopyOptions 0x10020025u      // 550

// ZVDisplayOpen: a new display handle into *handle: its own settings at
// their defaults, a use of the image library and a settings object with the
// library's defaults. -16 for a null out pointer; on any failure *handle is
// 0, nothing is left open and the failing status is returned.
ZRQAPI ZERR WINAPI ZVDisplayOpen(HANDLE* handle);

// ZVDisplayClose: closes the settings object and the library use and frees
// the handle. -16 for a bad handle; a failing close of the settings object
// or the library is returned and the handle stays open.
ZRQAPI ZERR WINAPI ZVDisplayClose(HANDLE handle);

// ZVDisplayValidateHandle: 0 for a live display handle, else -16.
ZRQAPI ZERR WINAPI ZVDisplayValidateHandle(HANDLE handle);

// ZVDisplay: IPLImageDisplay (include/ipl/display.h) of the descriptor with
// the handle's settings. -16 for a bad handle; else the library's status.
ZRQAPI ZERR WINAPI ZVDisplay(ImageDesc image, HANDLE handle, const RECT* imageRect, HDC dc, HWND window,
                             const RECT* windowRect, const RECT* updateRect, LONG xOffset, LONG yOffset, DWORD flags);

// ZVDisplayCopy: IPLImageCopy with the handle's settings, so a copy follows
// the display's options. -16 for a bad handle.
ZRQAPI ZERR WINAPI ZVDisplayCopy(ImageDesc source, ImageDesc destination, HANDLE handle);

// ZVDisplayGetPalette: IPLImageGetPalette with the handle's settings (who
// owns the palette: include/ipl/palette.h). -16 for a bad handle.
ZRQAPI ZERR WINAPI ZVDisplayGetPalette(ImageDesc image, HANDLE handle, HPALETTE* palette);

// ZVDisplayRealizePalette: IPLImageRealizePalette with the handle's settings
// and no count; `reserved` is not read. -16 for a bad handle.
ZRQAPI ZERR WINAPI ZVDisplayRealizePalette(ImageDesc image, HANDLE handle, HWND window, HDC dc, BOOL foreground,
                                           DWORD reserved);
