// FreeType behind the fonts: one face per font instance, cached by request.

#include "font_engine.h"

#include "freetype_link.h"
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "win/codepage.h"

namespace zwin::ui {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation/";

// The character a Windows-1252 byte stands for.
uint32_t unicode_of(unsigned char ch) { return zwin::ansi_char_to_wide(ch); }

// Allocated once and not destroyed, so code running during static destruction can still lock it.
std::mutex& ft_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

FT_Library library() {
  // The initialiser runs once, and its result is kept even when it is null: after one failed
  // start, each later load() stops at its own null check.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    const FreeTypeCalls* ft = freetype();
    if (ft == nullptr || ft->init_freetype(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

int scale(long units, int ppem, int upem) {
  // Rounds to the nearest pixel, halves away from zero: 1024 units at 12 pixels per em in a
  // 2048-unit em give 6.
  return static_cast<int>(std::lround(static_cast<double>(units) * ppem / upem));
}

// Decides which requests share an instance. A request that differs just in a field not compared
// here gets the instance already cached, and request() then returns the earlier one. Face names
// match without regard to case, and the length limit covers a name that fills the array with no
// terminator.
bool equal_requests(const LOGFONTA& a, const LOGFONTA& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         ::strncasecmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

// Known serif and fixed-pitch names choose their family by name. Pitch and family bits count just
// for an empty name, so an unknown name gets Sans even with FIXED_PITCH set. "Times" with weight
// 700 and italic set gives LiberationSerif-BoldItalic.ttf.
std::string font_file_for(const LOGFONTA& font) {
  char face[LF_FACESIZE + 1] = {};
  // The extra zero byte in face ends a name that uses the full LF_FACESIZE bytes.
  std::memcpy(face, font.lfFaceName, LF_FACESIZE);
  std::string family = "Sans";
  auto is = [&](const char* name) { return ::strcasecmp(face, name) == 0; };
  if (is("Times New Roman") || is("Times") || is("MS Serif") || is("Tms Rmn") || is("Roman")) {
    family = "Serif";
  } else if (is("Courier New") || is("Courier") || is("Fixedsys") || is("Terminal") || is("Lucida Console")) {
    family = "Mono";
  } else if (face[0] == '\0' && (font.lfPitchAndFamily & 0x3) == FIXED_PITCH) {
    family = "Mono";
  } else if (face[0] == '\0' && (font.lfPitchAndFamily & 0xF0) == FF_ROMAN) {
    family = "Serif";
  }
  bool bold = font.lfWeight >= FW_SEMIBOLD;
  bool italic = font.lfItalic != 0;
  std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  return std::string(kFontFolder) + "Liberation" + family + "-" + style + ".ttf";
}

std::shared_ptr<FontInstance> FontInstance::get(const LOGFONTA& font) {
  static auto* cache = new std::vector<std::shared_ptr<FontInstance>>;
  // Held over both the search and the load, so two threads asking for the same new font end up
  // with one instance.
  std::lock_guard<std::mutex> lock(ft_mutex());
  for (auto& f : *cache) {
    if (equal_requests(f->request_, font)) return f;
  }
  std::shared_ptr<FontInstance> f(new FontInstance);
  if (!f->load(font)) return nullptr;
  // A small cache: dialogs use a handful of fonts.
  if (cache->size() >= 64) cache->erase(cache->begin());
  cache->push_back(f);
  return f;
}

FontInstance::~FontInstance() {
  std::lock_guard<std::mutex> lock(ft_mutex());
  // A face exists only when the library was loaded.
  if (face_ != nullptr) freetype()->done_face(static_cast<FT_Face>(face_));
}

bool FontInstance::load(const LOGFONTA& font) {
  request_ = font;
  FT_Library lib = library();
  if (lib == nullptr) return false;
  const FreeTypeCalls& ft = *freetype();
  FT_Face face = nullptr;
  if (ft.new_face(lib, font_file_for(font).c_str(), 0, &face) != 0) return false;
  face_ = face;
  auto* os2 = static_cast<TT_OS2*>(ft.get_sfnt_table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(ft.get_sfnt_table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(ft.get_sfnt_table(face, FT_SFNT_POST));
  int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  long win_ascent = os2 ? os2->usWinAscent : face->ascender;
  // The OS/2 descent is positive below the baseline while the face's descender is negative there,
  // hence the sign change.
  long win_descent = os2 ? os2->usWinDescent : -face->descender;
  // Two zero values would make the cell-height division below divide by zero, so the em takes the
  // place of the ascent.
  if (win_ascent + win_descent <= 0) win_ascent = upem;
  int ppem;
  if (font.lfHeight < 0) {
    // A negative height gives the em size directly: -12 means 12 pixels per em.
    ppem = -font.lfHeight;
  } else if (font.lfHeight > 0) {
    // A positive height is the whole cell, ascent plus descent, so it is converted to an em size.
    // With a 2048-unit em and a 2560-unit cell, a height of 16 gives 12.8, rounded to 13.
    ppem = std::max(1, scale(font.lfHeight, upem, static_cast<int>(win_ascent + win_descent)));
  } else {
    ppem = 12;
  }
  ppem = std::min(ppem, 2000);
  long avg_units = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  int x_ppem = ppem;
  if (font.lfWidth > 0) {
    double avg_at_ppem = static_cast<double>(avg_units) * ppem / upem;
    // lfWidth asks for an average character width, so the horizontal size is stretched by wanted
    // over natural width. At 20 pixels per em with a natural average of 10, a width of 15 gives
    // 30.
    x_ppem = std::clamp(static_cast<int>(std::lround(ppem * font.lfWidth / std::max(avg_at_ppem, 1.0))), 1, 2000);
  }
  ft.set_pixel_sizes(face, static_cast<FT_UInt>(x_ppem), static_cast<FT_UInt>(ppem));
  // lfEscapement is in tenths of a degree: 900 becomes pi / 2.
  escapement_ = font.lfEscapement * M_PI / 1800.0;
  // Whole turns need no matrix. Otherwise a rotation in 16.16 fixed point, where 0x10000 is 1, is
  // set on the face and applies to the glyphs loaded later; the advances below stay unrotated.
  if (font.lfEscapement % 3600 != 0) {
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::cos(escapement_) * 0x10000);
    m.xy = static_cast<FT_Fixed>(-std::sin(escapement_) * 0x10000);
    m.yx = static_cast<FT_Fixed>(std::sin(escapement_) * 0x10000);
    m.yy = static_cast<FT_Fixed>(std::cos(escapement_) * 0x10000);
    ft.set_transform(face, &m, nullptr);
  }
  FontMetrics& fm = metrics_;
  fm.ascent = scale(win_ascent, ppem, upem);
  fm.descent = scale(win_descent, ppem, upem);
  // Summed from the rounded parts, not rounded by itself, so ascent and descent fill the height
  // exactly.
  fm.height = fm.ascent + fm.descent;
  fm.internal_leading = std::max(0, fm.height - ppem);
  if (hhea != nullptr) {
    // The line gap is reduced by whatever the Windows cell already adds to the hhea one. A gap of
    // 100 with cells of 2300 and 2260 units leaves 60; a negative result ends as 0.
    long extra = hhea->Line_Gap - ((win_ascent + win_descent) - (hhea->Ascender - hhea->Descender));
    fm.external_leading = std::max(0, scale(extra, ppem, upem));
    fm.max_width = scale(hhea->advance_Width_Max, x_ppem, upem);
  }
  fm.average_width = scale(avg_units, x_ppem, upem);
  fm.weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  fm.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  if (post != nullptr) {
    // The font's position is negative below the baseline and is flipped here. The minimum of 1
    // keeps the line visible and off the baseline at small sizes.
    fm.underline_offset = std::max(1, scale(-post->underlinePosition, ppem, upem));
    fm.underline_thickness = std::max(1, scale(post->underlineThickness, ppem, upem));
  } else {
    fm.underline_offset = std::max(1, ppem / 10);
  }
  fm.strikeout_offset = os2 ? scale(os2->yStrikeoutPosition, ppem, upem) : fm.ascent / 3;
  for (int c = 0; c < 256; ++c) {
    // A character the font lacks maps to index 0, the missing-glyph shape, and takes its advance.
    FT_UInt index = ft.get_char_index(face, unicode_of(static_cast<unsigned char>(c)));
    FT_Fixed units = 0;
    ft.get_advance(face, index, FT_LOAD_NO_SCALE, &units);
    advances_[static_cast<size_t>(c)] = scale(units, x_ppem, upem);
  }
  return true;
}

int FontInstance::extent(const char* text, size_t length) const {
  int w = 0;
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (size_t i = 0; i < length; ++i) w += advances_[static_cast<unsigned char>(text[i])];
  return w;
}

const Glyph& FontInstance::glyph(unsigned char ch) {
  // The slot is looked up before ft_mutex is taken, so threads sharing an instance have to
  // serialise their calls, for which mutex() exists.
  std::unique_ptr<Glyph>& slot = glyphs_[ch];
  if (slot) return *slot;
  // Filled before any step that can fail: a failure leaves an empty 0 x 0 glyph that is returned
  // from then on without another try.
  slot = std::make_unique<Glyph>();
  std::lock_guard<std::mutex> lock(ft_mutex());
  auto face = static_cast<FT_Face>(face_);
  if (face == nullptr) return *slot;
  const FreeTypeCalls& ft = *freetype();
  FT_UInt index = ft.get_char_index(face, unicode_of(ch));
  FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
  if (ft.load_glyph(face, index, flags) != 0) return *slot;
  // FreeType reuses this slot at the face's next load, so the pixels are copied out while the lock
  // is held.
  FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  Glyph& out = *slot;
  out.left = g->bitmap_left;
  out.top = g->bitmap_top;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < out.width; ++x) {
      // Mono rows hold eight pixels a byte, leftmost in the top bit: x = 10 reads byte 1 shifted
      // right by 5. Other bitmaps are read as a byte a pixel, on from 128.
      bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 : row[x] >= 128;
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = on ? 1 : 0;
    }
  }
  return out;
}

}  // namespace zwin::ui
