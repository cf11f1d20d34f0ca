// Fonts of DCs, text output and text measures.

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <vector>

#include "text_render.h"
#include "win/error.h"

namespace zwin::ui {

// Falls back to the stock system font when the DC has no font or its font cannot be realised. The
// result can still be null, and the callers here check for that.
std::shared_ptr<FontInstance> dc_font(const DeviceContext& dc) {
  if (dc.state.font) {
    if (auto f = FontInstance::get(dc.state.font->log)) return f;
  }
  return FontInstance::get(stock_font(SYSTEM_FONT)->log);
}

namespace {

// Whether a box lies wholly inside the surface and one rectangle of a
// region.
bool inside_one(const Region& clip, const RECT& bounds, const RECT& box) {
  // A box reaching over two neighbouring clip rectangles also gives false, even if they cover it
  // together. That costs speed alone, since render_run then clips span by span.
  if (box.left < bounds.left || box.top < bounds.top || box.right > bounds.right || box.bottom > bounds.bottom) {
    return false;
  }
  for (const RECT& c : clip.rects()) {
    if (box.left >= c.left && box.right <= c.right && box.top >= c.top && box.bottom <= c.bottom) return true;
  }
  return false;
}

// A glyph whose box needs no clipping, in a solid colour on 24-bit rows.
void put_glyph_24(Surface& s, const Glyph& g, int left, int top, uint32_t pixel) {
  // Bytes in memory order: blue, green, red.
  const auto c0 = static_cast<uint8_t>(pixel), c1 = static_cast<uint8_t>(pixel >> 8),
             c2 = static_cast<uint8_t>(pixel >> 16);
  for (int gy = 0; gy < g.height; ++gy) {
    const uint8_t* row = &g.pixels[static_cast<size_t>(gy) * static_cast<size_t>(g.width)];
    uint8_t* q = s.row(top + gy) + static_cast<ptrdiff_t>(left) * 3;
    for (int gx = 0; gx < g.width; ++gx, q += 3) {
      // Whatever is not zero is drawn in full ink; there is no blending with the background.
      if (row[gx] == 0) continue;
      q[0] = c0;
      q[1] = c1;
      q[2] = c2;
    }
  }
}

}  // namespace

// Draws text with its baseline starting at (x, y) in surface coordinates and returns the advance
// along that baseline. `dx`, when given, replaces the font's advances and needs one entry per
// character.
int render_run(Surface& s, const Region& clip, FontInstance& font, std::string_view text, int x, int y,
               const INT* dx, const Paint& paint) {
  // Held for the whole run, since the loop works with references to the font's glyphs. A
  // std::mutex cannot be locked twice by one thread, so the caller must not hold it already.
  std::lock_guard<std::mutex> lock(font.mutex());
  double angle = font.escapement();
  double cs = std::cos(angle), sn = std::sin(angle);
  bool rotated = font.request().lfEscapement % 3600 != 0;
  RECT bounds{0, 0, s.width(), s.height()};
  const bool direct = solid_copy_24(s, &paint, 0xF0);
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    const Glyph& g = font.glyph(ch);
    // Each place is rounded from the exact running sum, so rounding errors do not add up along a
    // slanted line.
    int px = x + static_cast<int>(std::lround(pen * cs));
    // Subtracted because surface rows count downwards while a positive angle turns the text
    // upwards.
    int py = y - static_cast<int>(std::lround(pen * sn));
    int left = px + g.left, top = py - g.top;
    // The fast path skips clipping, so the glyph box must lie wholly within one clip rectangle. It
    // moves the pen itself before leaving the loop step.
    if (direct && inside_one(clip, bounds, RECT{left, top, left + g.width, top + g.height})) {
      put_glyph_24(s, g, left, top, paint.pixel);
      pen += dx != nullptr ? dx[i] : font.advance(ch);
      continue;
    }
    for (int gy = 0; gy < g.height; ++gy) {
      int sy = top + gy;
      if (sy < bounds.top || sy >= bounds.bottom) continue;
      const uint8_t* row = &g.pixels[static_cast<size_t>(gy) * static_cast<size_t>(g.width)];
      int gx = 0;
      // Finds runs of set pixels and paints each as one span: a row of 0 1 1 0 1 gives [1, 3) and
      // [4, 5).
      while (gx < g.width) {
        while (gx < g.width && row[gx] == 0) ++gx;
        int start = gx;
        while (gx < g.width && row[gx] != 0) ++gx;
        if (gx > start) fill_span_clipped(s, clip, sy, left + start, left + gx, paint, 0xF0);
      }
    }
    pen += dx != nullptr ? dx[i] : font.advance(ch);
  }
  int advance = static_cast<int>(std::lround(pen));
  const LOGFONTA& req = font.request();
  // The lines are horizontal spans, so they are left out for rotated text. Both use the
  // underline's thickness, the underline below the baseline and the strikeout above it.
  if (!rotated && (req.lfUnderline || req.lfStrikeOut)) {
    const FontMetrics& m = font.metrics();
    if (req.lfUnderline) {
      int top = y + m.underline_offset;
      for (int t = 0; t < m.underline_thickness; ++t) fill_span_clipped(s, clip, top + t, x, x + advance, paint, 0xF0);
    }
    if (req.lfStrikeOut) {
      int top = y - m.strikeout_offset;
      for (int t = 0; t < m.underline_thickness; ++t) fill_span_clipped(s, clip, top + t, x, x + advance, paint, 0xF0);
    }
  }
  s.touch();
  return advance;
}

