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
// GetCurrentObject(dc, OBJ_BITMAP) gives the raster. DeleteDC frees both.
// 0 with ERROR_INVALID_PARAMETER for a size or depth it cannot make.
WINUSERAPI HDC zwin_create_device_dc(const ZwinDeviceInfo* device);

// For tests: the depth the screen reports from now on, 8 (a palette device:
// RC_PALETTE among its raster capabilities, 256 palette entries) or 24 (the
// default, true colour); other values are ignored. Windows keep drawing
// into 24-bit rasters; DCs made afterwards answer the new depth.
WINUSERAPI void zwin_test_screen_depth(int bits_per_pixel);

}  // extern "C"
