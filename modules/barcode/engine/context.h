#pragma once
// The engine's working state: the open configuration, the scan context of
// one find and the module-wide search state.

#include <array>
#include <cstdint>

#include "engine/classes.h"
#include "engine/engine.h"

namespace bar {

// At most this many elements per line reading (start, marker, widths and
// the stop value behind them).
constexpr int kMaxElements = 1200;
constexpr int16_t kStopValue = 2000;
constexpr int16_t kMarker = -16;

struct EngineConfig {
  bool inUse = false;
  uint16_t ratioWord = 0;
  uint16_t symbologies = 0;
  uint16_t narrow = 0;
  std::array<BarClassRanges, 2> twoComputed{};  // entry and end
  std::array<BarClassRanges, 2> fourComputed{};
  // Nodes: default, variant 0x400, variant 0x200 (fixed chains when the
  // width is not given).
  std::array<BarClassNode, 8> twoNodes{};
  std::array<BarClassNode, 6> fourNodes{};
  const BarClassNode* twoChain[3] = {};
  const BarClassNode* fourChain[3] = {};
  int quiet = 40;
  int ratio = 3;
};

// The page as the engine sees it: reads outside it are white.
struct PageView {
  const uint8_t* start = nullptr;
  int pitch = 0;  // bytes
  int width = 0, height = 0;
  // Lines set on their first read, when given (row 0 is its line `firstLine`).
  const BarLineFiller* filler = nullptr;
  uint32_t firstLine = 0;
  // Row y (inside the page), set first if it is not yet.
  const uint8_t* row(int y) const {
    if (filler != nullptr) {
      const uint32_t line = firstLine + static_cast<uint32_t>(y);
      if (filler->filled[line] == 0) filler->fill(filler->owner, line);
    }
    return start + static_cast<size_t>(y) * pitch;
  }
  bool black(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (row(y)[x >> 3] >> (x & 7)) & 1;
  }
  // The byte of column bx / 8 (whole bytes of the page only), 0 outside.
  uint8_t byte(int bx, int y) const {
    if (bx < 0 || y < 0 || bx >= (width + 7) / 8 || y >= height) return 0;
    const uint8_t b = row(y)[bx];
    // Pixels past the width are white.
    return bx == width / 8 ? static_cast<uint8_t>(b & ((1u << (width & 7)) - 1)) : b;
  }
  // 16 pixels from x (x a multiple of 8 or not), leftmost in bit 0.
  uint32_t word16(int x, int y) const;
  // The first black (or white) pixel of row y in [x, end), a word of the
  // row at a time; `end` when there is none. Pixels outside the page are
  // white.
  int next_black(int x, int end, int y) const { return next_pixel(x, end, y, false); }
  int next_white(int x, int end, int y) const { return next_pixel(x, end, y, true); }

 private:
  int next_pixel(int x, int end, int y, bool white) const;
};

// Scan lines run along rows or down columns; u is the position along the
// scan line, v the scan line.
struct Axis {
  bool columns = false;
  bool black(const PageView& p, int u, int v) const { return columns ? p.black(v, u) : p.black(u, v); }
  int along(const PageView& p) const { return columns ? p.height : p.width; }
  int across(const PageView& p) const { return columns ? p.width : p.height; }
};

struct SeenRecord {
  bool set = false;
  uint16_t symbology = 0, orientation = 0, column = 0, line = 0;
};

// One found symbol, as a find reports it.
struct FoundSymbol {
  uint16_t orientation = 0;
  char text[kTextSize] = {};
  uint16_t textLength = 0, column = 0, line = 0, linesTried = 0, symbology = 0;
  uint16_t rowAdvance = 0, columnAdvance = 0, extentAcross = 0, extentAlong = 0;
};

struct ScanContext {
  PageView page;
  Axis axis;
  // The window searched (u and v ranges of the scan lines).
  int uBegin = 0, uEnd = 0, vBegin = 0, vEnd = 0;
  const BarClassNode* twoChain = nullptr;
  const BarClassNode* fourChain = nullptr;
  const BarClassRanges* classes = nullptr;  // the hypothesis that decoded
  int quiet = 40;
  int identifyCount = 12;
  int confirmIndex = 0;
  bool confirming = false;
  uint16_t flags = 0;
  uint32_t trace = 2;
  uint32_t dpiCode = 0x008;
  bool reversed = false;
  uint16_t candidates = 0;  // symbologies the identification may accept
  uint16_t enabled = 0;
  bool check = false;
  bool check7 = false;
  int spacing = 1;
  int length = 1;
  int ratio = 3;
  uint16_t startLine = 0, startColumn = 0, lineLimit = 0;
  // The symbol found.
  char text[kTextSize] = {};
  int textLength = 0;
  uint16_t symbology = 0;
  int position = 0;  // along the scan line, where the symbol starts
  int extentAlong = 0, extentAcross = 0;
  int line = 0;
  uint16_t orientation = 0;
  // The candidate being confirmed.
  int candidatePos = 0;  // along the scan line; 0 = none
  int candidateLine = 0;
  int linesTried = 0;
  bool startSeen = false;
  int identifiedPos = 0;    // where the last identified candidate began
  int leadWhite = 0;        // the white run before the candidate
  bool limitHit = false;    // the line limit ended the search
  uint16_t identified = 0;  // symbology of the last identification on this reading
  int quietUnit = 1;        // in 16-pixel words
  int lineQuietUnit = 1;
  int method = 0;
  int lastMethod2Line = 32000;
  // The slope of the last trace (index and direction).
  int lastSlope = 0, lastDirection = -1;
  int slopeOverride = -1;  // a confirmation reading's adjusted slope
};

struct EngineState {
  bool tablesBuilt = false;
  EngineConfig config;
  SeenRecord seen;
  // Symbols stored for continue finds.
  std::array<FoundSymbol, 8> stored{};
  int storedCount = 0, storedNext = 0;
  // Learn statistics, added by the decoders in statistics mode.
  long narrowSum = 0, wideSum = 0, decodedCount = 0;
};

EngineState& engine();

// A find's result from the context, and its row and column advance.
FoundSymbol found_symbol(const ScanContext& c);
void measure_advance(const ScanContext& c, FoundSymbol& s);

}  // namespace bar
