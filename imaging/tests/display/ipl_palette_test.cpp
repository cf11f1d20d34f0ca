// Palettes of the display: the cached gray palettes, the global palette,
// the palette a descriptor is shown with, and the printer tone curve.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "copy_files.h"
#include "display_pages.h"
#include "imglib.h"
#include "ipl_images.h"
#include "palette/global_palette.h"
#include "palette/gray_palettes.h"
#include "win/profile.h"

using namespace disptest;

namespace {

// Asks the library for display palettes under changing settings and judges the answers two ways:
// equal handles show that a palette was kept, and entries read back show what it holds. Each
// fixture test starts from a freshly opened library and drives the calls through one settings
// object, so a later step in a test depends on the settings left by the earlier ones. That object
// is constructed before SetUp and destroyed after TearDown, so its handle spans the library's open
// and close. The tests without the fixture check the global palette's tables and the setting that
// follows the screen depth.
class IplPalette : public ::testing::Test {
 protected:
  // The cached palettes go with the last close: the fixture's open is the
  // only one (ipltest::close_library).
  void SetUp() override {
    copytest::point_filter_path();
    ipltest::close_library();
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  void TearDown() override { IPLClose(nullptr, nullptr); }

  // EXPECT is used because an ASSERT cannot return from a function with a result. If the read
  // comes up short, the entries not filled stay zero and the later comparisons run on those.
  static std::array<PALETTEENTRY, 256> entries(HPALETTE palette) {
    std::array<PALETTEENTRY, 256> e{};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 256, e.data()), 256u);
    return e;
  }
  // The first ten and last ten entries belong to the static colours, so the grays start at entry
  // 10 and 245 is the last free one. Seventeen levels fill 10 to 26. The list must not be empty,
  // since its last gray is read for the filling.
  static void expect_grays(HPALETTE palette, const std::vector<int>& levels) {
    const auto e = entries(palette);
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(e[10 + i].peRed, levels[i]) << "level " << i;
      EXPECT_EQ(e[10 + i].peGreen, levels[i]);
      EXPECT_EQ(e[10 + i].peBlue, levels[i]);
    }
    // The free entries after the list repeat its last gray; the static
    // colours keep their places.
    EXPECT_EQ(e[245].peRed, levels.back());
    // Red at full strength with no green marks entry 249 as static red; a gray written past 245
    // would make the two values equal.
    EXPECT_EQ(e[249].peRed, 255);
    EXPECT_EQ(e[249].peGreen, 0);
    EXPECT_EQ(e[0].peRed, 0);
  }
  Settings settings_;
};

TEST_F(IplPalette, GrayPalettesOfSeventeenAndFiveLevels) {
  HPALETTE p17 = 0, p5 = 0, again = 0;
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &p17), 0);
  // From 238 down the levels fall by 17 to 0; 246 is the additional level between 255 and 238.
  expect_grays(p17, {255, 246, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0});
  settings_.set(IPLS_nScaleGrayBpp, 2);
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &p5), 0);
  // The first four levels are 63 apart, and the last is 30, so the filling up to entry 245 is dark
  // gray here and not black.
  expect_grays(p5, {255, 192, 129, 66, 30});
  settings_.set(IPLS_nScaleGrayBpp, 4);
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &again), 0);
  // The five-level palette was built in between, so this also shows that the two are kept side by
  // side and neither replaces the other.
  EXPECT_EQ(again, p17) << "built once and kept";
}

