// DrawText: lines, word breaks, '&' prefixes, tabs, ellipsis, alignment.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text_render.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// Lays out a string in a rectangle and draws it, or only measures it for DT_CALCRECT. DrawTextA
// resolves the DC and its font, and visible_lines turns the text into Lines, through layout and
// strip_prefix unless plain_line lets it pass whole. One loop then shortens and measures the
// lines, and a second one paints them. The '&' marks stay in the text until the breaks are
// settled, because stripping twice would turn "&&&&" into "&" instead of "&&".
struct Line {
  std::string text;
  int underline = -1;  // index in text of the '&'-marked character
};

// Removes '&' marks: "&&" is an '&', "&x" marks x.
Line strip_prefix(const std::string& in, UINT format) {
  Line out;
  if (format & DT_NOPREFIX) {
    out.text = in;
    return out;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out.text += '&';
        ++i;
        continue;
      }
      if (i + 1 < in.size()) {
        // The first mark wins. The index is that of the next character to be added: "E&xit"
        // becomes "Exit" with 1. DT_HIDEPREFIX drops the mark but leaves nothing to underline.
        if (out.underline < 0 && !(format & DT_HIDEPREFIX)) out.underline = static_cast<int>(out.text.size());
        continue;
      }
      // A lone '&' at the end marks nothing and is dropped.
      continue;
    }
    out.text += in[i];
  }
  return out;
}

int width_of(FontInstance& f, const std::string& s, UINT format, int tab) {
  if (format & DT_EXPANDTABS) return tabbed_extent(f, s, 0, nullptr, tab);
  return f.extent(s.data(), s.size());
}

// Splits at line ends (unless single-line) and breaks words that pass the width.
std::vector<std::string> layout(FontInstance& f, const std::string& text, UINT format, int width, int tab) {
  std::vector<std::string> raw;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : text) {
      if (c != '\r' && c != '\n') one += c;
    }
    raw.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\r' || c == '\n') {
        raw.push_back(cur);
        cur.clear();
        // A "\r\n" pair is one line end; without this skip it would add an empty line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        continue;
      }
      cur += c;
    }
    // What follows the last line end is a line even when empty, so an empty text still gives one
    // line.
    raw.push_back(cur);
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return raw;
  std::vector<std::string> out;
  for (const std::string& line : raw) {
    std::string cur;
    size_t i = 0;
    while (i < line.size()) {
      // Next word with the blanks before it.
      size_t j = i;
      while (j < line.size() && line[j] == ' ') ++j;
      while (j < line.size() && line[j] != ' ') ++j;
      std::string candidate = cur + line.substr(i, j - i);
      // Measured as it will be seen, without marks, while the raw text goes into the result for
      // visible_lines to strip.
      Line visible = strip_prefix(candidate, format);
      // A line takes at least one word: a word wider than the rectangle stands alone and runs over
      // instead of being split. If "aaa bbb" fits but "aaa bbb ccc" does not, the lines are "aaa
      // bbb" and "ccc".
      if (!cur.empty() && width_of(f, visible.text, format, tab) > width) {
        out.push_back(cur);
        // The blanks that caused the break go.
        size_t k = i;
        while (k < j && line[k] == ' ') ++k;
        cur = line.substr(k, j - k);
      } else {
        cur = candidate;
      }
      i = j;
    }
    out.push_back(cur);
  }
  return out;
}

// A line with no line ends, no '&' marks to strip and no word breaks is
// drawn as it is.
bool plain_line(const std::string& text, UINT format) {
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) return false;
  const bool prefixes = !(format & DT_NOPREFIX);
  for (char c : text) {
    if (c == '\r' || c == '\n' || (prefixes && c == '&')) return false;
  }
  return true;
}

