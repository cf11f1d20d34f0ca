#pragma once
// Display and printing of images: an in-memory descriptor's image drawn into
// a window or a device context (screen or printer) at the scale, rotation
// and fit that a settings object asks for, scrolled by an offset and clipped
// to an update rectangle. The visible part is drawn in bands of at most
// 50,000 bytes, whatever the size of the page.
//
// A bitonal page is drawn black and white, or with bScaleToGray as gray
// levels of the gray palette (nScaleGrayBpp sub-pixels a side a display
// pixel). A gray, palette or 24-bit page is scaled nearest neighbour or,
// with bDisplayGlobalPal2 (which shares its value with bDisplayGlobalPal),
// by the bilinear scalers (ipl/scale_view.h: a palette page through its own
// palette, a page whose palette is gray as grays) and uRotation turns the
// held image itself; it is drawn as a device-independent
// bitmap on a colour device and, on a one-bit device such as a printer, as
// black and white through the printer tone curve and a 16 x 16 ordered
// dither that stays fixed to the page while it scrolls.
//
// Every display writes back into the settings object the ratios actually
// used (nHorzScaleNAct ... : N source pixels on M display pixels), the size
// of the whole scaled page (nScaleWidth, nScaleHeight) and bFillReverse.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/ui/gdi.h"
#include "zerr.h"

// Flags of IPLImageDisplay.
inline constexpr DWORD IPL_DISPLAY_GEOMETRY_ONLY = 0x1;  // compute and write back, draw nothing

// Flags of IPLImageRead.
inline constexpr DWORD IPL_READ_INVERT = 0x1;     // a set bit is white
inline constexpr DWORD IPL_READ_MSB_FIRST = 0x2;  // the leftmost pixel in the top bit

// IPLImageDisplay: draws the image of an in-memory descriptor (filter id 14,
// else -17). `imageRect` (image pixels; null: the whole page) is the part
// shown; `dc` is drawn into, or else the window's DC; `windowRect` (null:
// the window's client rectangle) is where the page is shown and
// `updateRect` (null: the window rectangle) what is to be drawn;
// `xOffset`, `yOffset` (display pixels, 0 or more; -24 otherwise) scroll.
// Without a DC a window is needed (-23) and then only the geometry can be
// had (IPL_DISPLAY_GEOMETRY_ONLY, else -45). A page that shows nothing of
// itself in the update rectangle returns 0 and draws nothing. Statuses: -7
// an image without lines, -45 no DC, -49 a band too narrow to hold a line,
// -55 a failed bitmap write, -146 a palette that cannot be made, and the
// failures of settings and attribute reads.
ZEXPORT ZERR WINAPI IPLImageDisplay(ImageDesc descriptor, HIPLSETTINGS settings, const RECT* imageRect, HDC dc,
                                    HWND window, DWORD reserved, const RECT* windowRect, const RECT* updateRect,
                                    LONG xOffset, LONG yOffset, DWORD flags);

// IPLImageRead: one band of display lines of a bitonal image into `buffer`
// (`lineBytes` bytes a line; the band's width in pixels, or bytes in gray
// mode, must fit): `rect` is in the coordinates of the scaled page at the
// settings' actual ratios and rotation. Black and white lines have a set bit
// black (IPL_READ_INVERT: white); gray lines (bScaleToGray) one byte a pixel,
// the gray palette's entry 10 + the black sub-pixels of its cell. With
// bFillReverse the band's first line is written last in the buffer. -95 for
// an empty rectangle, -24 for a rectangle outside the scaled page, a buffer
// line too short or a null pointer, -32378 for pages or scaled widths above
// 32758, -7 for an image without lines.
ZEXPORT ZERR WINAPI IPLImageRead(HIPLIMAGE image, HIPLSETTINGS settings, const RECT* rect, BYTE* buffer,
                                 DWORD lineBytes, DWORD flags);

// ComputeDisplayGeometry: the geometry IPLImageDisplay draws by, written back
// into the settings: *destination gets the part of the scaled page to draw
// (scaled page coordinates) and *visible where it lands in the window. -23
// when a fit is asked without a window rectangle, -32391 when nothing of the
// page is visible.
ZEXPORT ZERR WINAPI ComputeDisplayGeometry(ImageDesc descriptor, HIPLSETTINGS settings, HWND window,
                                           const RECT* imageRect, const RECT* windowRect, const RECT* updateRect,
                                           LONG xOffset, LONG yOffset, RECT* destination, RECT* visible);

// IsGrayPalette: *gray = 1 when each of the 256 four-byte entries has equal
// first three bytes, else 0. -24 for a null table or flag.
ZEXPORT ZERR WINAPI IsGrayPalette(const BYTE* entries, BOOL* gray);
