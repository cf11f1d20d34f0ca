// patchmod.zpm through the process-module protocol, on separator sheets of
// the image library's patch tests: the offset in hundredths of an inch, the
// imposed code, and the pages it does not read.

#include "module_fixture.h"
#include "patch_sheets.h"
#include "win/module.h"

namespace {

using namespace modtest;
using cleantest::kPatchCodes;

// These repeat the values of pat::SettingId, 1 to 6, because the test does not include the
// module's header. A new order there must be copied here.
enum : DWORD { kEnable = 1, kFound, kXOffset, kCode, kDetectTime, kCodeAppend };

// Codes 2 and 16 (the second and fifth of the table).
const cleantest::PatchCode& kTwo = kPatchCodes[1];
const cleantest::PatchCode& kSixteen = kPatchCodes[4];

// A page `inches` wide at `dpi` with a code at each of two columns.
Page two_codes(int dpi, int width, int left_x, int right_x) {
  // All positions follow the resolution. At 200 dpi the page is 1000 lines high, five inches.
  Page page(width, dpi * 5);
  // Code 16 is drawn at the left column and code 2 at the right one, so the code found tells which
  // column was read.
  cleantest::draw_patch(page, kSixteen, dpi, dpi / 2, left_x, dpi / 3);
  cleantest::draw_patch(page, kTwo, dpi, dpi / 2, right_x, dpi / 3);
  return page;
}

class PatchModule : public ModuleTest {
 protected:
  PatchModule() : ModuleTest("patchmod.zpm") {}
  // bEnable is 0 by default, and command 1 would then return success without looking at the page.
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_EQ(set(kEnable, 1), 0);
  }
  ZERR detect_on(const Page& page, DWORD dpi) {
    hold(descriptor_of(page, dpi));
    return run();
  }
  void expect_result(BOOL found, DWORD code) {
    EXPECT_EQ(value_of(kFound), DWORD(found));
    EXPECT_EQ(value_of(kCode), code);
  }
};

TEST_F(PatchModule, SettingsAndTheirLimits) {
  EXPECT_EQ(text_of(ZPM_SET_DESCRIPTION), "Patchcode Zivra Process Module DLL");
  EXPECT_EQ(text_of(ZPM_SET_HELP_FILE), "");
  EXPECT_EQ(value_of(ZPM_SET_MAX_SETTINGS), 15u);
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 2u);
  EXPECT_EQ(value_of(kXOffset), 600u);
  EXPECT_EQ(value_of(ZPM_SET_ACTIVE_DIALOG, -4), 0u) << "no dialog of its own";
  struct Write {
    DWORD id, value;
    ZERR status;
  };
  const Write writes[] = {
      {kXOffset, 1100, 0},          {kXOffset, 1101, ZERR_BAD_VALUE}, {kXOffset, 0, 0},
      {kFound, 1, ZERR_READ_ONLY},  {kCode, 4, ZERR_READ_ONLY},       {kDetectTime, 1, ZERR_READ_ONLY},
      {ZPM_SET_ACTIVE_DIALOG, 1, ZERR_READ_ONLY},
  };
  for (const Write& w : writes) EXPECT_EQ(set(w.id, w.value), w.status) << w.id << " " << w.value;
  // The writes above left the offset at 0 and SetUp left bEnable at 1, so both checks below see a
  // real change.
  ASSERT_EQ(command(ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(value_of(kXOffset), 600u);
  EXPECT_EQ(value_of(kEnable), 0u);
}

TEST_F(PatchModule, TheInstanceIsChecked) {
  using Proc = ZERR(WINAPI*)(void*, DWORD, DWORD, LONG, DWORD_PTR, DWORD);
  HMODULE library = LoadLibraryA((ztest::output_dir() + "/patchmod.zpm").c_str());
  ASSERT_NE(library, 0u);
  const auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, "ZPM_ProcessProc")));
  DWORD size = 0;
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 4), 0);
  EXPECT_EQ(size, 492u);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), ZERR_NULL);
  EXPECT_EQ(proc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&size), 8), ZERR_PARAM_SIZE);
  // The rest of the block is zero. Size and tag are right, but the module never created this
  // instance.
  char other[492] = {'.', 'p', 'a', 't'};
  EXPECT_EQ(proc(other, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_BAD_HANDLE) << "tagged, not live";
  FreeLibrary(library);
}