// The lines to draw, their '&' marks stripped.
std::vector<Line> visible_lines(FontInstance& f, std::string text, UINT format, int width, int tab) {
  std::vector<Line> visible;
  if (plain_line(text, format)) {
    visible.push_back(Line{std::move(text), -1});
    return visible;
  }
  for (const std::string& l : layout(f, text, format, width, tab)) visible.push_back(strip_prefix(l, format));
  return visible;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (rect == nullptr || (text == nullptr && length != 0)) return 0;
  Drawing d;
  // Measuring draws nothing, so DT_CALCRECT also works on a printer DC outside a page.
  if (!((format & DT_CALCRECT) ? begin_reading(dc, d) : begin_drawing(dc, d))) return 0;
  auto font = dc_font(*d.dc);
  if (!font) return 0;
  std::string s = text == nullptr ? std::string() : (length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length)));
  const FontMetrics& m = font->metrics();
  int line_height = m.height + ((format & DT_EXTERNALLEADING) ? m.external_leading : 0);
  int tab_chars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  if (format & DT_TABSTOP) format &= ~0xFF00u;
  // A tab count of 0 is raised to 1. With the default of 8 and an average width of 7, stops are 56
  // apart.
  int tab = std::max(1, tab_chars) * m.average_width;
  int width = rect->right - rect->left;
  std::vector<Line> visible = visible_lines(*font, std::move(s), format, width, tab);
  int widest = 0;
  for (Line& v : visible) {
    if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) &&
        width_of(*font, v.text, format, tab) > width) {
      // Cut the text until it fits with "..." behind it.
      std::string cut = v.text;
      while (!cut.empty() && width_of(*font, cut + "...", format, tab) > width) cut.pop_back();
      // When even "..." is too wide, the cut text runs empty and the dots stand alone.
      v.text = cut + "...";
      // An underline at or past the cut would land under the dots.
      if (v.underline >= static_cast<int>(cut.size())) v.underline = -1;
    }
    widest = std::max(widest, width_of(*font, v.text, format, tab));
  }
  int total = line_height * static_cast<int>(visible.size());
  if (format & DT_CALCRECT) {
    // Text broken over several lines keeps the given width, since its breaks were made for it;
    // otherwise the right edge moves to the widest line.
    if (!(format & DT_WORDBREAK) || visible.size() <= 1) rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // A rectangle 40 high with a 16 high line starts it 12 down. A line taller than the rectangle
    // starts above its top.
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - total) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - total;
  }
  // The drawing's own clip is cut: the text shows only there.
  Region& clip = d.clip;
  if (!(format & DT_NOCLIP)) clip.intersect(d.to_surface(*rect));
  DcState& st = d.dc->state;
  Paint ink = solid_paint(*d.surface, resolve_colour(*d.dc, st.text));
  Paint back = solid_paint(*d.surface, resolve_colour(*d.dc, st.bk));
  int y = top;
  for (const Line& v : visible) {
    int w = width_of(*font, v.text, format, tab);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    int sx = d.sx(x), sy = d.sy(y);
    // The box is as high as the font, without external leading, so with DT_EXTERNALLEADING the gap
    // between lines keeps what was there.
    if (st.bk_mode == OPAQUE) fill_rect(*d.surface, clip, RECT{sx, sy, sx + w, sy + m.height}, back, 0xF0);
    int baseline = sy + m.ascent;
    if (format & DT_EXPANDTABS) {
      size_t start = 0;
      // The equal case covers text that is empty or ends in a tab: an empty run is drawn and the
      // loop ends.
      while (start <= v.text.size()) {
        size_t t = v.text.find('\t', start);
        size_t end = t == std::string::npos ? v.text.size() : t;
        // Each run is placed by measuring all the text before it, tabs included: in "a\tb" the "b"
        // stands at the extent of "a\t".
        int at = tabbed_extent(*font, std::string_view(v.text).substr(0, start), 0, nullptr, tab);
        render_run(*d.surface, clip, *font, std::string_view(v.text).substr(start, end - start), sx + at, baseline,
                   nullptr, ink);
        if (t == std::string::npos) break;
        start = t + 1;
      }
    } else {
      render_run(*d.surface, clip, *font, v.text, sx, baseline, nullptr, ink);
    }
    if (v.underline >= 0 && static_cast<size_t>(v.underline) < v.text.size()) {
      int ux = sx + font->extent(v.text.data(), static_cast<size_t>(v.underline));
      int uw = font->advance(static_cast<unsigned char>(v.text[static_cast<size_t>(v.underline)]));
      fill_span_clipped(*d.surface, clip, baseline + m.underline_offset, ux, ux + uw, ink, 0xF0);
    }
    y += line_height;
  }
  // Measured from the top of the rectangle to the bottom of the text: 12 + 16 = 28 for the centred
  // line above.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + total;
  return total;
}

}  // extern "C"
