#pragma once
// The display geometry shared by the bitonal and the multi-bit road.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/ui/gdi.h"
#include "zerr.h"

namespace imglib::display {

struct GeometryInput {
  ImageDesc descriptor = 0;
  HIPLSETTINGS settings = 0;
  HWND window = 0;
  const RECT* image_rect = nullptr;
  const RECT* window_rect = nullptr;
  const RECT* update_rect = nullptr;
  LONG x_offset = 0;
  LONG y_offset = 0;
};

struct Geometry {
  RECT destination{};  // part of the scaled page to draw
  RECT visible{};      // where it lands on the device
};

// Fit modes, ratios and resolution correction, written back into the
// settings (actual ratios, scaled size). -32391 when nothing is visible.
ZERR compute_geometry(const GeometryInput& in, Geometry& out);

}  // namespace imglib::display
