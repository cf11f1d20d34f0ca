#pragma once
// Drawing runs of text into a surface.

#include <memory>
#include <string_view>

#include "drawing.h"
#include "font_engine.h"

namespace zwin::ui {

// The instance of the DC's selected font (the system font when it fails).
std::shared_ptr<FontInstance> dc_font(const DeviceContext& dc);

// Draws text with its pen starting at a baseline point (surface
// coordinates), each character `dx[i]` after the one before (or its advance),
// in the paint, clipped by the region; underline and strike-out as the font
// asks. Returns the advance of the whole run.
int render_run(Surface& s, const Region& clip, FontInstance& font, std::string_view text, int x, int y,
               const INT* dx, const Paint& paint);

// Expands tabs: the extent of text with tab stops (positions relative to the
// origin; none: every `default_stop` pixels).
int tabbed_extent(FontInstance& font, std::string_view text, int stops, const INT* positions, int default_stop);

}  // namespace zwin::ui
