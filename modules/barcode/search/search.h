#pragma once
// The scan-line search, line reading, slope traces and edge followers, the
// identification and the decoders.

#include <algorithm>
#include <cstdint>

#include "engine/context.h"

namespace bar {

// The search over the page: 0 when a symbol was decoded, 1 otherwise.
int BarSearch(ScanContext& c);
int BarSearchLines(ScanContext& c);       // one symbol per line (rows or columns by c.axis)
int BarSearchLinesMulti(ScanContext& c);  // several per line: the first returned, the rest stored

// The scan lines of a search: down from the first, or alternately below and
// above it.
class LineOrder {
 public:
  LineOrder(int first, int spacing, int lo, int hi, bool alternate)
      : first_(first), spacing_(std::max(spacing, 1)), lo_(lo), hi_(hi), alternate_(alternate) {}
  bool next(int& line) {
    for (;;) {
      if (!alternate_) {
        line = first_ + k_++ * spacing_;
        return line < hi_;
      }
      const int step = (k_ + 1) / 2 * spacing_;
      const bool below = (k_ & 1) == 1 || k_ == 0;
      ++k_;
      if (first_ - step < lo_ && first_ + step >= hi_) return false;
      line = below ? first_ + step : first_ - step;
      if (line >= lo_ && line < hi_) return true;
    }
  }

 private:
  int first_, spacing_, lo_, hi_;
  bool alternate_;
  int k_ = 0;
};

// The scan lines of a search as the flags word and the given starting line
// choose them: from line 4 of the window (flag 0x40), else alternately
// around the middle or around the given line.
LineOrder BarLineOrder(const ScanContext& c);

// Reads one scan line with the reading method in force: 0 when decoded.
int BarReadLine(ScanContext& c, int line);

// Slope of a bar from its edge pixel (u, v): the slope table index and
// direction, and the lines traced each way.
struct SlopeTrace {
  bool ok = false;
  int slope = 0;
  int direction = -1;
  int up = 0, down = 0;
  int shift = 0;  // the reading line moves by this much
};
SlopeTrace BarTraceSlope(const ScanContext& c, int u, int v, int limit, int* edges = nullptr, int* edgeLines = nullptr,
                         int* edgeCount = nullptr);

// How many lines a bar's edge at (u, v) continues in `direction` (+1 or
// -1 across the scan lines), tolerating `tolerance` lost lines. `edges`,
// when given, receives the edge on each of the `limit` lines (the last one
// found where it was lost).
int BarFollowEdge(const PageView& page, const Axis& axis, int u, int v, int direction, int limit, int tolerance,
                  int* edges = nullptr);

// The step pattern of a slope table entry (a string of '1' and '2') and
// its steepness class.
const char* BarSlopePattern(int index);
int BarSlopeClass(int index);
constexpr int kSlopeEntries = 66;

extern const int8_t kConfirmOffsets[32];

// Identification over the first elements of a reading: the start index, or
// -1. Sets c.symbology and c.reversed.
int BarIdentify(ScanContext& c, int16_t* elements, int count, int start);
// Decodes the identified symbology: 0 when decoded.
int BarDecode(ScanContext& c, int16_t* elements, int count, int start);

int BarDecodeCode39(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeInterleaved25(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeCodabar(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeLinear25(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeCode128(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeEan(ScanContext& c, int16_t* e, int count, int start);  // EAN-13 and EAN-8
int BarDecodeUpcA(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeUpcE(ScanContext& c, int16_t* e, int count, int start);
int BarDecodeCode93(ScanContext& c, int16_t* e, int count, int start);

bool BarCheckMod7(const char* text, int length);

void BarWidenSingles(int16_t* elements, int count);
void BarReverseRuns(int16_t* elements, int count);

}  // namespace bar
