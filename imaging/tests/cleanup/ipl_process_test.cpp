// The processing driver: working image, step order, switches, results and
// timings.

#include <gtest/gtest.h>

#include <string>

#include "copy_files.h"
#include "ipl/process.h"
#include "ipl/storage.h"
#include "process/process_steps.h"
#include "run_pages.h"
#include "stgfilter.h"
#include "win/testing.h"

using namespace cleantest;

namespace {

// The attribute through which the tests hand an image handle to a descriptor.
constexpr DWORD kHoldImage = 175;

class IplImageProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    copytest::point_filter_path();
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
    ASSERT_EQ(IPLSettingsOpen(&settings_), 0);
  }
  // Descriptors and settings go while the library is still open. The clock is released last, so a
  // time set by one test does not carry over into the next.
  void TearDown() override {
    for (ImageDesc d : descs_) DeleteImageDesc(d);
    IPLSettingsClose(settings_);
    IPLClose(nullptr, nullptr);
    zwin_test_clock_release();
  }

  // An in-memory descriptor, holding the page when one is given.
  ImageDesc memory(const Page* page = nullptr) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &d, IPL_STG_BY_ID), 0);
    // Recorded before the image is attached, so TearDown deletes the descriptor even if attaching
    // fails.
    descs_.push_back(d);
    if (page != nullptr) {
      ZERR s = 0;
      SetImageAttr(d, kHoldImage, static_cast<LPARAM>(image_of(*page)), &s);
      EXPECT_EQ(s, 0);
    }
    return d;
  }

  Page held(ImageDesc d) {
    ImageDesc m = 0;
    HIPLIMAGE image = 0;
    EXPECT_EQ(IPLStorageGetImage(d, &m, &image, ZGCOMPREE, 0), 0);
    // Without an image an empty page comes back, so the caller's comparison fails instead of
    // reading through a zero handle.
    return image != 0 ? page_of(image) : Page();
  }

  // Numbers are passed by value, while set_rect() passes the address of its structure. A failed
  // ASSERT here leaves set() but does not stop the calling test.
  void set(DWORD id, DWORD v) { ASSERT_EQ(IPLSettingsSet(settings_, id, 0, v, sizeof v), 0) << id; }
  DWORD get(DWORD id) {
    DWORD v = 0xDEAD;
    EXPECT_EQ(IPLSettingsGet(settings_, id, 0, &v, sizeof v), 0) << id;
    return v;
  }
  void set_rect(DWORD id, IPLClipRect r) {
    ASSERT_EQ(IPLSettingsSet(settings_, id, 0, reinterpret_cast<DWORD_PTR>(&r), sizeof r), 0);
  }

  static Page letter_page() {
    Page p(120, 40);
    p.fill(0, 0, 4, 40);     // a border on the left
    p.fill(20, 10, 60, 2);   // some strokes
    p.fill(30, 20, 3, 15);
    p.fill(90, 5, 1, 1);     // a speck
    return p;
  }

  HIPLSETTINGS settings_ = 0;
  std::vector<ImageDesc> descs_;
};

TEST_F(IplImageProcess, EverySwitchOffLeavesThePageAndClearsTheResults) {
  const Page page = letter_page();
  // The results start out non-zero, so the zeros expected below show that the run cleared them
  // rather than left them alone.
  const std::pair<DWORD, DWORD> results[] = {
      {IPLS_bPatchFound, 1},     {IPLS_uPatchCode, 4},    {IPLS_dwSpecsRemoved, 9}, {IPLS_dwSpecCandidates, 9},
      {IPLS_nSkewAngle, 5},      {IPLS_uSkewPitch, 5},    {IPLS_uBarNumFound, 2},   {IPLS_uLineVNumLines, 3},
      {IPLS_uLineHNumLines, 3},  {IPLS_dwBorderTime, 8},  {IPLS_dwElapTime, 8},     {IPLS_dwShadeFindTime, 8},
  };
  for (auto [id, v] : results) set(id, v);
  // With the clock standing still, the elapsed time must come out as exactly 0.
  zwin_test_clock_set(1000);
  ImageDesc source = memory(&page), destination = memory();
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  EXPECT_EQ(held(destination), page);
  EXPECT_EQ(held(source), page);
  for (auto [id, v] : results) EXPECT_EQ(get(id), 0u) << id;
}

TEST_F(IplImageProcess, StepsRunInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const auto& step : imglib::process::process_steps()) names.push_back(step.name);
  // The order is part of the result, as each step works on what the earlier ones left. A step that
  // is added, moved or renamed has to be changed here too.
  EXPECT_EQ(names, (std::vector<std::string>{"clip", "rotate", "patch code", "border", "specks", "skew", "shade",
                                             "filter", "barcode", "vertical lines", "horizontal lines",
                                             "zone blank", "scale"}));
}