TEST_F(PatchModule, TheOffsetIsHundredthsOfAnInchAtThePagesResolution) {
  struct Case {
    DWORD dpi, offset;
    int width, left_x, right_x;
    DWORD code;
  };
  // 200 dpi, 600: column 1200 (code 2), not the code at 300 (16); 300 dpi,
  // 1100: column 3300 on a page 3600 wide; 300 dpi, 100: column 300.
  const Case cases[] = {
      {200, 600, 1700, 300, 1200, 2},
      {300, 1100, 3600, 1800, 3300, 2},
      {300, 100, 3600, 300, 3300, 16},
  };
  for (const Case& c : cases) {
    // The trace number joins both inputs: 200 dpi with offset 600 shows as 2000600.
    SCOPED_TRACE(c.dpi * 10000 + c.offset);
    ASSERT_EQ(set(kXOffset, c.offset), 0);
    EXPECT_EQ(detect_on(two_codes(int(c.dpi), c.width, c.left_x, c.right_x), c.dpi), 0);
    expect_result(1, c.code);
  }
  // A page that is read and has no code clears the results, unlike the pages that are skipped.
  EXPECT_EQ(detect_on(Page(1700, 1000), 200), 0);
  expect_result(0, 0);
}

TEST_F(PatchModule, AnAppendedCodeStandsForOnePage) {
  const Page sheet = two_codes(200, 1700, 300, 1200);
  ASSERT_EQ(set(kCodeAppend, 5), 0);
  EXPECT_EQ(value_of(kCode), 5u) << "at once";
  // The next command does not look: a blank page still gives code 5.
  EXPECT_EQ(detect_on(Page(1700, 1000), 200), 0);
  EXPECT_EQ(value_of(kCode), 5u);
  EXPECT_EQ(detect_on(sheet, 200), 0);
  expect_result(1, 2);
  // Code 0 is written but imposes nothing.
  ASSERT_EQ(set(kCodeAppend, 0), 0);
  EXPECT_EQ(value_of(kCode), 0u);
  EXPECT_EQ(detect_on(sheet, 200), 0);
  expect_result(1, 2);
}

TEST_F(PatchModule, PagesItDoesNotReadLeaveTheLastResults) {
  ASSERT_EQ(detect_on(two_codes(200, 1700, 300, 1200), 200), 0);
  expect_result(1, 2);
  ASSERT_EQ(set(kEnable, 0), 0);
  EXPECT_EQ(detect_on(Page(1700, 1000), 200), 0) << "disabled";
  expect_result(1, 2);
  ASSERT_EQ(set(kEnable, 1), 0);
  const ImageDesc gray = descriptor_of(gray_image());
  hold(gray);
  EXPECT_EQ(run(), 0) << "an 8-bit page";
  expect_result(1, 2);
  // An 8-bit page is turned down before hID is replaced, so the module still holds the very
  // descriptor it was given.
  EXPECT_EQ(value_of(ZPM_SET_IMAGE), gray);
  const ImageDesc undescribed = descriptor_of(two_codes(200, 1700, 300, 1200), 200);
  ZERR status = 0;
  // The resolution turns the offset into a column, so 0 dpi ends the command with -67 before
  // detection and the earlier results stay.
  SetImageAttr(undescribed, IMGATTR_XRES, 0, &status);
  ASSERT_EQ(status, 0);
  hold(undescribed);
  EXPECT_EQ(run(), -67) << "a page without resolution";
  expect_result(1, 2);
}

TEST_F(PatchModule, NarrowAndEmptyPagesGiveStatusesOnly) {
  // Pages 6 and 7 pixels wide lie on the two sides of the width limit. At 200 dpi the default
  // offset asks for column 1200, far beyond both, yet the wider one gives success.
  EXPECT_EQ(detect_on(Page(6, 10), 200), -95);
  EXPECT_EQ(detect_on(Page(7, 1), 200), 0);
  // With no descriptor at all the command must fail with a negative status, whose exact value is
  // left open.
  hold(0);
  EXPECT_LT(run(), 0);
}

}  // namespace
