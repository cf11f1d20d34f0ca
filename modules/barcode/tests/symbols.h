#pragma once
// Test symbols: the element sequence of a text as another program's writer
// encodes it, drawn at a chosen narrow width and ratio, turned, and the
// engine run over a page the way the page reader hands it over.

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "run_pages.h"

namespace bartest {

using cleantest::Page;

// The module counts of a symbol's elements, bar first, from the writer's
// smallest rendering.
inline std::vector<int> module_runs(ZXing::BarcodeFormat format, const std::wstring& text) {
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(0);
  const ZXing::BitMatrix m = writer.encode(text, 1, 1);
  std::vector<int> runs;
  bool colour = true;
  int run = 0;
  for (int x = 0; x < m.width(); ++x) {
    if (m.get(x, 0) == colour) {
      ++run;
      continue;
    }
    runs.push_back(run);
    colour = !colour;
    run = 1;
  }
  runs.push_back(run);
  return runs;
}

// Wide (true) or narrow flags of a symbol's elements, bar first, from the
// writer's smallest rendering.
inline std::vector<bool> elements_of(ZXing::BarcodeFormat format, const std::string& text) {
  const std::vector<int> runs = module_runs(format, std::wstring(text.begin(), text.end()));
  int narrow = runs[0];
  for (int r : runs) narrow = std::min(narrow, r);
  std::vector<bool> wide;
  for (int r : runs) wide.push_back(r > narrow);
  return wide;
}

// Wide/narrow flags from module counts (1 narrow, anything else wide).
inline std::vector<bool> elements_from(const std::vector<int>& modules) {
  std::vector<bool> wide;
  for (int m : modules) wide.push_back(m != 1);
  return wide;
}

struct Style {
  int narrow = 3;
  int ratio = 3;    // wide = ratio × narrow
  int height = 80;  // bar height in pixels
};

inline int symbol_width(const std::vector<bool>& wide, const Style& s) {
  int w = 0;
  for (bool b : wide) w += b ? s.narrow * s.ratio : s.narrow;
  return w;
}

// The symbol alone, left to right.
inline Page symbol_page(const std::vector<bool>& wide, const Style& s) {
  Page p(symbol_width(wide, s), s.height);
  int x = 0;
  for (size_t i = 0; i < wide.size(); ++i) {
    const int w = wide[i] ? s.narrow * s.ratio : s.narrow;
    if (i % 2 == 0) p.fill(x, 0, w, s.height);
    x += w;
  }
  return p;
}

// A symbol of module counts alone, `module` pixels a module.
inline Page module_page(const std::vector<int>& runs, int module, int height) {
  int w = 0;
  for (int r : runs) w += r * module;
  Page p(w, height);
  int x = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i % 2 == 0) p.fill(x, 0, runs[i] * module, height);
    x += runs[i] * module;
  }
  return p;
}

// Quarter turns clockwise.
inline Page turned(const Page& p, int quarters) {
  quarters &= 3;
  if (quarters == 0) return p;
  Page out = quarters == 2 ? Page(p.w, p.h) : Page(p.h, p.w);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      if (!p.at(x, y)) continue;
      if (quarters == 1) out.at(p.h - 1 - y, x) = 1;
      if (quarters == 2) out.at(p.w - 1 - x, p.h - 1 - y) = 1;
      if (quarters == 3) out.at(y, p.w - 1 - x) = 1;
    }
  }
  return out;
}

// Pastes `symbol` with its top left corner at (x, y).
inline void paste(Page& page, const Page& symbol, int x, int y) {
  for (int j = 0; j < symbol.h; ++j) {
    for (int i = 0; i < symbol.w; ++i) {
      if (symbol.at(i, j) && x + i >= 0 && y + j >= 0 && x + i < page.w && y + j < page.h) page.at(x + i, y + j) = 1;
    }
  }
}

// The symbol turned by `degrees` about its centre and pasted centred at (cx, cy).
inline void paste_rotated(Page& page, const Page& symbol, double degrees, int cx, int cy) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const int r = static_cast<int>(std::hypot(symbol.w, symbol.h) / 2) + 2;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      const double dx = x - cx, dy = y - cy;
      const int sx = static_cast<int>(std::floor(c * dx + s * dy + symbol.w / 2.0));
      const int sy = static_cast<int>(std::floor(-s * dx + c * dy + symbol.h / 2.0));
      if (symbol.black(sx, sy) && x >= 0 && y >= 0 && x < page.w && y < page.h) page.at(x, y) = 1;
    }
  }
}

// A page in the engine's form: least significant bit leftmost, lines of
// whole 16-bit words, with 140 blank lines above and below.
struct RawPage {
  std::vector<uint8_t> bytes;
  int pitch = 0, width = 0, height = 0;
  explicit RawPage(const Page& p) : pitch((p.w + 15) / 16 * 2), width(p.w), height(p.h) {
    bytes.assign(size_t(p.h + 280) * pitch, 0);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.at(x, y)) bytes[size_t(y + 140) * pitch + x / 8] |= uint8_t(1u << (x & 7));
  }
  const uint8_t* start() const { return bytes.data() + size_t(140) * pitch; }
};

// zxing-cpp's text of the page, when it reads the format.
inline std::string zxing_text(const Page& page, ZXing::BarcodeFormat format) {
  std::vector<uint8_t> grey(page.px.size());
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = page.px[i] ? 0 : 255;
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  hints.setTryRotate(true);
  const auto r = ZXing::ReadBarcode({grey.data(), page.w, page.h, ZXing::ImageFormat::Lum}, hints);
  const std::wstring t = r.text();
  return std::string(t.begin(), t.end());
}

struct Find {
  uint32_t status = 0;
  bar::BarFindBlock block{};
  std::string text() const { return std::string(block.text, block.textLength); }
};

// Opens the engine, finds once (and `continues` continue finds), closes.
struct EngineRun {
  uint16_t symbologies = bar::kCode39;
  uint16_t narrow = 0;
  uint16_t ratio = 0;
  uint16_t flags = bar::kLeftToRight | bar::kFromTop;
  uint16_t spacing = 10;
  uint16_t length = 0;
  uint32_t dpi = 300;

  std::vector<bar::BarFindBlock> run(const RawPage& page, int continues = 0) const {
    bar::BarOpenBlock open{ratio, symbologies, narrow, 0, 0};
    bar::BarEngineOpen(open);
    std::vector<bar::BarFindBlock> out;
    if (open.status != 0) return out;
    bar::BarFindBlock f{};
    f.page = page.start();
    f.bitsPerLine = uint16_t(page.pitch * 8);
    f.width = uint16_t(page.width);
    f.height = uint16_t(page.height);
    f.flags = flags;
    f.spacing = spacing;
    f.length = length;
    f.trace = 2;
    f.dpiCode = bar::BarDpiCode(dpi);
    bar::BarEngineFindNext(f);
    out.push_back(f);
    for (int i = 0; i < continues && f.status == 0 && f.findStatus == 0; ++i) {
      f.flags = flags | bar::kContinue;
      bar::BarEngineFindNext(f);
      out.push_back(f);
    }
    bar::BarCloseBlock close{0, 0};
    bar::BarEngineClose(close);
    return out;
  }
};

inline std::string text_of(const bar::BarFindBlock& f) { return std::string(f.text, f.textLength); }

}  // namespace bartest
