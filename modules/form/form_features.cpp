// Training a form: sample columns over its zone, midpoint votes and anchor
// rows; and the form set.

#include "form_features.h"

#include <new>

namespace frm {
namespace {

// Turns a page zone into a form's features: the zone is clipped to the page, columns of segments
// are extracted, segment midpoints vote into bins counted from the zone's top, and bins with votes
// become anchor rows in page lines. It also creates and frees feature records and form sets, and
// adds records to a set. Tags are checked before a record is freed or added.
constexpr uint32_t kMidpointSpread = 2;
constexpr uint32_t kMidpointWeight = 10;
constexpr uint32_t kShortSegment = 6;  // lines; such segments vote only when nothing is longer

// The zone within the page: width and height 0 or beyond the page take the
// page's; the height ends at the page's last line.
ZERR clip_zone(FrmZone zone, const RunLines& page, FrmZone& used, uint32_t& w, uint32_t& h) {
  // Also turns away a page of height 0, and keeps the subtraction below from wrapping.
  if (zone.top >= page.height) return ZERR_BAD_PARAM;
  w = zone.width == 0 || zone.width > page.width ? page.width : zone.width;
  h = zone.height == 0 || zone.height > page.height ? page.height : zone.height;
  // On a page of 3300 lines, top 3000 with height 0 first takes 3300 and is then cut to 300.
  if (h > page.height - zone.top) h = page.height - zone.top;
  used = zone;
  used.width = static_cast<uint16_t>(w);
  used.height = static_cast<uint16_t>(h);
  return ZERR_OK;
}

}  // namespace

FrmFeatures* FrmNewFeatures() {
  auto* record = new (std::nothrow) FrmFeatures;
  if (record == nullptr) return nullptr;
  try {
    record->columns = std::make_shared<FrmProfile>();
  } catch (const std::bad_alloc&) {
    delete record;
    return nullptr;
  }
  return record;
}

ZERR FrmFreeFeatures(FrmFeatures* features) {
  if (features == nullptr) return ZERR_BAD_HANDLE;
  if (features->tag != kFeaturesTag) return ZERR_CORRUPT;
  // Cleared before the delete, so the tag no longer marks a live record.
  features->tag = 0;
  delete features;
  return ZERR_OK;
}

void FrmVoteMidpoints(const FrmProfile& columns, uint32_t top, FrmAccumulator& midpoints) {
  midpoints.set_spread(kMidpointSpread);
  // The first pass takes segments of 7 lines or more; the second, taking any of at least 1, runs
  // only if the first found none.
  for (uint32_t shortest : {kShortSegment + 1, 1u}) {
    bool voted = false;
    for (const FrmColumn& column : columns.columns) {
      for (uint32_t i = 0; i < column.count; ++i) {
        const FrmSegment& s = column.entries[i];
        if (s.length < shortest) continue;
        // With top 100, a segment starting at 110 with length 8 votes at 14, adding 10 to bins 12
        // to 16. Midpoints at 2 or less are dropped by the accumulator, yet still count as voted.
        midpoints.vote(int64_t{s.start} - top + s.length / 2, kMidpointWeight);
        voted = true;
      }
    }
    if (voted) return;
  }
}

// Works from the top down and stops at kMaxAnchorRows, so later rows are the ones left out.
// Allocation failures are thrown to the caller; FrmExtractFeatures catches them.
ZERR FrmAnchorRowsFromVotes(std::vector<FrmAnchorRow>& rows, const FrmAccumulator& midpoints,
                            const RunLines& page, uint32_t top, uint32_t h) {
  rows.clear();
  rows.reserve(kMaxAnchorRows);
  for (uint32_t bin = 0; bin < h && bin < midpoints.bins() && rows.size() < kMaxAnchorRows; ++bin) {
    if (midpoints[bin] == 0) continue;
    std::span<const uint16_t> p;
    if (ZERR status = page.line(top + bin, p)) return status;
    // An empty line has no first entry, so the page width stands in for it.
    rows.push_back({top + bin, p.empty() ? page.width : p[0]});
  }
  return ZERR_OK;
}

ZERR FrmExtractFeatures(FrmFeatures& features, const RunLines& page, FrmZone zone) {
  uint32_t w = 0, h = 0;
  if (ZERR status = clip_zone(zone, page, features.zone, w, h)) return status;
  try {
    if (!features.columns) features.columns = std::make_shared<FrmProfile>();
    FrmProfile& columns = *features.columns;
    if (ZERR status = FrmExtractColumns(columns, page, zone.top, w, h)) return status;
    for (FrmColumn& column : columns.columns) column.offset = 0;
    // New objects replace the old midpoints and anchors, while an existing column profile is
    // refilled in place.
    features.midpoints = std::make_shared<FrmAccumulator>(h, 0);
    features.anchors = std::make_shared<std::vector<FrmAnchorRow>>();
    FrmVoteMidpoints(columns, zone.top, *features.midpoints);
    return FrmAnchorRowsFromVotes(*features.anchors, *features.midpoints, page, zone.top, h);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
}

FrmFormSet* FrmNewFormSet() {
  try {
    return new FrmFormSet;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ZERR FrmAddToSet(FrmFormSet& set, FrmFeatures& record, uint32_t slot) {
  if (record.tag != kFeaturesTag) return ZERR_CORRUPT;
  record.slot = slot;
  try {
    set.list.push_back({record, 0, 0, 0, false, slot});
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  // Set only once the push has succeeded; after a failed push the record keeps its new slot but is
  // not marked as in the set.
  record.inSet = true;
  return ZERR_OK;
}

void FrmFreeFormSet(FrmFormSet* set) {
  if (set == nullptr) return;
  set->tag = 0;
  delete set;
}

}  // namespace frm
