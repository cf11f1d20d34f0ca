// The engine on pages drawn by the test: votes and peaks, sample columns,
// training a zone, matching by offset and by scale, the order of the
// results and the horizontal registration.

#include <memory>

#include "form_pages.h"
#include "form_features.h"
#include "match.h"

namespace {

using namespace frmtest;
using frm::FrmAccumulator;

class FormEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  static void TearDownTestSuite() { IPLClose(nullptr, nullptr); }
};

// ---- Accumulators and peaks -------------------------------------------------

TEST_F(FormEngine, VotesLandWithinTheBins) {
  struct Case {
    const char* what;
    int64_t v;
    uint32_t spread;
    std::vector<uint32_t> bins;  // the bins that get the weight
  };
  const Case cases[] = {
      {"spread 0 at 0 is not counted", -150, 0, {}},
      {"spread 0 at 1", -149, 0, {1}},
      {"spread 1 at 1 is not counted", -149, 1, {}},
      {"spread 1 at 2", -148, 1, {1, 2, 3}},
      {"spread 2 in the middle", 0, 2, {148, 149, 150, 151, 152}},
      {"bins past the last are not kept", 148, 2, {296, 297, 298, 299}},
      {"the last bin", 149, 1, {298, 299}},
      {"N is not counted", 150, 0, {}},
  };
  for (const Case& c : cases) {
    FrmAccumulator a(300, 150);
    a.set_spread(c.spread);
    a.vote(c.v, 10);
    std::vector<uint32_t> got;
    for (uint32_t b = 0; b < a.bins(); ++b) {
      if (a[b] != 0) {
        EXPECT_EQ(a[b], 10u) << c.what;
        got.push_back(b);
      }
    }
    EXPECT_EQ(got, c.bins) << c.what;
  }
  FrmAccumulator a(300, 150);
  a.set_frozen(true);
  a.vote(0, 10);
  EXPECT_EQ(a[150], 0u) << "frozen";
  a.set_total(7);
  a.set_spread(1);
  EXPECT_EQ(a.total(), 14u) << "T x (S + 1)";
  a.reset();
  EXPECT_EQ(a.total(), 7u) << "reset keeps T";
  EXPECT_FALSE(a.frozen());
}

TEST_F(FormEngine, PeaksTakeNeighboursWithinSixtyFivePercent) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> bins;  // (bin, height)
    uint32_t index, height, mass, width;
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0, 0, 1},
      {"three equal bins: the first is the peak", {{149, 50}, {150, 50}, {151, 50}}, 149, 50, 150, 3},
      {"65 % joins, 64 % does not", {{10, 100}, {9, 65}, {11, 64}, {8, 100}}, 8, 100, 265, 3},
      {"a neighbour below the threshold ends the run", {{20, 100}, {21, 10}, {22, 100}}, 20, 100, 100, 1},
      {"the last two bins are never examined", {{298, 500}, {299, 500}, {5, 10}}, 5, 10, 10, 1},
      {"a run stops at bin N - 3", {{297, 100}, {296, 100}, {298, 100}}, 296, 100, 200, 2},
      {"a peak below twice the mean stands alone", {}, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    FrmAccumulator a(300, 150);
    for (auto [bin, height] : c.bins) a.data()[bin] = height;
    const frm::FrmPeak p = frm::FrmFindPeak(a);
    EXPECT_EQ(p.index, c.index) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_EQ(p.mass, c.mass) << c.what;
    EXPECT_EQ(p.width, c.width) << c.what;
  }
  // Every bin 3 and one 5: the mean is 3, 5 is below twice it.
  FrmAccumulator flat(300, 150);
  for (uint32_t b = 0; b < 300; ++b) flat.data()[b] = 3;
  flat.data()[100] = 5;
  const frm::FrmPeak p = frm::FrmFindPeak(flat);
  EXPECT_EQ(p.index, 100u);
  EXPECT_EQ(p.mass, 5u);
  EXPECT_EQ(p.width, 1u);
}

