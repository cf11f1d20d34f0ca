// The scanner's imprinter and endorser: their values, ranges and feature
// bits read at the open, and written back with the settings.

#include <iterator>

#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "pipeline/connection.h"

namespace trn {
namespace {

// The values in the order the endorser read takes them.
constexpr WORD kItems[] = {60, 212, 65, 64, 62, 63, 209, 202, 204, 205, 201, 203, 210, 211, 207, 208, 206};
// An item's position in kItems is its slot in endorser.values and endorser.ranges: item 60 is slot
// 0, 212 slot 1, 65 slot 2. Adding an item means raising kEndorserValues with it.
static_assert(std::size(kItems) == kEndorserValues);
// The ranges the scanner gives (classes 10 and 11), in the order asked.
constexpr WORD kRangeItems[] = {65, 64, 201, 204, 207, 202, 205, 208, 62};
// The write's order after item 60; 200 is written, not read.
constexpr WORD kWriteItems[] = {212, 65, 64, 62, 63, 200, 209, 202, 204, 205, 201, 203, 210, 211, 207, 208, 206};
constexpr WORD kImprinterSwitch = 60;
constexpr WORD kEndorserSwitch = 212;
constexpr WORD kEitherSwitch = 200;

// Items 21 to 26 and the feature bit each gives.
struct FeatureRow {
  WORD item;
  DWORD bit;
};
constexpr FeatureRow kFeatures[] = {{21, 0x08}, {22, 0x02}, {23, 0x01}, {24, 0x10}, {25, 0x04}, {26, 0x20}};
constexpr WORD kFeatureItem = 20;
constexpr WORD kFeatureEnd = 41;

size_t index_of(WORD item) {
  for (size_t i = 0; i < std::size(kItems); ++i) {
    if (kItems[i] == item) return i;
  }
  // An item not in kItems lands in slot 0, which belongs to item 60. A new item in the range or
  // write list must therefore be in kItems too, unless written_value handles it as it does 200.
  return 0;
}

bool on_board(const TrnInstance& self) { return attribute_board(self) && self.board.bScannerReserved; }

DWORD& value_of(TrnInstance& self, WORD item) { return self.endorser.values[index_of(item)]; }

DWORD written_value(TrnInstance& self, WORD item) {
  // Item 200 has no slot; it is worked out as 1 when either switch is nonzero. With item 60 at 0
  // and 212 at 1 it is sent as 1.
  if (item == kEitherSwitch) return value_of(self, kImprinterSwitch) != 0 || value_of(self, kEndorserSwitch) != 0;
  return value_of(self, item);
}

}  // namespace

// Stops at the first failing item, so earlier values are new and later ones keep what they held.
ZERR read_endorser(TrnInstance& self) {
  if (!on_board(self)) return ZERR_OK;
  ScannerCalls scanner(self, self.hScanner);
  for (WORD item : kItems) {
    if (ZERR status = scanner.read(kAttrValue, item, &value_of(self, item))) return status;
  }
  return ZERR_OK;
}

ZERR read_endorser_ranges(TrnInstance& self) {
  if (!on_board(self)) return ZERR_OK;
  TrnEndorser& e = self.endorser;
  ScannerCalls scanner(self, self.hScanner);
  // A refused item 60 means neither device is there. That is a success, and the ranges are left as
  // they were, since nothing is written when both capabilities are 0.
  if (scanner.read(kAttrCapability, kImprinterSwitch, &e.capImprinter) != ZERR_OK) {
    e.capImprinter = e.capEndorser = 0;
    return ZERR_OK;
  }
  if (ZERR status = scanner.read(kAttrCapability, kEndorserSwitch, &e.capEndorser)) return status;
  for (WORD item : kRangeItems) {
    Limits& range = e.ranges[index_of(item)];
    if (ZERR status = scanner.read(kAttrMinimum, item, reinterpret_cast<DWORD*>(&range.minimum))) return status;
    if (ZERR status = scanner.read(kAttrMaximum, item, reinterpret_cast<DWORD*>(&range.maximum))) return status;
  }
  return scanner.read(kAttrCapability, 63, &e.capValue63);
}

ZERR read_endorser_caps(TrnInstance& self) {
  if (!on_board(self)) return ZERR_OK;
  TrnEndorser& e = self.endorser;
  ScannerCalls scanner(self, self.hScanner);
  DWORD answer = 0;
  if (ZERR status = scanner.read(kAttrCapability, kFeatureItem, &answer)) return status;
  e.bFeature = (answer & 0x1) != 0;
  // Cleared before the loop because the bits are collected with |=. If items 21 and 24 alone
  // answer with bit 0x4, the result is 0x08 | 0x10 = 0x18.
  e.featureCaps = 0;
  if (!e.bFeature) {
    e.featureOptions = e.featureSwitch = 0;
    return ZERR_OK;
  }
  for (const FeatureRow& row : kFeatures) {
    if (ZERR status = scanner.read(kAttrCapability, row.item, &answer)) return status;
    if ((answer & 0x4) != 0) e.featureCaps |= row.bit;
  }
  return ZERR_OK;
}

ZERR write_endorser_options(TrnInstance& self) {
  const TrnEndorser& e = self.endorser;
  if (!on_board(self) || !e.bFeature) return ZERR_OK;
  ScannerCalls scanner(self, self.hScanner);
  if (ZERR status = scanner.set(kFeatureItem, e.featureSwitch)) return status;
  for (const FeatureRow& row : kFeatures) {
    // The main switch overrides the options: when it is 0, all six items are sent 1. With it on
    // and options 0x0A, items 21 and 22 get 4 and the others 1.
    const bool on = e.featureSwitch != 0 && (e.featureOptions & row.bit) != 0;
    if (ZERR status = scanner.set(row.item, on ? 4 : 1)) return status;
  }
  // Item 41 is set after the switch and all its features, and its status is the result.
  return scanner.set(kFeatureEnd, 0);
}

// Relies on the capabilities that read_endorser_ranges stored. With just an endorser, item 60 is
// not sent but the whole write list is; with neither device nothing is sent.
ZERR write_endorser(TrnInstance& self) {
  const TrnEndorser& e = self.endorser;
  if (!on_board(self)) return ZERR_OK;
  ScannerCalls scanner(self, self.hScanner);
  if (e.capImprinter != 0) {
    if (ZERR status = scanner.set(kImprinterSwitch, value_of(self, kImprinterSwitch))) return status;
  }
  if (e.capImprinter == 0 && e.capEndorser == 0) return ZERR_OK;
  for (WORD item : kWriteItems) {
    if (ZERR status = scanner.set(item, written_value(self, item))) return status;
  }
  return ZERR_OK;
}

}  // namespace trn