TEST_F(IplPalette, BrightnessAndContrastPaletteIsRebuiltOnlyWhenItsValuesChange) {
  settings_.set(IPLS_bScaleEnableBrtCon, 1);
  HPALETTE first = 0, same = 0, other = 0;
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &first), 0);
  // The levels fall by 15 from 255 to 30. The next step would give 15, but the last level is
  // forced to 0.
  expect_grays(first, {255, 240, 225, 210, 195, 180, 165, 150, 135, 120, 105, 90, 75, 60, 45, 30, 0});
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &same), 0);
  EXPECT_EQ(same, first);
  settings_.set(IPLS_nScaleGrayBpp, 2);
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &other), 0);
  // Here the step is 51: 255, 204, 153, 102, and then 0 in place of 51.
  expect_grays(other, {255, 204, 153, 102, 0});
  // GetObjectType gives 0 for a handle that is no longer an object. One adjusted palette is kept
  // at a time, so a handle from an earlier call dies once the values change.
  EXPECT_EQ(GetObjectType(first), 0u) << "the old one is deleted";
  // Brighter and harder: clamped at both ends, first and last forced.
  settings_.set(IPLS_nScaleBrightness, 20);
  settings_.set(IPLS_nScaleContrast, 100);
  uint8_t levels[5];
  // The helper supplies the expected levels, so this compares the palette with the library's own
  // rule; the check of levels[1] below pins the clamp itself, as the second level already reaches
  // 255.
  imglib::palette::brightness_contrast_levels(20, 100, 5, levels);
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &other), 0);
  expect_grays(other, {levels[0], levels[1], levels[2], levels[3], levels[4]});
  EXPECT_EQ(levels[1], 255);
}

TEST_F(IplPalette, LastCloseDeletesTheCachedPalettes) {
  HPALETTE p = 0;
  ASSERT_EQ(SelectGrayDisplayPalette(settings_, &p), 0);
  EXPECT_EQ(GetObjectType(p), static_cast<DWORD>(OBJ_PAL));
  IPLClose(nullptr, nullptr);
  EXPECT_EQ(GetObjectType(p), 0u);
  LONG count = 0;
  // TearDown closes the library once more, so the open that this test used up is made again.
  IPLOpen(&count, nullptr);
}