// ---- Sample columns -------------------------------------------------------

// Columns of a 600-wide page lie at 100, 200, 300, 400 and 500.
frm::FrmProfile columns_of(const Page& page, uint32_t top = 0, uint32_t h = 0) {
  Lines l(page);
  frm::FrmProfile p;
  EXPECT_EQ(frm::FrmExtractColumns(p, l.lines, top, page.width, h != 0 ? h : page.height - top), 0);
  return p;
}

TEST_F(FormEngine, AColumnIsBlackWhenARunCoversItOrStartsWithin31ColumnsToItsRight) {
  struct Case {
    const char* what;
    Rect run;  // one line high, at line 5
    bool black;
  };
  const Case cases[] = {
      {"a run over the column", {190, 5, 20, 1}, true},
      {"a run starting on it", {200, 5, 3, 1}, true},
      {"a run ending just before it", {150, 5, 50, 1}, false},
      {"a run 31 columns to the right", {231, 5, 4, 1}, true},
      {"a run 32 columns to the right", {232, 5, 4, 1}, false},
  };
  for (const Case& c : cases) {
    const frm::FrmProfile p = columns_of(Page(600, 20, {c.run}));
    EXPECT_EQ(p.columns[1].count, c.black ? 1 : 0) << c.what;
    if (c.black) {
      EXPECT_EQ(p.columns[1].entries[0].start, 5u) << c.what;
      EXPECT_EQ(p.columns[1].entries[0].length, 1u) << c.what;
    }
  }
}

TEST_F(FormEngine, ColumnsKeepAtMost47SegmentsAndCloseAtTheZoneEnd) {
  // 60 marks of 3 lines every 10 lines across column 0 (x = 100).
  Page marks(600, 620);
  for (long i = 0; i < 60; ++i) marks.fill({90, 10 * i + 5, 20, 3});
  frm::FrmProfile p = columns_of(marks);
  ASSERT_EQ(p.columns[0].count, 47);
  EXPECT_EQ(p.columns[0].entries[45].length, 3u);
  EXPECT_EQ(p.columns[0].entries[46].start, 465u);
  EXPECT_EQ(p.columns[0].entries[46].length, 0u) << "its end came after the 47th entry";
  EXPECT_EQ(p.columns[0].lineCount, 620u);
  // A bar reaching the zone's end is closed there.
  p = columns_of(Page(600, 100, {{0, 40, 600, 100}}), 10, 50);
  for (const frm::FrmColumn& c : p.columns) {
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.entries[0].start, 40u);
    EXPECT_EQ(c.entries[0].length, 20u);
  }
}

TEST_F(FormEngine, DamagedLineRecordsAreRefused) {
  // Records as a hostile image could hold them: columns out of order, no
  // closing width within the record's length.
  const uint16_t good[] = {14, 10, 20, 100, 100, 100, 100};
  const uint16_t falling[] = {14, 30, 20, 100, 100, 100, 100};
  const uint16_t open[] = {8, 10, 20, 30, 100};
  for (const uint16_t* bad : {falling, open}) {
    const uint16_t* table[] = {good, bad, good};
    const frm::RunLines lines{100, 3, table};
    frm::FrmProfile p;
    EXPECT_EQ(frm::FrmExtractColumns(p, lines, 0, 100, 3), ZERR_BAD_DATA);
    EXPECT_EQ(frm::FrmExtractColumns(p, lines, 2, 100, 1), 0) << "only the zone's lines are read";
  }
}

// ---- Training a zone --------------------------------------------------------

std::unique_ptr<frm::FrmFeatures, void (*)(frm::FrmFeatures*)> trained(const Page& page, frm::FrmZone zone = {},
                                                                         ZERR expected = 0) {
  Lines l(page);
  auto* f = frm::FrmNewFeatures();
  EXPECT_EQ(frm::FrmExtractFeatures(*f, l.lines, zone), expected);
  return {f, [](frm::FrmFeatures* f) { EXPECT_EQ(frm::FrmFreeFeatures(f), 0); }};
}

