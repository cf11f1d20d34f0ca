#pragma once
// The two roads of IPLImageDisplay: bitonal pages and pages of more than one
// bit a sample. Each has the display's arguments and draws through one band
// buffer.

#include "display/geometry.h"

namespace imglib::display {

struct DisplayCall {
  GeometryInput geometry;
  HDC dc = 0;
  DWORD flags = 0;
};

// Statuses of the roads.
inline constexpr ZERR kBadDC = -45;          // "Display context is corrupted"
inline constexpr ZERR kBadWidth = -49;       // "Bad image width"
inline constexpr ZERR kDisplayFailure = -55;  // "Display failure"
inline constexpr ZERR kNothingVisible = -32391;

// Bytes of the band buffer a band may fill.
inline constexpr size_t kBitonalBandBytes = 49982;
inline constexpr size_t kMultiBitBandBytes = 50000;

ZERR display_bitonal(const DisplayCall& call);
ZERR display_multibit(const DisplayCall& call);

// The held image of an in-memory descriptor in the kind of lines asked for
// (attribute 221: 2 raw or packed bitmap, 4 run-transition).
ZERR held_image(ImageDesc descriptor, DWORD kind, HIPLIMAGE& image);

// Lines a band holds: the band buffer's bytes over a line's, at most the
// destination's height; -49 when not one line fits.
ZERR lines_per_band(size_t buffer_bytes, size_t line_bytes, LONG height, LONG& lines);

}  // namespace imglib::display