// Width of text with its tabs expanded, measured from 0. A list of several stops is used in order,
// so it should be ascending; after its last stop the default spacing takes over. With a single
// stop, that value is the spacing instead.
int tabbed_extent(FontInstance& font, std::string_view text, int stops, const INT* positions, int default_stop) {
  int x = 0;
  int next_stop = 0;
  for (char c : text) {
    if (c != '\t') {
      x += font.advance(static_cast<unsigned char>(c));
      continue;
    }
    int target = -1;
    if (stops > 1 && positions != nullptr) {
      while (next_stop < stops && positions[next_stop] <= x) ++next_stop;
      if (next_stop < stops) target = positions[next_stop];
    }
    if (target < 0) {
      int step = (stops == 1 && positions != nullptr && positions[0] > 0) ? positions[0] : default_stop;
      // Keeps the division below from meeting a zero step.
      if (step <= 0) step = 1;
      // Goes to the next multiple strictly beyond x: with a step of 40, both 45 and 40 lead to 80,
      // so a tab always moves.
      target = (x / step + 1) * step;
    }
    x = target;
  }
  return x;
}

}  // namespace zwin::ui

using namespace zwin::ui;

namespace {

size_t length_of(LPCSTR text, int length) {
  if (text == nullptr) return 0;
  if (length < 0) return std::strlen(text);
  return static_cast<size_t>(length);
}

// Draws text at a reference point by the DC's alignment.
BOOL text_out(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, size_t length, const INT* dx) {
  Drawing d;
  if (!begin_drawing(dc, d)) return FALSE;
  auto font = dc_font(*d.dc);
  if (!font) return FALSE;
  DcState& st = d.dc->state;
  // Comes before the test for an empty string, so a call without text can still be used to fill a
  // rectangle. This fill follows the DC's clip and not ETO_CLIPPED.
  if (options & ETO_OPAQUE && rect != nullptr) {
    fill_rect(*d.surface, d.clip, d.to_surface(*rect), solid_paint(*d.surface, resolve_colour(*d.dc, st.bk)), 0xF0);
  }
  if (length == 0) return TRUE;
  const FontMetrics& m = font->metrics();
  int width = 0;
  for (size_t i = 0; i < length; ++i) width += dx ? dx[i] : font->advance(static_cast<unsigned char>(text[i]));
  // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
  bool update = (st.text_align & TA_UPDATECP) != 0;
  POINT ref = update ? st.pos : POINT{x, y};
  // The alignments are values within a mask rather than single bits: TA_CENTER contains the bit of
  // TA_RIGHT, so they have to be compared as a whole.
  UINT h = st.text_align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  UINT v = st.text_align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  double shift_x = h == TA_RIGHT ? -width : (h == TA_CENTER ? -width / 2.0 : 0.0);
  // Distance from the reference point down to the baseline: the ascent for top alignment, minus
  // the descent for bottom alignment.
  double shift_y = v == TA_BASELINE ? 0.0 : (v == TA_BOTTOM ? -m.descent : m.ascent);
  double angle = font->escapement();
  double cs = std::cos(angle), sn = std::sin(angle);
  // Alignment moves along the text's own axes.
  int bx = d.sx(ref.x) + static_cast<int>(std::lround(shift_x * cs + shift_y * sn));
  // At angle 0 this adds shift_y alone. At 90 degrees top-aligned text has its baseline one ascent
  // to the right of the reference point, and by does not change.
  int by = d.sy(ref.y) + static_cast<int>(std::lround(-shift_x * sn + shift_y * cs));
  // A copy, so that ETO_CLIPPED narrows the clip for this call alone.
  Region clip = d.clip;
  if (options & ETO_CLIPPED && rect != nullptr) clip.intersect(d.to_surface(*rect));
  // The background cell is an upright rectangle, so rotated text gets none.
  if (st.bk_mode == OPAQUE && font->request().lfEscapement % 3600 == 0) {
    RECT cell{bx, by - m.ascent, bx + width, by + m.descent};
    fill_rect(*d.surface, clip, cell, solid_paint(*d.surface, resolve_colour(*d.dc, st.bk)), 0xF0);
  }
  Paint ink = solid_paint(*d.surface, resolve_colour(*d.dc, st.text));
  render_run(*d.surface, clip, *font, std::string_view(text, length), bx, by, dx, ink);
  // The position moves past the text on the side where it was drawn; centred text leaves it where
  // it was.
  if (update) {
    if (h == TA_LEFT) st.pos.x += width;
    else if (h == TA_RIGHT) st.pos.x -= width;
  }
  return TRUE;
}

}  // namespace