std::vector<uint32_t> rows_of(const frm::FrmFeatures& f) {
  std::vector<uint32_t> rows;
  for (const frm::FrmAnchorRow& r : *f.anchors) rows.push_back(r.row);
  return rows;
}

TEST_F(FormEngine, ShortSegmentsVoteOnlyWhenNothingIsLonger) {
  // A bar of 6 lines and one of 8: only the 8-line bar (midpoint 204) votes.
  auto f = trained(Page(600, 400, {{0, 100, 600, 6}, {150, 200, 450, 8}}));
  EXPECT_EQ(rows_of(*f), (std::vector<uint32_t>{202, 203, 204, 205, 206}));
  EXPECT_EQ((*f->anchors)[0].first, 150u) << "the first black column of the row";
  // Only short bars: all of them vote (midpoints 103 and 301).
  f = trained(Page(600, 400, {{0, 100, 600, 6}, {0, 300, 600, 2}}));
  EXPECT_EQ(rows_of(*f), (std::vector<uint32_t>{101, 102, 103, 104, 105, 299, 300, 301, 302, 303}));
}

TEST_F(FormEngine, ZonesArePlacedOnThePage) {
  const Page page(600, 400, {{0, 100, 600, 10}, {0, 300, 600, 10}});
  // A zone from line 250: the bar at 300 votes at its own rows.
  auto f = trained(page, {250, 0, 0, 0});
  EXPECT_EQ(rows_of(*f), (std::vector<uint32_t>{303, 304, 305, 306, 307}));
  EXPECT_EQ(f->zone.height, 150) << "the zone ends with the page";
  EXPECT_EQ(f->columns->columns[2].count, 1);
  // A zone of 150 lines from line 50 holds only the first bar.
  f = trained(page, {50, 0, 0, 150});
  EXPECT_EQ(rows_of(*f), (std::vector<uint32_t>{103, 104, 105, 106, 107}));
  // A top on or below the last line trains nothing.
  for (uint16_t top : {400, 401, 65535}) trained(page, {top, 0, 0, 0}, ZERR_BAD_PARAM);
}

TEST_F(FormEngine, FreeingChecksTheRecord) {
  EXPECT_EQ(frm::FrmFreeFeatures(nullptr), ZERR_BAD_HANDLE);
  frm::FrmFeatures* f = frm::FrmNewFeatures();
  f->tag = 0x1234;
  EXPECT_EQ(frm::FrmFreeFeatures(f), ZERR_CORRUPT);
  frm::FrmFormSet set;
  EXPECT_EQ(frm::FrmAddToSet(set, *f, 0), ZERR_CORRUPT);
  f->tag = frm::kFeaturesTag;
  EXPECT_EQ(frm::FrmFreeFeatures(f), 0);
}

// ---- Matching ---------------------------------------------------------------

// An instance of the module outside the frame, with forms trained from pages.
struct Forms {
  std::unique_ptr<frm::FrmInstance> self = std::make_unique<frm::FrmInstance>();
  frm::FrmFormSet set;

  Forms() {
    self->dwRecQuality = frm::kQualityHigh;
    self->bCalcHorzRegister = 1;
  }
  explicit Forms(std::initializer_list<Page> pages) : Forms() {
    for (const Page& p : pages) add(p);
  }
  ~Forms() {
    for (frm::FrmFeatures*& f : self->features) {
      if (f != nullptr) {
        EXPECT_EQ(frm::FrmFreeFeatures(f), 0);
      }
    }
  }
  void add(const Page& page) {
    const DWORD slot = self->uFormListCount++;
    Lines l(page);
    self->features[slot] = frm::FrmNewFeatures();
    ASSERT_EQ(frm::FrmExtractFeatures(*self->features[slot], l.lines, {}), 0);
    ASSERT_EQ(frm::FrmAddToSet(set, *self->features[slot], slot), 0);
  }
  ZERR match(const Page& page) {
    Lines l(page);
    return frm::FrmMatchPage(set, l.lines, *self);
  }
  DWORD confidence(DWORD slot) const { return self->uFormConfidence[slot]; }
};

