#pragma once
// Reading the header of a device-independent bitmap.

#include "gdi_object.h"
#include "raster.h"

namespace zwin::ui {

struct DibFormat {
  int width = 0;
  int height = 0;  // rows, positive
  bool top_down = false;
  int bpp = 0;
  size_t stride = 0;  // bytes a row
  int colours = 0;    // entries of the colour table
  std::array<uint32_t, 256> rgb{};  // packed colours of the table
};

// Checks a BITMAPINFO of 1, 8 or 24 bits without compression and reads its
// colour table (DIB_PAL_COLORS: indexes into the DC's palette). false for
// anything else.
bool read_dib_format(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, DibFormat* out);

// The source image of DIB bits (top-down addressing).
SourceImage dib_source(const DibFormat& f, const void* bits);

// The colours of a surface's pixels as they go into another DC: a
// monochrome device bitmap takes the destination's text (0) and background
// (1) colours.
SourceImage surface_source(const Surface& s, const DcState* dest_state);

}  // namespace zwin::ui
