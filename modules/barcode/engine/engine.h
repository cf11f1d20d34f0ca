#pragma once
// The barcode engine: a raw bitonal page in (least significant bit of each
// byte leftmost, set bits black), decoded barcodes out one at a time. One
// configuration slot, module-wide tables and state: one open at a time.

#include <cstdint>

namespace bar {

// Engine statuses.
constexpr uint32_t kEngineOk = 0;
constexpr uint32_t kEngineSlotTaken = 0x20001001;
constexpr uint32_t kEngineInvalid = 0x20001009;

// Symbology bits.
enum Symbology : uint16_t {
  kCode39 = 0x001,
  kInterleaved25 = 0x002,
  kCode128 = 0x004,
  kEan13 = 0x008,
  kUpcA = 0x010,
  kUpcE = 0x020,
  kCodabar = 0x040,
  kCode93 = 0x080,
  kPostnet = 0x100,
  kLinear25 = 0x200,
};
constexpr uint16_t kAllSymbologies = 0x3FF;

// Engine flags word.
enum EngineFlag : uint16_t {
  kLeftToRight = 0x0001,
  kRightToLeft = 0x0002,
  kTopToBottom = 0x0004,
  kBottomToTop = 0x0008,
  kRatioTwo = 0x0010,
  kCheckChar = 0x0020,
  kFromTop = 0x0040,
  kSeveralPerLine = 0x0080,
  kContinue = 0x0100,
  kThinVariant = 0x0200,
  kThickVariant = 0x0400,
  kStatistics = 0x0800,
  kDropCheck = 0x1000,
  kReportAdvance = 0x8000,
};
constexpr uint16_t kHorizontal = kLeftToRight | kRightToLeft;
constexpr uint16_t kVertical = kTopToBottom | kBottomToTop;

struct BarOpenBlock {
  uint16_t ratio;     // 0x10: wide elements are twice the narrow width
  uint16_t symbologies;
  uint16_t narrow;    // pixels; 0 = every width class
  uint32_t status;    // out
  uint32_t handle;    // out: the slot, 0
};

constexpr int kTextSize = 64;

// Lines of a page buffer set on their first read: `filled` holds a flag per
// buffer line, and `fill` sets the line and its flag.
struct BarLineFiller {
  uint8_t* filled;
  void (*fill)(void* owner, uint32_t line);
  void* owner;
};

struct BarFindBlock {
  uint32_t status;  // out
  uint32_t handle;
  const uint8_t* page;  // first byte of the first line
  uint16_t bitsPerLine;
  uint16_t width, height;
  uint16_t startColumn, startLine, lineLimit;  // 0 = none
  uint16_t flags;
  uint16_t spacing;
  uint16_t length;  // least characters, 0 taken as 1
  uint32_t trace;   // 2, 4 or 8
  uint32_t dpiCode;
  // Out.
  uint16_t findStatus;  // 0 = found
  uint16_t orientation;
  char text[kTextSize];  // not ended by a zero
  uint16_t textLength, column, line, linesTried, waiting, symbology, rowAdvance, columnAdvance, seen;
  uint16_t extentAcross, extentAlong;
  // When set, the page's lines are set when first read; the first line of
  // `page` is the filler's line `firstLine`.
  const BarLineFiller* filler;
  uint32_t firstLine;
};

struct BarCloseBlock {
  uint32_t handle;
  uint32_t status;  // out
};

void BarEngineInit();
void BarEngineFreeAll();
void BarEngineOpen(BarOpenBlock& block);
void BarEngineFindNext(BarFindBlock& block);
void BarEngineClose(BarCloseBlock& block);

// The one-bit code of a resolution, and back (200 dpi for any other).
uint32_t BarDpiCode(uint32_t dpi);
uint32_t BarResolutionFromCode(uint32_t code);

}  // namespace bar
