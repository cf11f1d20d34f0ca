// Patch codes: synthetic separator sheets of all six codes.

#include <gtest/gtest.h>

#include "ipl/cleanup.h"
#include "patch_sheets.h"

using namespace cleantest;

namespace {

DWORD detect(const Page& page, int dpi, DWORD column, BOOL& found) {
  ipltest::Image image(image_of(page, DWORD(dpi)));
  DWORD code = 99;
  found = 7;
  EXPECT_EQ(IPLPatchDetect(image, column, &found, &code, nullptr), 0);
  return code;
}

TEST(IplPatchDetect, AllSixCodesAt200And300Dpi) {
  for (int dpi : {200, 300}) {
    for (const PatchCode& c : kPatchCodes) {
      BOOL found = 0;
      EXPECT_EQ(detect(patch_sheet(c, dpi, dpi / 2, dpi, dpi / 3), dpi, DWORD(dpi), found), c.result) << dpi;
      EXPECT_EQ(found, 1);
      // Column 0: ten columns across the page are tried; the bars stand at 4/11.
      const Page off_centre = patch_sheet(c, dpi, dpi / 2, (dpi * 2 / 11) * 4, dpi / 3);
      EXPECT_EQ(detect(off_centre, dpi, 0, found), c.result) << dpi << " column 0";
    }
  }
}

TEST(IplPatchDetect, TheExampleOf200Dpi) {
  // Bars 40, 16, 40, 16 lines high with gaps of 16: code 1.
  Page p(400, 1000);
  const int bars[][2] = {{100, 40}, {156, 16}, {188, 40}, {244, 16}};
  for (auto [top, h] : bars) p.fill(150, top, 100, h);
  BOOL found = 0;
  EXPECT_EQ(detect(p, 200, 200, found), 1u);
}

TEST(IplPatchDetect, MissesAndRefusals) {
  BOOL found = 0;
  // Too low on the page: past the top four inches.
  EXPECT_EQ(detect(patch_sheet(kPatchCodes[0], 200, 700, 200, 60), 200, 200, found), 0u);
  EXPECT_EQ(found, 0);
  // Bars too short to be read as a code.
  Page thin(400, 1000);
  for (int k = 0; k < 4; ++k) thin.fill(150, 100 + k * 20, 100, 2);
  EXPECT_EQ(detect(thin, 200, 200, found), 0u);
  // A blank page, and a column beyond the width tries ten columns.
  EXPECT_EQ(detect(Page(400, 300), 200, 5000, found), 0u);

  ipltest::Image narrow(image_of(Page(6, 10)));
  DWORD code = 0;
  EXPECT_EQ(IPLPatchDetect(narrow, 0, &found, &code, nullptr), -95);
  EXPECT_EQ(IPLPatchDetect(narrow, 0, nullptr, &code, nullptr), -108);
  EXPECT_EQ(IPLPatchDetect(0, 0, &found, &code, nullptr), -16);
}

}  // namespace
