#pragma once
// Device contexts over rasters of a given device, for the platform's other
// layers (a printer's page) and for tests that need a device other than the
// screen (a one-bit printer).

#include "win/ui/types.h"

typedef struct ZwinDeviceInfo {
  int technology;      // DT_RASDISPLAY or DT_RASPRINTER
  int width;           // pixels
  int height;          // pixels
  int bits_per_pixel;  // 1, 8 or 24
  int dpi_x;
  int dpi_y;
} ZwinDeviceInfo;

extern "C" {

// A DC drawing into a raster of its own of the device's size and depth
// (white at the start); GetDeviceCaps answers the device's values and
// GetCurrentObject(dc, OBJ_BITMAP) gives the raster. The raster's pixels are
// made when the DC is first drawn on or the raster asked for, so a DC only
// asked about its device holds none. DeleteDC frees both.
// 0 with ERROR_INVALID_PARAMETER for a size or depth it cannot make.
WINUSERAPI HDC zwin_create_device_dc(const ZwinDeviceInfo* device);

// The paper of a printer DC, in device pixels: its whole size and where the
// DC's raster (the printable area) sits on it.
typedef struct ZwinPaper {
  int physical_width;
  int physical_height;
  int offset_x;
  int offset_y;
} ZwinPaper;

// A printer DC: as zwin_create_device_dc, and GetDeviceCaps answers the
// paper (PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX, PHYSICALOFFSETY).
// An information context (info_only) answers the same over a 1 x 1 raster.
WINUSERAPI HDC zwin_create_printer_dc(const ZwinDeviceInfo* device, const ZwinPaper* paper, BOOL info_only);

// Gives a device or printer DC a new device and paper (null: none) and a
// new white raster (its pixels made as a new DC's are); its objects, colours
// and clipping stay. FALSE for a DC of another kind or a device it cannot
// make.
WINUSERAPI BOOL zwin_reset_device_dc(HDC dc, const ZwinDeviceInfo* device, const ZwinPaper* paper);

// The printer driver (the print spooler, when loaded): CreateDC and CreateIC
// hand it every device but "DISPLAY", and DeleteDC tells it of the printer
// DCs it made that go.
typedef struct ZwinPrinterDriver {
  HDC (*create)(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode, BOOL info_only);
  void (*deleted)(HDC dc);
} ZwinPrinterDriver;
WINUSERAPI void zwin_set_printer_driver(const ZwinPrinterDriver* driver);

// Whether a device or printer DC takes drawing (it does when made). A
// printer driver lets its DCs take drawing only on a started page, as GDI
// refuses drawing outside a page, so that nothing drawn there is taken and
// then lost: a drawing call on a DC that takes none fails and changes
// nothing, while the calls that only read it (its pixels, its clip, a copy
// from it, text measured) answer as before. FALSE for a DC of another kind.
WINUSERAPI BOOL zwin_set_device_drawing(HDC dc, BOOL takes_drawing);

// For tests: the depth the screen reports from now on, 8 (a palette device:
// RC_PALETTE among its raster capabilities, 256 palette entries) or 24 (the
// default, true colour); other values are ignored. Windows keep drawing
// into 24-bit rasters; DCs made afterwards answer the new depth.
WINUSERAPI void zwin_test_screen_depth(int bits_per_pixel);

}  // extern "C"
