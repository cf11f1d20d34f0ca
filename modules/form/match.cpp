// Matching a page against every form of the set.

#include "match.h"

#include <algorithm>
#include <new>

namespace frm {
namespace {

constexpr uint32_t kVoteWeight = 10;
constexpr uint32_t kShiftWeight = 8;
constexpr uint32_t kSegmentTotal = 3;  // what each compared form segment (or pair) adds to T
constexpr int32_t kPeakBase = 149;     // a clean match fills bins p, p + 1, p + 2: offset = p - 149
constexpr int64_t kScale = 1000;       // ratios in thousandths
constexpr uint32_t kFormPairs = 10;    // form segments paired with the next 10
constexpr uint32_t kPagePairs = 20;    // page segments with the next 20
constexpr int64_t kShiftReach = 112;   // columns left of a row's first black where its shift is looked for

// A form is told from other pages by the marks its sample columns cross.
// One whose columns cross fewer than kMinMarks marks that can place it (at
// least kMinMarkLines lines long, and not the whole column: an all-black
// page, a dot, a one-line rule, speckle) has a total so small that any page
// with a line near those marks fills it: such a form never scores above a
// page that matches nothing (0), so it can neither tie nor beat a real one.
constexpr uint32_t kMinMarks = 3;
constexpr uint32_t kMinMarkLines = 2;

bool tells_pages_apart(const FrmProfile& form) {
  uint32_t marks = 0;
  for (const FrmColumn& column : form.columns) {
    for (uint32_t i = 0; i < column.count && i < column.entries.size(); ++i) {
      const uint32_t length = column.entries[i].length;
      // A mark of nine tenths of the column or more is its background.
      if (length >= kMinMarkLines && uint64_t{length} * 10 < uint64_t{column.lineCount} * 9) ++marks;
    }
  }
  return marks >= kMinMarks;
}

uint32_t quality_code(DWORD quality) {
  switch (quality) {
    case kQualityLow:
      return 1;
    case kQualityNormal:
      return 2;
    case kQualityHigh:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

uint32_t FrmCompareByOffset(const FrmColumn& page, const FrmColumn& form, FrmAccumulator& a) {
  a.set_spread(1);
  const int64_t range = a.value_offset();
  uint32_t total = 0;
  for (uint32_t i = 0; i < form.count; ++i) {
    const FrmSegment& f = form.entries[i];
    total += kSegmentTotal;
    if (f.length == 0) continue;
    const int64_t at = int64_t{f.start} + form.offset;
    for (uint32_t j = 0; j < page.count; ++j) {
      const int64_t h = at - (int64_t{page.entries[j].start} + page.offset);
      if (h < -range) break;
      if (h < range) a.vote(h, kVoteWeight);
    }
  }
  a.set_spread(0);
  return total;
}

uint32_t FrmCompareByScale(const FrmColumn& page, const FrmColumn& form, FrmAccumulator& a) {
  a.set_spread(1);
  const int64_t range = a.value_offset();
  const int64_t nF = form.count, nP = page.count;
  uint32_t total = 0;
  for (int64_t i = 0; i + 2 < nF; ++i) {
    const int64_t lastG = std::min<int64_t>(i + kFormPairs, nF - 2);
    for (int64_t g = i + 1; g <= lastG; ++g) {
      total += kSegmentTotal;
      const int64_t dF = int64_t{form.entries[g].start} - form.entries[i].start;
      if (i > nP - 2 || dF <= 0) continue;
      // u = d × 1000 / dF votes u - 1000 while |u - 1000| < R; past R the
      // walk over r ends. Compared on d × 1000 so that only votes divide.
      const int64_t low = (kScale + 1 - range) * dF;
      const int64_t high = (kScale + range) * dF;
      const int64_t stop = (kScale + range + 1) * dF;
      for (int64_t q = i; q + 1 <= nP - 2; ++q) {
        const int64_t lastR = std::min<int64_t>(q + kPagePairs, nP - 2);
        const int64_t from = page.entries[q].start;
        for (int64_t r = q + 1; r <= lastR; ++r) {
          const int64_t d = (int64_t{page.entries[r].start} - from) * kScale;
          if (d >= stop) break;
          if (d >= low && d < high) a.vote(d / dF - kScale, kVoteWeight);
        }
      }
    }
  }
  a.set_spread(0);
  return total;
}

ZERR FrmPageProfile(const RunLines& page, uint32_t q, FrmProfile& profile) {
  for (uint32_t k = 0; k < kColumns; ++k) {
    const bool marked = q >= 3 || k == 2 || (q == 2 && k >= 1 && k <= 3);
    profile.columns[k].mark = marked ? 1 : 0;
    profile.columns[k].offset = 0;
  }
  return FrmExtractColumns(profile, page, 0, page.width, page.height);
}

ZERR FrmMatchPage(FrmFormSet& set, const RunLines& page, FrmInstance& self) {
  const uint32_t q = quality_code(self.dwRecQuality);
  if (q == 0) return ZERR_BAD_PARAM;
  const bool byScale = self.bScaleCompensate != 0 && self.bCalcHorzRegister == 0;
  FrmProfile profile;
  if (ZERR status = FrmPageProfile(page, q, profile)) return status;
  for (FrmSetEntry& entry : set.list) {
    FrmAccumulator& a = set.a;
    a.reset();
    uint32_t total = 0;
    const FrmProfile& form = *entry.record.columns;
    for (uint32_t k = 0; k < kColumns; ++k) {
      if (profile.columns[k].mark == 0 || form.columns[k].mark == 0) continue;
      total += byScale ? FrmCompareByScale(profile.columns[k], form.columns[k], a)
                       : FrmCompareByOffset(profile.columns[k], form.columns[k], a);
    }
    a.set_total(static_cast<uint16_t>(total));
    const FrmPeak peak = FrmFindPeak(a);
    const uint64_t t = a.total() != 0 ? a.total() : 100;
    entry.offset = static_cast<int32_t>(peak.index) - kPeakBase;
    entry.confidence = static_cast<uint32_t>(std::min<uint64_t>(peak.mass * 100 / t, UINT32_MAX));
    if (!tells_pages_apart(form)) entry.confidence = 0;
    entry.halfWidth = peak.width / 2;
    entry.done = true;
  }
  FrmStoreResults(set, self, byScale);
  FrmSortResults(self);
  FrmBoostTop(self);
  if (self.bCalcHorzRegister != 0) return FrmHorzRegister(set, page, self);
  return ZERR_OK;
}

void FrmStoreResults(const FrmFormSet& set, FrmInstance& self, bool byScale) {
  for (size_t i = 0; i < set.list.size() && i < kSlots; ++i) {
    const FrmSetEntry& entry = set.list[i];
    const DWORD slot = entry.slot;
    if (slot >= kSlots) continue;
    self.uFormConfidence[slot] = std::min<uint32_t>(entry.confidence, 1000);
    self.nVertRegister[slot] = byScale ? 0 : -entry.offset;
    self.nVertRegisterErr[slot] = byScale ? 0 : static_cast<LONG>(entry.halfWidth);
    self.nHorzRegister[slot] = 0;
    self.nHorzRegisterErr[slot] = 0;
    self.uResultIndeces[i] = static_cast<DWORD>(i);
  }
  self.uNumResults = self.uFormListCount;
}

void FrmSortResults(FrmInstance& self) {
  const DWORD count = std::min(self.uFormListCount, kSlots);
  if (self.uNumReturnCandidates > count) self.uNumReturnCandidates = count;
  self.uNumResults = self.uNumReturnCandidates != 0 ? self.uNumReturnCandidates : count;
  DWORD* order = self.uResultIndeces;
  for (DWORD k = 0; k < count; ++k) {
    DWORD best = k;
    for (DWORD j = k + 1; j < count; ++j) {
      if (self.uFormConfidence[order[j]] > self.uFormConfidence[order[best]]) best = j;
    }
    std::swap(order[k], order[best]);
  }
}

uint32_t FrmBoost(LONG c1, LONG c2) {
  const int64_t a = std::clamp<int64_t>(c1, 0, 1000);
  const int64_t d = std::clamp<int64_t>(int64_t{c1} - c2, 0, 1000);
  return static_cast<uint32_t>(a + (1000 - a) * d / 1000);
}

void FrmBoostTop(FrmInstance& self) {
  if (self.uFormListCount < 2) return;
  const DWORD first = self.uResultIndeces[0], second = self.uResultIndeces[1];
  if (first >= kSlots || second >= kSlots) return;
  self.uFormConfidence[first] = FrmBoost(static_cast<LONG>(self.uFormConfidence[first]),
                                         static_cast<LONG>(self.uFormConfidence[second]));
}

ZERR FrmAnchorShifts(const std::vector<FrmAnchorRow>& rows, LONG d, const RunLines& page,
                     std::vector<FrmShift>& shifts) {
  shifts.clear();
  for (const FrmAnchorRow& row : rows) {
    if (row.row > page.height) break;
    const int64_t e = std::max<int64_t>(int64_t{row.first} - kShiftReach, 0);
    if (e > page.width) continue;
    const int64_t line = std::max<int64_t>(int64_t{row.row} + d, 0);
    if (line >= page.height) continue;
    std::span<const uint16_t> p;
    if (ZERR status = page.line(static_cast<uint32_t>(line), p)) return status;
    const uint32_t at = first_run_from(p, static_cast<uint32_t>(e), page.width);
    shifts.push_back({row.row, static_cast<int32_t>(int64_t{at} - row.first)});
  }
  return ZERR_OK;
}

ZERR FrmHorzRegister(FrmFormSet& set, const RunLines& page, FrmInstance& self) {
  std::vector<FrmShift> shifts;
  try {
    shifts.reserve(kAnchorRoom);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
  for (DWORD k = 0; k < self.uNumResults && k < kSlots; ++k) {
    const DWORD slot = self.uResultIndeces[k];
    if (slot >= kSlots || self.features[slot] == nullptr) return ZERR_BAD_HANDLE;
    const FrmFeatures& form = *self.features[slot];
    if (!form.anchors) return ZERR_BAD_HANDLE;
    if (ZERR status = FrmAnchorShifts(*form.anchors, self.nVertRegister[slot], page, shifts)) return status;
    FrmAccumulator& b = set.b;
    b.reset();
    for (const FrmShift& s : shifts) {
      if (s.shift > -set.range && s.shift < set.range) b.vote(s.shift, kShiftWeight);
    }
    const FrmPeak peak = FrmFindPeak(b);
    self.nHorzRegister[slot] = static_cast<LONG>(peak.index) - kRange;
    self.nHorzRegisterErr[slot] = static_cast<LONG>(peak.width / 2);
  }
  return ZERR_OK;
}

}  // namespace frm