// One bar across all five columns.
const Page kBar(600, 800, {{50, 300, 500, 20}});
const Page kBlank(600, 800);

TEST_F(FormEngine, APageMatchesItsFormByOffset) {
  struct Case {
    const char* what;
    const Page& form;
    Page page;
    DWORD confidence;
    LONG vert, vertErr, horz;
  };
  const Case cases[] = {
      {"the form itself", kBar, kBar, 1000, 0, 1, 0},
      {"moved down 10 lines", kBar, kBar.moved(0, 10), 1000, 10, 1, 0},
      {"moved up 25 lines", kBar, kBar.moved(0, -25), 1000, -25, 1, 0},
      {"moved right 20 columns", kBar, kBar.moved(20, 0), 1000, 0, 1, 20},
      {"moved left 7 and down 3", kBar, kBar.moved(-7, 3), 1000, 3, 1, -7},
      {"a form without black", kBlank, kBar, 0, 149, 0, -150},
  };
  for (const Case& c : cases) {
    Forms forms{c.form};
    ASSERT_EQ(forms.match(c.page), 0) << c.what;
    EXPECT_EQ(forms.confidence(0), c.confidence) << c.what;
    EXPECT_EQ(forms.self->nVertRegister[0], c.vert) << c.what;
    EXPECT_EQ(forms.self->nVertRegisterErr[0], c.vertErr) << c.what;
    EXPECT_EQ(forms.self->nHorzRegister[0], c.horz) << c.what;
    EXPECT_EQ(forms.self->uNumResults, 1u) << c.what;
    EXPECT_EQ(forms.self->uResultIndeces[0], 0u) << c.what;
  }
}

TEST_F(FormEngine, SegmentsThatCannotVoteStillCount) {
  // The form's column 0 holds 47 entries, the last of length 0: 47 × 3 in
  // T for that column. Against itself every other segment finds its match.
  Page marks(600, 700, {{50, 650, 500, 20}});
  for (long i = 0; i < 60; ++i) marks.fill({90, 10 * i + 5, 20, 3});
  Forms forms{marks};
  ASSERT_EQ(forms.set.list[0].record.columns->columns[0].count, 47);
  ASSERT_EQ(forms.match(marks), 0);
  EXPECT_LT(forms.confidence(0), 1000u);
  EXPECT_EQ(forms.self->nVertRegister[0], 0);
}

TEST_F(FormEngine, QualityChoosesTheComparedColumns) {
  // The page differs from the form in the outer columns only: the middle
  // column alone (low quality) matches fully, all five do not.
  const Page form(600, 800, {{50, 300, 500, 20}, {50, 500, 120, 20}, {430, 500, 120, 20}});
  struct Case {
    DWORD quality;
    bool full;
  };
  for (const Case c : {Case{frm::kQualityLow, true}, Case{frm::kQualityNormal, false}, Case{frm::kQualityHigh, false}}) {
    Forms forms{form};
    forms.self->dwRecQuality = c.quality;
    ASSERT_EQ(forms.match(kBar), 0);
    EXPECT_EQ(forms.confidence(0) == 1000, c.full) << c.quality << ": " << forms.confidence(0);
  }
  Forms forms{form};
  forms.self->dwRecQuality = 3;
  EXPECT_EQ(forms.match(kBar), ZERR_BAD_PARAM);
}

// Rows of a ledger: bars at the given lines, of one thickness, across the page.
Page ledger(std::initializer_list<long> rows, uint32_t height = 800, long thick = 4) {
  Page p(600, height);
  for (long y : rows) p.fill({20, y, 560, thick});
  return p;
}

