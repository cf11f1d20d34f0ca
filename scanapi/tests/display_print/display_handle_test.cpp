// Display handles: their settings, the table they share, and the display
// functions reaching the image library with the handle's settings object.

#include <gtest/gtest.h>

#include "display/display_handle.h"
#include "display_pages.h"
#include "test_files.h"
#include "win/path.h"
#include "ipl/settings.h"
#include "win/handles.h"
#include "zrq310.h"

namespace {

class DisplayHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int stock = WHITE_BRUSH; stock <= DC_PEN; ++stock) GetStockObject(stock);  // they live with the process
    baseline_ = zwin_handle_count();
    // The image library finds its memory filter through [Defaults] FilterPath.
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + zwin::module_directory_native() + "\r\n");
  }
  void TearDown() override {
    for (HANDLE h : handles_) EXPECT_EQ(ZVDisplayClose(h), ZERR_OK);
    EXPECT_EQ(zrq::display::shared_table(), 0u);
    // Drawing leaves the library's global palette, which lives with the process.
    if (!drew_) {
      EXPECT_EQ(zwin_handle_count(), baseline_) << "handles left behind";
    }
  }
  HANDLE open() {
    HANDLE h = 0;
    EXPECT_EQ(ZVDisplayOpen(&h), ZERR_OK);
    if (h != 0) handles_.push_back(h);
    return h;
  }
  void close(HANDLE h) {
    EXPECT_EQ(ZVDisplayClose(h), ZERR_OK);
    std::erase(handles_, h);
  }
  static LONG value(HANDLE h, DWORD id) {
    LONG v = -12345;
    EXPECT_EQ(ZVGetSetting(h, id, &v, sizeof v), ZERR_OK) << std::hex << id;
    return v;
  }

  DWORD baseline_ = 0;
  bool drew_ = false;
  std::vector<HANDLE> handles_;
};

TEST_F(DisplayHandle, NewHandleHasItsDefaultsAndTheSettingsObjectsDefaults) {
  HANDLE h = open();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ZVDisplayValidateHandle(h), ZERR_OK);
  for (DWORD id : {ZVD_bEnabled, ZVD_bFastScale, ZVD_bClearBackground}) EXPECT_EQ(value(h, id), 1) << std::hex << id;
  // The settings object's defaults, read by the handle's ids.
  HIPLSETTINGS fresh = 0;
  ASSERT_EQ(IPLSettingsOpen(&fresh), ZERR_OK);
  const std::pair<DWORD, DWORD> mapped[] = {
      {ZVD_bScaleToGray, IPLS_bScaleToGray},   {ZVD_uRotation, IPLS_uRotation},
      {ZVD_nHorzScaleN, IPLS_nHorzScaleN},     {ZVD_nScaleGrayBpp, IPLS_nScaleGrayBpp},
      {ZVD_dwCopyOptions, IPLS_dwCopyOptions}, {ZVD_bPalDevice, IPLS_bPalDevice},
  };
  for (auto [id, property] : mapped) {
    LONG expected = -1;
    ASSERT_EQ(IPLSettingsGet(fresh, property, 0, &expected, sizeof expected), ZERR_OK);
    EXPECT_EQ(value(h, id), expected) << std::hex << id;
  }
  EXPECT_EQ(value(h, ZVD_dwCopyOptions), 4);
  EXPECT_EQ(IPLSettingsClose(fresh), ZERR_OK);
}

TEST_F(DisplayHandle, SettingsReachTheirOwnerAndUnknownIdsFail) {
  HANDLE h = open();
  EXPECT_EQ(ZVSetSetting(h, ZVD_bFastScale, 0, 4), ZERR_OK);
  EXPECT_EQ(value(h, ZVD_bFastScale), 0);
  EXPECT_EQ(value(h, ZVD_bEnabled), 1);
  EXPECT_EQ(ZVSetSetting(h, ZVD_nHorzScaleM, 3, 4), ZERR_OK);
  EXPECT_EQ(value(h, ZVD_nHorzScaleM), 3);
  // The settings object keeps its range: 0 is outside 1 to 255.
  EXPECT_EQ(ZVSetSetting(h, ZVD_nHorzScaleM, 0, 4), -26);
  // The id after bVertEmphasis is in neither table.
  LONG v = 0;
  EXPECT_EQ(ZVGetSetting(h, 0x10020006, &v, sizeof v), ZERR_BAD_ID);
  EXPECT_EQ(ZVSetSetting(h, 0x10020006, 1, 4), ZERR_BAD_ID);
  // A second handle keeps its own values.
  HANDLE other = open();
  EXPECT_EQ(value(other, ZVD_bFastScale), 1);
  EXPECT_EQ(value(other, ZVD_nHorzScaleM), 1);
}

