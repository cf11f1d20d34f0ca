#pragma once
// Fonts rendered with FreeType from the Liberation faces. Advance widths are
// the design widths scaled and rounded, so metrics do not depend on the
// FreeType version or the hinting; glyphs are one bit a pixel.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/ui/text.h"

namespace zwin::ui {

struct Glyph {
  int left = 0;    // from the pen position to the bitmap's left edge
  int top = 0;     // from the baseline up to the bitmap's top row
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // one byte a pixel, 0 or 1
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int average_width = 0;
  int max_width = 0;
  int weight = FW_NORMAL;
  int underline_offset = 0;  // below the baseline
  int underline_thickness = 1;
  int strikeout_offset = 0;  // above the baseline
  bool fixed_pitch = false;
};

class FontInstance {
 public:
  // The instance for a logical font (shared between equal requests).
  static std::shared_ptr<FontInstance> get(const LOGFONTA& font);
  ~FontInstance();

  const FontMetrics& metrics() const { return metrics_; }
  const LOGFONTA& request() const { return request_; }
  // Advance of a character (Windows-1252 byte) in pixels.
  int advance(unsigned char ch) const { return advances_[ch]; }
  int extent(const char* text, size_t length) const;
  // The rendered glyph; valid while the instance lives.
  const Glyph& glyph(unsigned char ch);
  double escapement() const { return escapement_; }  // radians
  // Serialises glyph rendering.
  std::mutex& mutex() { return mutex_; }

 private:
  FontInstance() = default;
  bool load(const LOGFONTA& font);

  LOGFONTA request_{};
  FontMetrics metrics_;
  std::array<int, 256> advances_{};
  std::array<std::unique_ptr<Glyph>, 256> glyphs_;
  void* face_ = nullptr;  // FT_Face
  double escapement_ = 0;
  std::mutex mutex_;
};

// The font file a request draws with.
std::string font_file_for(const LOGFONTA& font);

}  // namespace zwin::ui
