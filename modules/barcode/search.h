#pragma once
// The scan-line search, line reading, slope traces and edge followers, the
// identification and the decoders.

#include <cstdint>

#include "context.h"

namespace bar {

// The search over the page: 0 when a symbol was decoded, 1 otherwise.
int BarSearch(ScanContext& c);
int BarSearchLines(ScanContext& c);       // one symbol per line (rows or columns by c.axis)
int BarSearchLinesMulti(ScanContext& c);  // several per line: the first returned, the rest stored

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
// -1 across the scan lines), tolerating `tolerance` lost lines.
int BarFollowEdge(const PageView& page, const Axis& axis, int u, int v, int direction, int limit, int tolerance);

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