TEST_F(IplImageProcess, EachStepGetsItsOwnTime) {
  using imglib::process::ProcessRun;
  using imglib::process::ProcessStep;
  // Static, so that the lambdas can reach it without a capture. It outlives the test body, hence
  // the clear() before use.
  static std::vector<int> order;
  order.clear();
  auto on = [](const ProcessRun&) { return true; };
  auto off = [](const ProcessRun&) { return false; };
  // Step a succeeds after 7 ms; b is switched off, so its reset function clears its count instead;
  // c fails after 11 ms; d stands behind the failure and must not run.
  const ProcessStep steps[] = {
      {"a", on, [](const ProcessRun&) -> ZERR { order.push_back(1); zwin_test_clock_advance(7); return 0; }, nullptr,
       IPLS_dwBorderTime},
      {"b", off, [](const ProcessRun&) -> ZERR { order.push_back(2); return 0; },
       [](const ProcessRun& r) { r.set(IPLS_uLineHNumLines, 0); }, IPLS_dwLineHRemoveTime},
      {"c", on, [](const ProcessRun&) -> ZERR { order.push_back(3); zwin_test_clock_advance(11); return -33; },
       nullptr, IPLS_dwSpecTime},
      {"d", on, [](const ProcessRun&) -> ZERR { order.push_back(4); return 0; }, nullptr, IPLS_dwZoneBlankTime},
  };
  set(IPLS_uLineHNumLines, 6);
  set(IPLS_dwZoneBlankTime, 5);
  zwin_test_clock_set(500);
  // The status of the failing step becomes the status of the run, and its 11 ms are still
  // recorded.
  EXPECT_EQ(imglib::process::run_steps(steps, ProcessRun(settings_, 0)), -33);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(get(IPLS_dwBorderTime), 7u);
  EXPECT_EQ(get(IPLS_dwSpecTime), 11u);
  EXPECT_EQ(get(IPLS_uLineHNumLines), 0u);
  EXPECT_EQ(get(IPLS_dwZoneBlankTime), 5u);  // never ran
}

TEST_F(IplImageProcess, SourceAndDestinationMayBeOneDescriptor) {
  const Page page = letter_page();
  ImageDesc both = memory(&page);
  set(IPLS_bBorderRemove, 1);
  ASSERT_EQ(IPLImageProcess(settings_, both, both), 0);
  Page want = page;
  want.fill(0, 0, 4, 40, 0);
  EXPECT_EQ(held(both), want) << diff(held(both), want);
}

TEST_F(IplImageProcess, ClipAndZoneBlankThroughTheDriver) {
  const Page page = letter_page();
  ImageDesc source = memory(&page), destination = memory();
  set(IPLS_bPickRectEnabled, 1);
  // The order is top, left, width, height, and a width of 0 means up to the right edge: 120 - 10 =
  // 110 columns. The height of 30 is taken as given.
  set_rect(IPLS_clipPickRect, {5, 10, 0, 30});
  set(IPLS_bZoneBlankEnabled, 1);
  set(IPLS_bZoneBlankWhite, 1);
  // The zone applies to the clipped page. Its height of 0 becomes the full 30 lines, and the 15
  // columns on the left turn white.
  set_rect(IPLS_clipZoneClip, {0, 0, 15, 0});
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  Page want(110, 30);
  // Columns 0 to 14 stay white; the others come from the source, moved by the clip's left 10 and
  // top 5.
  for (int y = 0; y < 30; ++y)
    for (int x = 15; x < 110; ++x) want.at(x, y) = page.at(x + 10, y + 5);
  EXPECT_EQ(held(destination), want) << diff(held(destination), want);
  IPLClipRect r{};
  ASSERT_EQ(IPLSettingsGet(settings_, IPLS_clipPickRect, 0, &r, sizeof r), 0);
  EXPECT_EQ(r.width, 110);  // adjusted in place
  ASSERT_EQ(IPLSettingsGet(settings_, IPLS_clipZoneClip, 0, &r, sizeof r), 0);
  EXPECT_EQ(r.height, 30);
}

TEST_F(IplImageProcess, RefusedStepsEndTheRunAndLeaveTheDestination) {
  const Page page = letter_page();
  struct Case {
    DWORD id;
    ZERR status;
  };
  for (Case c : {Case{IPLS_bSkewDetect, -33}, Case{IPLS_bSkewCorrect, -33}, Case{IPLS_bBarReadEnable, -33},
                 Case{IPLS_bBarLearnEnable, -33}}) {
    ImageDesc both = memory(&page);
    // Clears the switch set by the previous case, which would otherwise end this run as well.
    ASSERT_EQ(IPLSettingsDefault(settings_), 0);
    set(IPLS_bBorderRemove, 1);
    set(IPLS_uBarNumFound, 3);
    set(c.id, 1);
    EXPECT_EQ(IPLImageProcess(settings_, both, both), c.status) << c.id;
    // Border removal comes before the refused step and has a border to erase here, yet the page is
    // unchanged: a failed run does not store its working image.
    EXPECT_EQ(held(both), page);
    // The barcode step resets the count before it refuses. The skew cases end the run before that
    // step is reached, so the 3 set above survives.
    EXPECT_EQ(get(IPLS_uBarNumFound), c.id == IPLS_bBarReadEnable || c.id == IPLS_bBarLearnEnable ? 0u : 3u);
  }
}

