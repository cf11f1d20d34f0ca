#pragma once
// Test pages of barcodes as a user makes them: 300-dpi letter pages with a
// band of text and five symbols drawn from zint's bars (two side by side in
// each of two rows, one alone), in eight symbologies and eight forms (clean,
// turned, skewed, speckled, blurred, narrow, scan-like), from a seed.

#include <cstdint>
#include <string>
#include <vector>

namespace barpages {

// A bitonal page, one byte a pixel (1 black).
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
  uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void fill(int x0, int y0, int w, int h);
};

struct Symbology {
  const char* label;
  int zint;             // zint's symbology number
  uint32_t bit;         // the module's symbology bit
  const char* peer;     // the peer's format name
};
extern const Symbology kSymbologies[8];

struct Form {
  const char* label;
  int module;           // pixels a module
  bool turned;          // a quarter turn clockwise
  double skewDegrees;
  double blur;          // sigma in pixels, 0 none
  int specks;           // black and white specks over the page
};
extern const Form kForms[8];

// One symbol of a page: the text its module reads and the peer's text.
struct Symbol {
  std::string ours, peer;
};

struct Page {
  int form = 0, symbology = 0;
  Bitmap bits;
  std::vector<Symbol> symbols;
};

// The 64 pages of a seed at a resolution (200, 300 or 400 dpi; letter
// size, the places, bar heights and blur scaled to it), form by form,
// symbology by symbology. Empty when zint fails (the reason on standard
// error).
std::vector<Page> make_pages(unsigned seed, int dpi = 300);

// Pixels a module of a form at a resolution: the form's module at 300 dpi
// scaled and rounded, at least 2 (the narrowest the width classes hold), so
// the narrow form has 2-pixel modules at 200 and 300 dpi and 3 at 400.
int module_pixels(const Form& form, int dpi);

// The file name of a page, and the pages written into a folder that exists
// as P4 files with pages.tsv (file, the peer's format) and truth.tsv (file,
// form, symbology, then the module's and the peer's text of each symbol).
std::string file_name(const Page& page);
bool write_folder(const std::vector<Page>& pages, const std::string& folder);

// P4 files.
bool write_pbm(const Bitmap& page, const std::string& path);
bool read_pbm(const std::string& path, Bitmap& page);

// The lines of a page packed MSB first, 32-bit aligned.
std::vector<uint8_t> packed(const Bitmap& page, size_t& pitch);

}  // namespace barpages
