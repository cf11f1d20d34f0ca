#pragma once
// The window and drawing calls of the library (the display, palettes, the
// screen's depth), made through the platform's window library loaded by
// name on the first of them: a process that only copies, codes and stores
// pages never maps it. Callers write ui::GetDC(0) where they would write
// GetDC(0).

#include "late_binding.h"
#include "win/ui/devmode.h"
#include "win/ui/gdi.h"
#include "win/user.h"

namespace imglib::ui {

inline zv::LateLibrary window_library{"libzwinui.so"};

ZV_LATE_CALL(window_library, BitBlt)
ZV_LATE_CALL(window_library, CreateBitmap)
ZV_LATE_CALL(window_library, CreateCompatibleDC)
ZV_LATE_CALL(window_library, CreatePalette)
ZV_LATE_CALL(window_library, DeleteDC)
ZV_LATE_CALL(window_library, DeleteObject)
ZV_LATE_CALL(window_library, EnumDisplaySettingsA)
ZV_LATE_CALL(window_library, GetClientRect)
ZV_LATE_CALL(window_library, GetDC)
ZV_LATE_CALL(window_library, GetDeviceCaps)
ZV_LATE_CALL(window_library, GetObjectType)
ZV_LATE_CALL(window_library, GetPaletteEntries)
ZV_LATE_CALL(window_library, GetSystemPaletteEntries)
ZV_LATE_CALL(window_library, GetSystemPaletteUse)
ZV_LATE_CALL(window_library, IntersectRect)
ZV_LATE_CALL(window_library, InvalidateRect)
ZV_LATE_CALL(window_library, IsRectEmpty)
ZV_LATE_CALL(window_library, OffsetRect)
ZV_LATE_CALL(window_library, RealizePalette)
ZV_LATE_CALL(window_library, ReleaseDC)
ZV_LATE_CALL(window_library, SelectObject)
ZV_LATE_CALL(window_library, SelectPalette)
ZV_LATE_CALL(window_library, SetBitmapBits)
ZV_LATE_CALL(window_library, StretchDIBits)

}  // namespace imglib::ui
