// The per-candidate results read inside the PageEnd window.

#include "form_fixture.h"

namespace zformtest {
namespace {

// Gives the test module an invented page result and reads it back through the PE properties, which
// take a candidate's rank from 1. five_templates makes the templates and hands over the result,
// and page_end then opens or closes the window outside which a read gives error 70. A rank leads
// through the order array to a template, and that template's index picks the file, page,
// confidence and offsets.
class Results : public FormControl {
 protected:
  // Five templates, file n.tif on page 10 + n; candidates in the order
  // 3, 1, 5, 2, 4 (1-based), template t with confidence 873 - t, offsets
  // 1000 + t, -(1000 + t), errors t and 2t.
  void five_templates() {
    bound();
    for (int n = 1; n <= 5; ++n) {
      ASSERT_EQ(action(1), 0);
      ASSERT_EQ(put(u"TemplateFileName", text_value((std::to_string(n) + ".tif").c_str())), 0);
      ASSERT_EQ(put(u"TemplatePageNum", short_value(static_cast<SHORT>(10 + n))), 0);
    }
    auto r = std::make_unique<ZtfPageResult>();
    r->candidates = 5;
    const DWORD order[] = {2, 0, 4, 1, 3};
    for (DWORD i = 0; i < 5; ++i) {
      // `order` is filled by rank and holds template indexes from 0; the other arrays are filled
      // by template.
      r->order[i] = order[i];
      r->confidence[i] = 873 - i;
      r->horz[i] = 1000 + static_cast<LONG>(i);
      r->vert[i] = -(1000 + static_cast<LONG>(i));
      r->horzErr[i] = static_cast<LONG>(i);
      r->vertErr[i] = 2 * static_cast<LONG>(i);
    }
    ASSERT_EQ(tell(ZTF_SET_RESULTS, reinterpret_cast<DWORD_PTR>(r.get()), sizeof(ZtfPageResult)), 0);
  }
  void page_end(bool firing) { ASSERT_EQ(put(u"PrivatePageEndFiring", bool_value(firing)), 0); }
};

TEST_F(Results, CandidatesFollowTheModulesOrder) {
  five_templates();
  page_end(true);
  // Rank 1 is index 2, 873 - 2 = 871 tenths, or 87.1; rank 2 is index 0 with 87.3, so the
  // candidates are not sorted by confidence.
  EXPECT_FLOAT_EQ(real(u"PEConfidence", 1), 87.1f);
  EXPECT_FLOAT_EQ(real(u"PEConfidence", 2), 87.3f);
  EXPECT_EQ(text(u"PETemplateMatch", {short_value(1)}), "3.tif");
  EXPECT_EQ(get(u"PETemplatePageMatch", {short_value(1)}), 13);
  EXPECT_FLOAT_EQ(real(u"PEHorzDocOffset", 3), 1004.0f);
  EXPECT_FLOAT_EQ(real(u"PEVertDocOffset", 3), -1004.0f);
  // Rank 4 is index 1, so the errors are 1 and 2 * 1.
  EXPECT_FLOAT_EQ(real(u"PEHorzDocOffsetError", 4), 1.0f);
  EXPECT_FLOAT_EQ(real(u"PEVertDocOffsetError", 4), 2.0f);
  // Metric: hundredths of a millimetre.
  ASSERT_EQ(put(u"PrivateUnit", short_value(1)), 0);
  // Rank 2 is index 0 with 1000 thousandths of an inch, and 1000 * 2.54 = 2540.
  EXPECT_FLOAT_EQ(real(u"PEHorzDocOffset", 2), 2540.0f);
  ASSERT_EQ(put(u"PrivateUnit", short_value(7)), 0);
  LONG error = 0;
  real(u"PEHorzDocOffset", 2, &error);
  EXPECT_EQ(error, 20023);
  real(u"PEConfidence", 2, &error);
  EXPECT_EQ(error, 0) << "the confidence has no unit";
}

// The limit is TopCandidates, or the template count when that is 0.
TEST_F(Results, CandidateLimits) {
  five_templates();
  page_end(true);
  struct Case {
    SHORT top;
    SHORT candidate;
    LONG error;
  };
  // In {3, 4} the module has five candidates, so TopCandidates alone refuses rank 4.
  const Case cases[] = {{3, 1, 0}, {3, 3, 0}, {3, 4, 381}, {3, 0, 381}, {0, 5, 0}, {0, 6, 381}, {0, -1, 381}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.top) + "/" + std::to_string(k.candidate));
    ASSERT_EQ(put(u"TopCandidates", short_value(k.top)), 0);
    LONG error = 0;
    real(u"PEConfidence", k.candidate, &error);
    EXPECT_EQ(error, k.error);
  }
}

TEST_F(Results, OnlyInsideThePageEndWindow) {
  five_templates();
  LONG error = 0;
  real(u"PEConfidence", 1, &error);
  EXPECT_EQ(error, 70);
  page_end(true);
  real(u"PEConfidence", 1, &error);
  EXPECT_EQ(error, 0);
  page_end(false);
  EXPECT_EQ(text(u"PETemplateMatch", {short_value(1)}), "error 70");
  ASSERT_EQ(put(u"PrivateEngine", long_value(0)), 0);
  // The window is open again, so error 20048 can come only from the session taken away.
  page_end(true);
  real(u"PEConfidence", 1, &error);
  EXPECT_EQ(error, 20048);
}

// A confidence of 1000 is 100 percent; the module's number is unsigned.
TEST_F(Results, ConfidenceScale) {
  bound();
  // With no template, a TopCandidates of 0 would leave rank 1 out of range.
  ASSERT_EQ(action(1), 0);
  auto r = std::make_unique<ZtfPageResult>();
  r->candidates = 1;
  r->confidence[0] = 1000;
  ASSERT_EQ(tell(ZTF_SET_RESULTS, reinterpret_cast<DWORD_PTR>(r.get()), sizeof(ZtfPageResult)), 0);
  page_end(true);
  EXPECT_FLOAT_EQ(real(u"PEConfidence", 1), 100.0f);
}

}  // namespace
}  // namespace zformtest
