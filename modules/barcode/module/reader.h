#pragma once
// The page reader: one bitonal page prepared for the engine and read in one
// or two passes, finds turned into page positions, duplicates dropped.

#include <cstdint>

#include "ipl/context.h"
#include "zerr.h"

namespace bar {

constexpr int kMaxResults = 64;

struct BarReadResult {
  char text[260];  // ended by a zero byte
  uint32_t column, line, symbology, orientation;
};

// The parameter block of the module's process command.
struct BarReadRequest {
  uint32_t readEnable, learnEnable, symbologies;
  uint32_t narrow, height;  // pixels
  uint32_t length, leastChars, ratioTwo, orientations, perPage, perLine;
  uint32_t count;  // out
  uint32_t quality;
  uint32_t time;  // out, milliseconds
  uint32_t qualifiers;
  BarReadResult results[kMaxResults];
};

// Where a find lies, for the duplicate test.
struct BarGeometry {
  int32_t line, column, along, across, textLength, dropped;
};

ZERR BarReadPage(HIPLIMAGE image, BarReadRequest& request);

// The raw page with reversed bit order behind 140 blank lines. `page`
// holds (height + 280) × pitch bytes.
ZERR BarCopyPage(HIPLIMAGE image, uint8_t* page, uint32_t width, uint32_t height, uint32_t pitch);

// Drops each result whose text lies inside a longer (or equal, earlier)
// one's text and whose box meets the other's start; the rest keep order.
void BarDropDuplicates(BarReadResult* results, BarGeometry* geometry, uint32_t& count);

// The engine flags word of a request.
uint16_t BarFlagsWord(uint32_t orientations, uint32_t qualifiers, uint32_t perLine);

}  // namespace bar
