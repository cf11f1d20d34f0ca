#pragma once
// The features of a trained form and the form set a page is matched against.

#include <memory>
#include <vector>

#include "accumulator.h"
#include "profile.h"

namespace frm {

constexpr uint16_t kFeaturesTag = 0xAACC;
constexpr uint16_t kFormSetTag = 0xABAB;
constexpr int32_t kRange = 150;  // R: votes and registrations lie within ±R
constexpr uint32_t kBins = 300;

// The zone of a form in pixels (the low 16 bits of the slot's values).
struct FrmZone {
  uint16_t top = 0;
  uint16_t left = 0;
  uint16_t width = 0;   // 0: the page's width
  uint16_t height = 0;  // 0: the page's height
};

// One trained form. The profiles and the midpoint accumulator are shared
// with the form set's copy of the record and freed with the last of them.
struct FrmFeatures {
  uint16_t tag = kFeaturesTag;
  FrmZone zone;  // as used: width and height within the page
  uint16_t columnCount = kColumns;
  uint16_t entryCount = kEntries;
  uint32_t slot = 0;
  bool inSet = false;
  std::shared_ptr<FrmProfile> columns;
  std::shared_ptr<std::vector<FrmAnchorRow>> anchors;
  std::shared_ptr<FrmAccumulator> midpoints;
};

// A record with the tag and a new column profile; null when memory is short.
FrmFeatures* FrmNewFeatures();
// -16 for null, -4 for a record without the tag; otherwise the record is
// freed (its tag cleared first).
ZERR FrmFreeFeatures(FrmFeatures* features);

// The columns, midpoints and anchor rows of a form from the zone of its
// page. A zone top at or below the page's last line gives -24. -22 for a
// damaged line record, -9 when memory is short.
ZERR FrmExtractFeatures(FrmFeatures& features, const RunLines& page, FrmZone zone);

// Midpoints of the column segments voted into the accumulator (spread 2,
// weight 10), relative to the zone top: segments longer than 6 lines, or
// every segment when none is.
void FrmVoteMidpoints(const FrmProfile& columns, uint32_t top, FrmAccumulator& midpoints);
// Every line of the zone whose bin holds votes becomes an anchor row with
// the first black column of that line (the width when it has none), at most
// 299.
ZERR FrmAnchorRowsFromVotes(std::vector<FrmAnchorRow>& rows, const FrmAccumulator& midpoints,
                            const RunLines& page, uint32_t top, uint32_t h);

// A form of the set with the results of the run in progress.
struct FrmSetEntry {
  FrmFeatures record;
  uint32_t confidence = 0;
  int32_t offset = 0;
  uint32_t halfWidth = 0;
  bool done = false;
  uint32_t slot = 0;
};

struct FrmFormSet {
  uint16_t tag = kFormSetTag;
  std::vector<FrmSetEntry> list;
  FrmAccumulator a{kBins, kRange};  // the page comparison
  FrmAccumulator b{kBins, kRange};  // the horizontal registration
  int32_t range = kRange;
};

// An empty set; null when memory is short.
FrmFormSet* FrmNewFormSet();
// -4 for a record without the tag; otherwise the record's slot is set, a
// copy joins the list and the record is flagged as in the set.
ZERR FrmAddToSet(FrmFormSet& set, FrmFeatures& record, uint32_t slot);
// Frees the set; null is accepted.
void FrmFreeFormSet(FrmFormSet* set);

}  // namespace frm