TEST_F(FormEngine, EachPageRanksItsOwnFormFirst) {
  const Page a = ledger({60, 120, 200, 260, 400, 520, 700});
  const Page b = ledger({80, 150, 230, 330, 450, 600});
  const Page c = ledger({100, 140, 180, 220, 260, 300, 340, 380});
  Forms forms{a, b, c};
  const Page* pages[] = {&a, &b, &c};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(forms.match(pages[i]->moved(5, 12)), 0);
    EXPECT_EQ(forms.self->uResultIndeces[0], i);
    EXPECT_EQ(forms.self->nVertRegister[i], 12);
    EXPECT_EQ(forms.self->nHorzRegister[i], 5);
  }
}

// Forms that cannot be told from other pages (an all-black page, a dot, a
// one-line rule, speckle) beside three real forms: each filled form is
// recognised as itself, above every other form, and the featureless form
// never scores above 0.
TEST_F(FormEngine, AFeaturelessFormNeverOutscoresARealOne) {
  const Page a = ledger({60, 120, 200, 260, 400, 520, 700});
  const Page b = ledger({80, 150, 230, 330, 450, 600});
  const Page c = ledger({40, 100, 140, 180, 220, 260, 300, 340, 380});
  Page speckle(600, 800);
  uint32_t seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245 + 12345;
    speckle.fill({long(seed >> 8) % 600, long(seed >> 4) % 800, 1, 1});
  }
  const struct {
    const char* what;
    Page page;
    bool nothing;  // too few marks to place it: it scores 0
  } featureless[] = {
      {"all black", Page(600, 800, {{0, 0, 600, 800}}), true},
      {"a dot", Page(600, 800, {{98, 30, 4, 4}}), true},
      {"a one-line rule", Page(600, 800, {{0, 40, 600, 1}}), true},
      {"speckle", speckle, false},
  };
  for (const auto& f : featureless) {
    Forms forms{f.page, a, b, c};
    const Page* pages[] = {&a, &b, &c};
    for (DWORD i = 0; i < 3; ++i) {
      // The form filled in: writing between its rules, moved as a scan is.
      Page filled = pages[i]->moved(3, 8);
      for (long y = 20; y < 760; y += 37) filled.fill({40 + (y % 90), y, 120, 2});
      ASSERT_EQ(forms.match(filled), 0) << f.what;
      EXPECT_EQ(forms.self->uResultIndeces[0], i + 1) << f.what << ", page " << i;
      if (f.nothing) {
        EXPECT_EQ(forms.confidence(0), 0u) << f.what << ", page " << i;
      }
      for (DWORD other = 0; other <= 3; ++other) {
        if (other == i + 1) continue;
        EXPECT_GT(forms.confidence(i + 1), forms.confidence(other)) << f.what << ", page " << i;
      }
    }
  }
}

// The page's lines scaled by a factor about line 0.
Page ledger_scaled(std::initializer_list<long> rows, double factor) {
  Page p(600, 900);
  for (long y : rows) p.fill({20, long(y * factor + 0.5), 560, 4});
  return p;
}

TEST_F(FormEngine, ByScaleAScaledPageRanksItsOwnFormFirst) {
  const std::initializer_list<long> rows[] = {{60, 120, 200, 260, 400, 520, 700},
                                              {80, 150, 230, 330, 450, 600, 640},
                                              {100, 140, 180, 220, 260, 300, 340, 380}};
  Forms forms;
  for (const auto& r : rows) forms.add(ledger_scaled(r, 1.0));
  forms.self->bScaleCompensate = 1;
  forms.self->bCalcHorzRegister = 0;
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(forms.match(ledger_scaled(rows[i], 1.03)), 0);
    EXPECT_EQ(forms.self->uResultIndeces[0], i);
    for (DWORD slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(forms.self->nVertRegister[slot], 0);
      EXPECT_EQ(forms.self->nVertRegisterErr[slot], 0);
      EXPECT_EQ(forms.self->nHorzRegister[slot], 0);
    }
  }
  // With the horizontal registration asked for, the comparison is by offset.
  forms.self->bCalcHorzRegister = 1;
  ASSERT_EQ(forms.match(ledger_scaled(rows[0], 1.0).moved(0, 9)), 0);
  EXPECT_EQ(forms.self->nVertRegister[0], 9);
}