extern "C" {

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto f = std::make_shared<Font>();
  f->log = *font;
  // The caller's name may fill the whole array, and later readers need a terminator.
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return add_object(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing, since a plain cast would turn a flag of 256 into 0.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out != 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // Cuts a longer name to LF_FACESIZE - 1 characters. A null face leaves the name empty.
  if (face != nullptr) std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA tm) {
  auto c = get_dc(dc);
  if (!c || tm == nullptr) return FALSE;
  auto font = dc_font(*c);
  if (!font) return FALSE;
  const FontMetrics& m = font->metrics();
  const LOGFONTA& req = font->request();
  *tm = TEXTMETRICA{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internal_leading;
  tm->tmExternalLeading = m.external_leading;
  tm->tmAveCharWidth = m.average_width;
  tm->tmMaxCharWidth = m.max_width;
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 32;
  tm->tmLastChar = 255;
  tm->tmDefaultChar = 31;
  tm->tmBreakChar = 32;
  // These three come from the requested font, while the sizes and weight above come from the
  // metrics of the realised one.
  tm->tmItalic = req.lfItalic;
  tm->tmUnderlined = req.lfUnderline;
  tm->tmStruckOut = req.lfStrikeOut;
  // The pitch bit is set for variable pitch, as Windows has it.
  tm->tmPitchAndFamily = static_cast<BYTE>((m.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           (m.fixed_pitch ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

// Gives the name asked for in the DC's font, not that of a fallback. For "Arial" a null buffer
// returns 6, terminator included, while a buffer of 4 receives "Ari" and returns 3.
int GetTextFaceA(HDC dc, int size, LPSTR face) {
  auto c = get_dc(dc);
  if (!c || !c->state.font) return 0;
  const char* name = c->state.font->log.lfFaceName;
  size_t n = strnlen(name, LF_FACESIZE);
  if (face == nullptr) return static_cast<int>(n + 1);
  if (size <= 0) return 0;
  size_t copy = std::min(n, static_cast<size_t>(size - 1));
  std::memcpy(face, name, copy);
  face[copy] = '\0';
  return static_cast<int>(copy);
}

UINT SetTextAlign(HDC dc, UINT align) {
  // Zero is a valid alignment, left and top, so failure is reported as GDI_ERROR.
  return exchange_setting(dc, &DcState::text_align, align, true, static_cast<UINT>(GDI_ERROR));
}

UINT GetTextAlign(HDC dc) { return read_setting(dc, &DcState::text_align, static_cast<UINT>(GDI_ERROR)); }

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  auto c = get_dc(dc);
  // A null text is accepted with a length of 0; the size then still carries the font's height.
  if (!c || size == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
  auto font = dc_font(*c);
  if (!font) return FALSE;
  size->cx = font->extent(text, static_cast<size_t>(length));
  size->cy = font->metrics().height;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size) {
  return GetTextExtentPoint32A(dc, text, length, size);
}

// Measures the whole text even after max_extent is passed, so `dx` needs `length` entries. With
// advances of 5, 5, 5 and a limit of 12, dx gets 5, 10, 15, fit is 2 and the width is 15.
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int length, int max_extent, LPINT fit, LPINT dx, LPSIZE size) {
  auto c = get_dc(dc);
  if (!c || size == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
  auto font = dc_font(*c);
  if (!font) return FALSE;
  int x = 0, n = 0;
  for (int i = 0; i < length; ++i) {
    x += font->advance(static_cast<unsigned char>(text[i]));
    if (dx != nullptr) dx[i] = x;
    if (x <= max_extent) n = i + 1;
  }
  if (fit != nullptr) *fit = n;
  size->cx = x;
  size->cy = font->metrics().height;
  return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
  auto c = get_dc(dc);
  // The limit of 255 keeps the cast below exact. The caller's array needs last - first + 1
  // entries.
  if (!c || widths == nullptr || first > last || last > 255) return FALSE;
  auto font = dc_font(*c);
  if (!font) return FALSE;
  for (UINT ch = first; ch <= last; ++ch) widths[ch - first] = font->advance(static_cast<unsigned char>(ch));
  return TRUE;
}

BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths) { return GetCharWidth32A(dc, first, last, widths); }

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (length < 0 || (text == nullptr && length > 0)) return FALSE;
  return text_out(dc, x, y, 0, nullptr, text, static_cast<size_t>(length), nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  if (text == nullptr && length > 0) return FALSE;
  return text_out(dc, x, y, options, rect, text, length, dx);
}

// Draws the text piece by piece between the tabs and returns its size packed in one LONG. `at` is
// the distance from x at which the next piece starts.
LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int length, int stops, const INT* positions, int origin) {
  auto c = get_dc(dc);
  if (!c || length < 0 || (text == nullptr && length > 0)) return 0;
  auto font = dc_font(*c);
  if (!font) return 0;
  size_t n = length_of(text, length);
  int default_stop = 8 * font->metrics().average_width;
  std::vector<INT> shifted;
  if (positions != nullptr && stops > 0) {
    // Stops are given relative to `origin`, while `at` counts from x. In a list of stops with x =
    // 10 and origin = 0, a stop at 50 becomes 40, and the piece lands on x + 40 = 50.
    for (int i = 0; i < stops; ++i) shifted.push_back(positions[i] - (x - origin));
  }
  const INT* pos = shifted.empty() ? nullptr : shifted.data();
  // Draw each piece between tabs at its place.
  size_t start = 0;
  int at = 0;
  std::string_view all(text, n);
  // start may equal n after a tab at the very end; that last round draws nothing and measures the
  // full width.
  while (start <= n) {
    size_t tab = all.find('\t', start);
    size_t end = tab == std::string_view::npos ? n : tab;
    if (end > start) text_out(dc, x + at, y, 0, nullptr, text + start, end - start, nullptr);
    // Measured from the start of the text each time, because where a tab leads depends on
    // everything before it. This value counts for the last piece; otherwise the measure with the
    // tab included replaces it.
    at = tabbed_extent(*font, all.substr(0, end), stops, pos, default_stop);
    if (tab == std::string_view::npos) break;
    at = tabbed_extent(*font, all.substr(0, tab + 1), stops, pos, default_stop);
    start = tab + 1;
  }
  // The width goes into the low word and the height into the high word, 16 bits each.
  return MAKELONG(at, font->metrics().height);
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int length, int stops, const INT* positions) {
  auto c = get_dc(dc);
  if (!c || length < 0 || (text == nullptr && length > 0)) return 0;
  auto font = dc_font(*c);
  if (!font) return 0;
  // Uses the same default spacing of eight average widths as TabbedTextOutA, so measured and drawn
  // text agree when x equals the origin there.
  int w = tabbed_extent(*font, std::string_view(text, static_cast<size_t>(length)), stops, positions,
                        8 * font->metrics().average_width);
  return static_cast<DWORD>(MAKELONG(w, font->metrics().height));
}

}  // extern "C"