TEST_F(IplImageProcess, GrayPagesPassWithTheStepsOff) {
  ipltest::Image gray;
  ipltest::shape(gray, 10, 3, ZGCOMPRAW, 8);
  ASSERT_EQ(IPLImageAllocate(gray, IPL_IMAGE_BLANK), 0);
  ImageDesc source = memory(), destination = memory();
  ZERR s = 0;
  // release() gives up the handle, so the descriptor holds the image from here on and the wrapper
  // does not free it a second time.
  SetImageAttr(source, kHoldImage, static_cast<LPARAM>(gray.release()), &s);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(IPLImageProcess(settings_, source, destination), 0);
  EXPECT_EQ(GetImageAttr(destination, IMGATTR_BITSPERSAMPLE, &s), 8u);
  EXPECT_NE(GetImageAttr(source, IMGATTR_MEMIMAGE, &s), 0u);
  EXPECT_NE(GetImageAttr(destination, IMGATTR_MEMIMAGE, &s), 0u);
  // The second run writes to a destination that already holds an image.
  EXPECT_EQ(IPLImageProcess(settings_, source, destination), 0);
  set(IPLS_bBorderRemove, 1);
  // The same gray page is refused as soon as a step that needs a bitonal page is switched on.
  EXPECT_EQ(IPLImageProcess(settings_, source, destination), -147);
}

TEST_F(IplImageProcess, StepsReportTheirCounts) {
  Page page(400, 60);
  page.fill(50, 20, 300, 2);   // a ruled line
  page.fill(200, 30, 2, 30);  // a stem too short to be a line
  page.fill(10, 50, 2, 2);     // a speck
  ImageDesc source = memory(&page), destination = memory();
  // Patch detection is switched on as well, to show that a page without a code reports 0 and does
  // not end the run.
  for (DWORD id : {IPLS_bSpecRemove, IPLS_bLineHRemove, IPLS_bLineVRemove, IPLS_bPatchDetect}) set(id, 1);
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  EXPECT_EQ(get(IPLS_uLineHNumLines), 1u);
  EXPECT_EQ(get(IPLS_uLineVNumLines), 0u);
  EXPECT_EQ(get(IPLS_dwSpecsRemoved), 1u);
  EXPECT_EQ(get(IPLS_bPatchFound), 0u);
  Page want(400, 60);
  // Only the stem is left: at 30 lines it is too short for a vertical line and too big for a
  // speck.
  want.fill(200, 30, 2, 30);
  EXPECT_EQ(held(destination), want) << diff(held(destination), want);
}

TEST_F(IplImageProcess, ShadeStepFindsAndRemovesDotFields) {
  Page page(400, 300);
  // Dots of 3 x 3 every 5 pixels; the dot size of 4 set below is large enough to take them in.
  for (int y = 60; y < 240; y += 5)
    for (int x = 60; x < 340; x += 5) page.fill(x, y, 3, 3);
  ImageDesc source = memory(&page), destination = memory();
  for (DWORD id : {IPLS_nShadeDotWidth, IPLS_nShadeDotHeight}) set(id, 4);
  set(IPLS_bShadeFind, 1);
  set(IPLS_dwSpecsRemoved, 9);
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  EXPECT_EQ(get(IPLS_nShadeNumRegions), 1u);
  EXPECT_EQ(get(IPLS_dwSpecsRemoved), 0u);  // no speck pass ran
  // Finding counts the region but leaves its dots on the page; removing, further down, counts it
  // again and erases it.
  EXPECT_EQ(held(destination), page);
  set(IPLS_bShadeFind, 0);
  set(IPLS_bShadeRemove, 1);
  ASSERT_EQ(IPLImageProcess(settings_, source, destination), 0);
  EXPECT_EQ(get(IPLS_nShadeNumRegions), 1u);
  EXPECT_EQ(held(destination), Page(400, 300));
  set(IPLS_nShadeDotWidth, DWORD(-1));
  EXPECT_EQ(IPLImageProcess(settings_, source, destination), -24);
}

TEST_F(IplImageProcess, BadSettingsHandle) {
  const Page page = letter_page();
  ImageDesc source = memory(&page), destination = memory();
  EXPECT_EQ(IPLImageProcess(0, source, destination), -16);
}

}  // namespace