// ---- Results ----------------------------------------------------------------

TEST_F(FormEngine, ResultsAreOrderedAndTheWinnerBoosted) {
  struct Case {
    const char* what;
    std::vector<DWORD> confidences;
    DWORD candidates;
    std::vector<DWORD> order;
    DWORD top, results, candidatesAfter;
  };
  const Case cases[] = {
      {"600 and 400", {400, 600}, 0, {1, 0}, 680, 2, 0},
      {"one form is not boosted", {600}, 0, {0}, 600, 1, 0},
      {"equal confidences keep their order", {500, 700, 700}, 0, {1, 2, 0}, 700, 3, 0},
      {"5 candidates of 3 forms", {1, 2, 3}, 5, {2, 1, 0}, 3, 3, 3},
      {"2 candidates", {10, 30, 20}, 2, {1, 2, 0}, 39, 2, 2},
      {"a clear winner", {1000, 0}, 0, {0, 1}, 1000, 2, 0},
  };
  for (const Case& c : cases) {
    auto self = std::make_unique<frm::FrmInstance>();
    self->uFormListCount = static_cast<DWORD>(c.confidences.size());
    self->uNumReturnCandidates = c.candidates;
    for (DWORD i = 0; i < self->uFormListCount; ++i) {
      self->uFormConfidence[i] = c.confidences[i];
      self->uResultIndeces[i] = i;
    }
    frm::FrmSortResults(*self);
    frm::FrmBoostTop(*self);
    EXPECT_EQ(std::vector<DWORD>(self->uResultIndeces, self->uResultIndeces + c.order.size()), c.order) << c.what;
    EXPECT_EQ(self->uFormConfidence[c.order[0]], c.top) << c.what;
    EXPECT_EQ(self->uNumResults, c.results) << c.what;
    EXPECT_EQ(self->uNumReturnCandidates, c.candidatesAfter) << c.what;
  }
  EXPECT_EQ(frm::FrmBoost(1200, -50), 1000u);
  EXPECT_EQ(frm::FrmBoost(-5, 0), 0u);
}

TEST_F(FormEngine, OnlyRowsMeasuredOnThisPageVote) {
  // Rows near the bottom of the form fall off a page moved down; they are
  // not measured and leave nothing behind for the next page.
  const Page form(600, 400, {{100, 50, 400, 10}, {200, 380, 300, 10}});
  Forms forms{form};
  ASSERT_EQ(forms.match(form.moved(30, 25)), 0);
  EXPECT_EQ(forms.self->nVertRegister[0], 25);
  EXPECT_EQ(forms.self->nHorzRegister[0], 30);
  ASSERT_EQ(forms.match(form.moved(-40, 0)), 0);
  EXPECT_EQ(forms.self->nHorzRegister[0], -40);
  std::vector<frm::FrmShift> shifts;
  Lines l(form.moved(0, 25));
  ASSERT_EQ(frm::FrmAnchorShifts(*forms.self->features[0]->anchors, 25, l.lines, shifts), 0);
  EXPECT_EQ(shifts.size(), 5u) << "the rows of the lower bar are past the page";
}

TEST_F(FormEngine, ARegisteredFormNeedsItsFeatures) {
  Forms forms{kBar};
  frm::FrmFeatures* f = forms.self->features[0];
  forms.self->features[0] = nullptr;
  EXPECT_EQ(forms.match(kBar), ZERR_BAD_HANDLE);
  forms.self->features[0] = f;
}

}  // namespace