TEST_F(DisplayHandle, SharedTableLivesWhileAnyHandleIsOpen) {
  EXPECT_EQ(zrq::display::shared_table(), 0u);
  HANDLE a = open();
  const HANDLE table = zrq::display::shared_table();
  ASSERT_NE(table, 0u);
  HANDLE b = open();
  HANDLE c = open();
  EXPECT_EQ(zrq::display::shared_table(), table);
  close(a);
  close(c);
  EXPECT_EQ(zrq::display::shared_table(), table);
  EXPECT_EQ(value(b, ZVD_bClearBackground), 1);
  close(b);
  EXPECT_EQ(zrq::display::shared_table(), 0u);
  EXPECT_EQ(zwin_handle_kind(table), ZWIN_KIND_NONE);
  // Built again for the next handle.
  HANDLE d = open();
  EXPECT_NE(zrq::display::shared_table(), 0u);
  EXPECT_EQ(value(d, ZVD_bEnabled), 1);
}

TEST_F(DisplayHandle, BadHandlesAreRefused) {
  EXPECT_EQ(ZVDisplayOpen(nullptr), ZERR_BAD_HANDLE);
  HANDLE h = open();
  close(h);
  for (HANDLE bad : {HANDLE{0}, h, HANDLE{0x12345678}}) {
    EXPECT_EQ(ZVDisplayValidateHandle(bad), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZVDisplayClose(bad), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZVDisplay(0, bad, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZVDisplayCopy(0, 0, bad), ZERR_BAD_HANDLE);
    HPALETTE palette = 0;
    EXPECT_EQ(ZVDisplayGetPalette(0, bad, &palette), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZVDisplayRealizePalette(0, bad, 0, 0, FALSE, 0), ZERR_BAD_HANDLE);
  }
  // A session's token is no display handle, and a made-up one is nobody's.
  LONG v = 0;
  EXPECT_EQ(ZVGetSetting(HANDLE{0x12345678}, ZVD_bEnabled, &v, sizeof v), ZERR_BAD_SPEC);
}

// The handle's settings decide the drawing: a page half the window's width
// fitted to the window is drawn at twice its size.
TEST_F(DisplayHandle, DisplayDrawsWithTheHandlesSettings) {
  using namespace disptest;
  HANDLE h = open();
  drew_ = true;
  // Left half black, right half white.
  const Pixels pixels = Pixels::make(40, 20, 1, 1, [](DWORD x, DWORD, uint8_t* p) { *p = x < 20; });
  MemoryPage page(pixels);
  Device device(80, 40, 24);
  const RECT window{0, 0, 80, 40};
  ASSERT_EQ(ZVSetSetting(h, ZVD_bFitWindow, 1, 4), ZERR_OK);
  ASSERT_EQ(ZVDisplay(page.get(), h, nullptr, device.dc(), 0, &window, nullptr, 0, 0, 0), ZERR_OK);
  EXPECT_EQ(value(h, ZVD_nScaleWidth), 80);
  const zwin::ui::Picture picture = device.picture();
  EXPECT_EQ(picture.pixel(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(picture.pixel(39, 39), RGB(0, 0, 0));
  EXPECT_EQ(picture.pixel(40, 0), RGB(255, 255, 255));
  // A bitonal page shown black and white needs no palette.
  HPALETTE palette = HPALETTE(1);
  EXPECT_EQ(ZVDisplayGetPalette(page.get(), h, &palette), ZERR_OK);
  EXPECT_EQ(palette, 0u);
  EXPECT_EQ(ZVDisplayRealizePalette(page.get(), h, 0, device.dc(), FALSE, 0), ZERR_OK);
}

}  // namespace