TEST_F(IplPalette, DisplayPaletteWithoutStaticColoursStartsAtEntryZero) {
  HDC screen = GetDC(0);
  // With SYSPAL_NOSTATIC the system keeps just black and white. The mode belongs to the screen and
  // not to this DC, so it is put back before the first ASSERT that could leave the test early.
  const UINT old = SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
  // RGBQUAD stores blue first, so the second colour has red 60 and blue 40. List positions are
  // palette positions: the first colour gives way to black at entry 0, and the second is found at
  // entry 1.
  const RGBQUAD list[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  RGBQUAD table[256];
  HPALETTE p = CreateDisplayPalette(list, 3, table);
  SetSystemPaletteUse(screen, old);
  ReleaseDC(0, screen);
  ASSERT_NE(p, 0u);
  const auto e = entries(p);
  EXPECT_EQ(e[0].peRed, 0) << "entry 0 black";
  EXPECT_EQ(e[0].peFlags, 0);
  EXPECT_EQ(e[1].peRed, 60);
  EXPECT_EQ(e[1].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(e[2].peBlue, 70);
  // Entry 100 lies far beyond the three listed colours and still carries the flag.
  EXPECT_EQ(e[100].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(e[255].peRed, 255);
  EXPECT_EQ(table[2].rgbRed, 90);
  EXPECT_EQ(table[2].rgbBlue, 70);
  DeleteObject(p);
}

TEST(IplGlobalPalette, FixedTableAndCubeEntries) {
  using namespace imglib::palette;
  std::array<PALETTEENTRY, 256> e{};
  global_entries(e);
  // These are entries 10 to 28. With the 204 entries of the cube table and the 13 of the tail they
  // fill the 236 places between the static colours.
  const std::array<std::array<int, 3>, 19> head = {{{4, 4, 4},       {8, 8, 8},     {12, 12, 12}, {17, 17, 17},
                                                    {22, 22, 22},    {28, 28, 28},  {34, 34, 34}, {41, 41, 41},
                                                    {85, 85, 85},    {77, 77, 77},  {66, 66, 66}, {57, 57, 57},
                                                    {129, 129, 129}, {129, 0, 0},   {0, 129, 0},  {129, 129, 0},
                                                    {0, 0, 129},     {129, 0, 129}, {0, 129, 129}}};
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ((std::array<int, 3>{e[10 + i].peRed, e[10 + i].peGreen, e[10 + i].peBlue}), head[i]) << 10 + i;
  }
  const int tail[13] = {193, 95, 119, 134, 150, 203, 178, 215, 221, 227, 234, 241, 248};
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(e[233 + i].peRed, tail[i]) << 233 + i;
  // Every cube colour has one entry that holds it; the table's 204 are
  // distinct entries between 29 and 232.
  std::set<int> table_entries;
  for (unsigned r = 0; r < 6; ++r)
    for (unsigned g = 0; g < 6; ++g)
      for (unsigned b = 0; b < 6; ++b) {
        const uint8_t i = cube_entry(r, g, b);
        // True for the six orderings of 0, 1 and 5, such as (1, 5, 0). They are left out of the
        // exact check because a static colour may stand in: (51, 255, 0) is given entry 250, which
        // is pure green in the standard layout.
        const bool near_primary = (r + g + b == 6 && (r == 1 || g == 1 || b == 1) && (r == 5 || g == 5 || b == 5) &&
                                   (r == 0 || g == 0 || b == 0));
        if (!near_primary) {
          // A cube step is 51, so (2, 0, 5) must be held as 102, 0, 255.
          EXPECT_EQ(e[i].peRed, r * 51) << r << g << b;
          EXPECT_EQ(e[i].peGreen, g * 51);
          EXPECT_EQ(e[i].peBlue, b * 51);
        }
        if (i >= 29 && i <= 232) table_entries.insert(i);
      }
  // The range 29 to 232 has exactly 204 places, so this size means that no place in it is left
  // unused.
  EXPECT_EQ(table_entries.size(), 204u);
  EXPECT_EQ(cube_entry(1, 5, 0), 250);
  EXPECT_EQ(cube_entry(0, 1, 5), 252);
}

TEST_F(IplPalette, PaletteOfADescriptorByFormat) {
  const Pixels bitonal = Pixels::make(16, 4, 1, 1, [](DWORD x, DWORD, uint8_t* p) { *p = x & 1; });
  const Pixels gray = Pixels::make(16, 4, 8, 1, [](DWORD x, DWORD, uint8_t* p) { *p = static_cast<uint8_t>(x * 16); });
  MemoryPage bitonal_page(bitonal), gray_page(gray);
  HPALETTE p = 0;
  // Bitonal pages need a palette only when shown as gray.
  ASSERT_EQ(IPLImageGetPalette(bitonal_page.get(), settings_, &p), 0);
  // Success with a null palette is a valid answer, so a caller has to test the handle as well as
  // the status.
  EXPECT_EQ(p, 0u);
  settings_.set(IPLS_bScaleToGray, 1);
  ASSERT_EQ(IPLImageGetPalette(bitonal_page.get(), settings_, &p), 0);
  HPALETTE gray17 = 0;
  SelectGrayDisplayPalette(settings_, &gray17);
  EXPECT_EQ(p, gray17);
  settings_.set(IPLS_bDisplayGlobalPal, 1);
  ASSERT_EQ(IPLImageGetPalette(bitonal_page.get(), settings_, &p), 0);
  // The global setting wins over the gray one, which is still on. This palette is a new object
  // that the caller must delete, unlike the cached gray one.
  EXPECT_NE(p, gray17) << "the global palette, the caller's own";
  EXPECT_EQ(entries(p)[13].peRed, 17);
  EXPECT_TRUE(DeleteObject(p));
  settings_.set(IPLS_bDisplayGlobalPal, 0);
  // A packed bitmap without a palette handle of its own has none to give.
  EXPECT_EQ(IPLImageGetPalette(gray_page.get(), settings_, &p), -146);
  ZERR s = 0;
  // Changing the format attribute alone steers the choice: the page refused as a packed bitmap is
  // given a palette once it is described as JPEG.
  SetImageAttr(gray_page.get(), IMGATTR_COMPFORMAT, ZGCOMPJPEG, &s);
  ASSERT_EQ(IPLImageGetPalette(gray_page.get(), settings_, &p), 0);
  EXPECT_EQ(entries(p)[200].peGreen, 200) << "the 256-level gray palette";
  SetImageAttr(gray_page.get(), IMGATTR_COMPFORMAT, ZGCOMPPACKBYTES, &s);
  EXPECT_EQ(IPLImageGetPalette(gray_page.get(), settings_, &p), -32395);
  // The format is still the refused one, so -108 shows that the null result pointer is found
  // before the format is looked at.
  EXPECT_EQ(IPLImageGetPalette(gray_page.get(), settings_, nullptr), -108);
}

TEST_F(IplPalette, DescriptorOfAnotherFilterIsRefused) {
  HIPLSTORAGE storage = 0;
  ASSERT_EQ(IPLStorageOpen(&storage), 0);
  const char* name = "ZTIFF32.FLT";
  // The filter count is set before the names, and the descriptor is then made from position 0 of
  // that list.
  ASSERT_EQ(IPLStorageSet(storage, IPLST_nNumFilters, 0, 1, sizeof(LONG)), 0);
  ASSERT_EQ(IPLStorageSet(storage, IPLST_szFltNames, 0, reinterpret_cast<DWORD_PTR>(name), 80), 0);
  ImageDesc tiff = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(storage, 0, &tiff, 0), 0);
  HPALETTE p = 0;
  EXPECT_EQ(IPLImageGetPalette(tiff, settings_, &p), -17);
  DeleteImageDesc(tiff);
  IPLStorageClose(storage);
}

TEST_F(IplPalette, RealizeIntoADeviceContext) {
  const Pixels colour = Pixels::make(8, 2, 8, 3, [](DWORD, DWORD, uint8_t* p) { p[0] = p[1] = p[2] = 7; });
  const Pixels bitonal = Pixels::make(8, 2, 1, 1, [](DWORD, DWORD, uint8_t* p) { *p = 0; });
  MemoryPage colour_page(colour), bitonal_page(bitonal);
  Device device(32, 32, 8);
  // The starting value 99 lets the zero below prove that the count was written.
  UINT count = 99;
  EXPECT_EQ(IPLImageRealizePalette(colour_page.get(), settings_, 0, device.dc(), FALSE, &count), 0);
  EXPECT_EQ(count, 0u) << "colour needs no palette";
  settings_.set(IPLS_bScaleToGray, 1);
  EXPECT_EQ(IPLImageRealizePalette(bitonal_page.get(), settings_, 0, 0, FALSE, &count), -45);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(IPLImageRealizePalette(bitonal_page.get(), settings_, 0, device.dc(), FALSE, &count), 0);
  HPALETTE gray17 = 0;
  SelectGrayDisplayPalette(settings_, &gray17);
  // The DC holds the cached handle itself and not a copy, so the caller has nothing to delete.
  EXPECT_EQ(GetCurrentObject(device.dc(), OBJ_PAL), gray17);
  // The DC is given the library's own global palette, the same every
  // time, which outlives the DC.
  settings_.set(IPLS_bDisplayGlobalPal, 1);
  ASSERT_EQ(IPLImageRealizePalette(bitonal_page.get(), settings_, 0, device.dc(), TRUE, &count), 0);
  HGDIOBJ held = GetCurrentObject(device.dc(), OBJ_PAL);
  EXPECT_EQ(held, imglib::palette::shared_global_palette());
  ASSERT_EQ(IPLImageRealizePalette(bitonal_page.get(), settings_, 0, device.dc(), TRUE, &count), 0);
  EXPECT_EQ(GetCurrentObject(device.dc(), OBJ_PAL), held);
  // The stock palette takes the shared one out of the DC, and the shared one must still be a live
  // object afterwards.
  SelectPalette(device.dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
  EXPECT_EQ(GetObjectType(held), static_cast<DWORD>(OBJ_PAL));
}

TEST_F(IplPalette, PalMapToRgbQuads) {
  HPALETTE p = imglib::palette::create_global_palette();
  RGBQUAD table[256];
  ASSERT_EQ(IPLPalMapToRGBQ(p, table), 0);
  // Entry 23 is dark red (129, 0, 0). PALETTEENTRY stores red first and RGBQUAD blue first, so a
  // plain copy of the bytes would put 129 into blue.
  EXPECT_EQ(table[23].rgbRed, 129);
  EXPECT_EQ(table[23].rgbGreen, 0);
  EXPECT_EQ(table[249].rgbRed, 255);
  EXPECT_EQ(table[249].rgbBlue, 0);
  EXPECT_EQ(table[249].rgbReserved, 0);
  DeleteObject(p);
  EXPECT_EQ(IPLPalMapToRGBQ(p, table), -146);
  // The palette is already deleted here, so -108 and not -146 shows that the null table is checked
  // first.
  EXPECT_EQ(IPLPalMapToRGBQ(p, nullptr), -108);
}

// The curve of one knot's segments, as the rule describes it.
std::array<int, 256> reference_curve(const double (&g)[3], const double (&m)[3]) {
  const double ends[3] = {0.25, 0.75, 1.0};
  std::array<int, 256> out{};
  size_t s = 0;
  double offset = 0;
  // Entry 0 is left at its initial zero, and the loop fills the rest.
  for (int i = 1; i < 256; ++i) {
    const double x = i / 255.0;
    while (s < 2 && x > ends[s]) {
      // The offset joins the segments without a jump. For the middle knot at x = 0.25 the first
      // gives about 0.54 and the second 0.45, so 0.09 is added from there on.
      offset += m[s] * std::pow(ends[s], 1 / g[s]) - m[s + 1] * std::pow(ends[s], 1 / g[s + 1]);
      ++s;
    }
    out[i] = std::min(255, static_cast<int>(std::floor((m[s] * std::pow(x, 1 / g[s]) + offset) * 255 + 0.5)));
  }
  return out;
}

TEST_F(IplPalette, PrinterToneCurve) {
  BYTE curve[256];
  // The default level 50 lies on the middle knot.
  ASSERT_EQ(BuildPrinterToneCurve(settings_, curve), 0);
  const auto middle = reference_curve({2.25, 2.0, 1.75}, {1.0, 0.9, 0.85});
  for (int i = 0; i < 256; ++i) EXPECT_EQ(curve[i], middle[i]) << i;
  EXPECT_GT(curve[128], 128) << "lightens the middle tones";
  struct Case {
    const char* level;
    ZERR status;
  };
  const Case cases[] = {{"0", 0}, {"100", 0}, {"101", -26}, {"-1", -26}};
  for (const Case& c : cases) {
    // The level is read from the profile at each call, so the same settings object meets a new
    // level every time. Both 0 and 100 are inside the range.
    ASSERT_TRUE(WritePrivateProfileStringA("Printer Settings", "GammaLevel", c.level, "Zivra200.ini"));
    EXPECT_EQ(BuildPrinterToneCurve(settings_, curve), c.status) << c.level;
  }
  WritePrivateProfileStringA("Printer Settings", "GammaLevel", "0", "Zivra200.ini");
  ASSERT_EQ(BuildPrinterToneCurve(settings_, curve), 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(curve[i], i) << "identity at 0";
  EXPECT_EQ(BuildPrinterToneCurve(settings_, nullptr), -108);
}

TEST(IplPalDevice, FollowsTheScreen) {
  // The setting is taken from the screen when the object is opened. A later change of depth
  // reaches an open object through IPLSettingsDefault, as the last step shows.
  Settings on_true_colour;
  EXPECT_EQ(on_true_colour.get(IPLS_bPalDevice), 0);
  zwin_test_screen_depth(8);
  Settings on_palette;
  EXPECT_EQ(on_palette.get(IPLS_bPalDevice), 1);
  zwin_test_screen_depth(24);
  EXPECT_EQ(IPLSettingsDefault(on_palette), 0);
  EXPECT_EQ(on_palette.get(IPLS_bPalDevice), 0);
}

}  // namespace
