#pragma once
// Palettes of the display and the printer tone curve: the gray palettes that
// a bitonal page shown as gray selects, the global palette of 256 colours
// that colour pages are reduced to, the palette of a descriptor for a device
// context, and the curve that lightens or darkens a page before it is
// dithered for a one-bit printer.
//
// Palettes are platform logical palettes (HPALETTE) of 256 entries. The
// library keeps the gray ones for the whole process, made on first use and
// deleted by the last IPLClose; a caller never deletes them.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/ui/gdi.h"
#include "zerr.h"

// IPLImageGetPalette: the palette to select for showing the descriptor's
// image (filter ids 11, 12 or 14; -17 otherwise) with the settings:
// - bitonal formats (1, 2, 8, 16, 1024): with bScaleToGray the global
//   palette (bDisplayGlobalPal) or the gray palette of
//   SelectGrayDisplayPalette; without it none (*palette 0, status 0);
// - JPEG (8192): the 256-level gray palette;
// - packed bitmaps (16384): the global palette (bDisplayGlobalPal) or the
//   descriptor's own (attribute 215);
// - any other format: -32395.
// -146 when a palette is needed and none results. The global palette is
// made anew and belongs to the caller (DeleteObject); the gray palettes
// belong to the library and the descriptor's to the descriptor.
ZEXPORT ZERR WINAPI IPLImageGetPalette(ImageDesc descriptor, HIPLSETTINGS settings, HPALETTE* palette);

// IPLImageRealizePalette: selects the descriptor's palette (as above) into
// the window's own DC (got and released here) or else into `dc`, as a
// background palette unless `foreground`, and realizes it; when entries were
// realized and a window was given, the whole window is invalidated without
// erasing. *count (optional) gets the entries realized (0 on failure).
// A 3-sample image needs no palette: 0 and a count of 0. -45 without a
// window or DC, -146 when the selection fails. Where the global palette is
// asked for, the DC is given the library's own, which lives as long as the
// process, so the DC never holds a dead palette.
ZEXPORT ZERR WINAPI IPLImageRealizePalette(ImageDesc descriptor, HIPLSETTINGS settings, HWND window, HDC dc,
                                           BOOL foreground, UINT* count);

// IPLPalMapToRGBQ: the 256 entries of `palette` as (blue, green, red, 0) into
// `table` (entries the palette lacks become 0). Returns 0 (-108 for a null
// table, -146 for a bad palette).
ZEXPORT ZERR WINAPI IPLPalMapToRGBQ(HPALETTE palette, RGBQUAD* table);

// CreateDisplayPalette: a 256-entry palette that fits the screen's system
// palette, holding the `count` colours of `colours` (blue, green, red, spare):
// with static colours in use they keep entries 0 to 9 and 246 to 255 and the
// list starts at entry 10 (at most 236 colours; later entries repeat the last
// one); without static colours the list starts at entry 0 (flag
// PC_NOCOLLAPSE), entry 0 is black and 255 white. `table` (optional) gets the
// 256 entries as (blue, green, red, 0). Returns the palette, 0 on failure.
ZEXPORT HPALETTE WINAPI CreateDisplayPalette(const RGBQUAD* colours, UINT count, RGBQUAD* table);

// SelectGrayDisplayPalette: the gray palette of a bitonal page shown as gray:
// 5 levels for nScaleGrayBpp 2, 17 otherwise; with bScaleEnableBrtCon the
// levels follow nScaleBrightness and nScaleContrast. The palette belongs to
// the library. -55 when it cannot be made; a failing settings read returns
// its status.
ZEXPORT ZERR WINAPI SelectGrayDisplayPalette(HIPLSETTINGS settings, HPALETTE* palette);

// BuildPrinterToneCurve: the printer tone curve (input gray to output gray)
// from "Zivra200.ini" [Printer Settings] GammaLevel (default 50) within the
// range of nScalePrinterGamma (0 to 100): 0 gives the identity, higher
// levels lighten the middle tones. -26 for a level outside the range or an
// empty range, -90 when the level's fraction leaves 0 to 1.
ZEXPORT ZERR WINAPI BuildPrinterToneCurve(HIPLSETTINGS settings, BYTE* curve);
