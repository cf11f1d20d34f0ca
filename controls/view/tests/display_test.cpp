// Loading and showing pages: the display geometry, the window's picture
// against a reference drawn with the image library's display, the scroll
// bars, damaged pages and persisted pages.

#include "view_fixture.h"
#include "win/ui/picture.h"

namespace zviewtest {
namespace {

class Display : public ViewForm {
 protected:
  // A one-page file of the given page.
  std::string page_file(const Page& page, const std::string& name = "C:\\PAGES\\page.tif") {
    ztest::write_file("C:\\PAGES\\keep", "");
    write_tiff(name, {page});
    return name;
  }
  SIZE client() {
    RECT r{};
    GetClientRect(window(), &r);
    return SIZE{r.right, r.bottom};
  }
};

// --- Geometry ----------------------------------------------------------------------

struct GeometryCase {
  const char* what;
  Page page;
  SHORT scale_n, scale_m, rotation;
  bool fit_width, fit_height;
  LONG display_width, display_height;  // expected
  SHORT expect_n, expect_m;            // ScaleN and ScaleM after the display
};

TEST_F(Display, GeometryFollowsScaleFitRotationAndResolution) {
  create();
  const GeometryCase cases[] = {
      {"200x100 dpi shows twice as high", {100, 50, 200, 100}, 1, 1, 0, false, false, 100, 100, 1, 1},
      {"100x200 dpi shows twice as wide", {100, 50, 100, 200}, 1, 1, 0, false, false, 200, 50, 1, 1},
      {"0 dpi counts as 100x100", {120, 60, 0, 0}, 1, 1, 0, false, false, 120, 60, 1, 1},
      {"3:2 stays 2:3", {300, 150, 200, 200}, 3, 2, 0, false, false, 200, 100, 3, 2},
      {"fit width zooms below 1", {400, 100, 200, 200}, 1, 1, 0, true, false, 200, 50, 100, 50},
      {"both fit flags fit the page", {400, 600, 200, 200}, 1, 1, 0, true, true, 100, 150, 4, 1},
      {"rotation 1 swaps the sizes", {1000, 500, 200, 200}, 10, 1, 1, false, false, 50, 100, 10, 1},
  };
  for (const GeometryCase& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string file = page_file(k.page);
    put(u"FitWidth", bool_value(k.fit_width));
    put(u"FitHeight", bool_value(k.fit_height));
    put(u"ScaleN", short_value(k.scale_n));
    put(u"ScaleM", short_value(k.scale_m));
    put(u"Rotation", short_value(k.rotation));
    ASSERT_EQ(show(file), 0);
    EXPECT_EQ(get(u"ActualWidth"), k.page.width);
    EXPECT_EQ(get(u"DisplayWidth"), k.display_width);
    EXPECT_EQ(get(u"DisplayHeight"), k.display_height);
    EXPECT_EQ(get(u"ScaleN"), k.expect_n);
    EXPECT_EQ(get(u"ScaleM"), k.expect_m);
  }
}

// --- Pictures --------------------------------------------------------------------

struct PictureCase {
  const char* what;
  Page page;
  SHORT rotation;
  bool gray, fit;
  SHORT x_offset, y_offset;
  ZCLScaleFactors factors;  // as the geometry gives them
  bool pan = false;         // moved by Action 8 rather than shown again
};

// The page drawn the way the control must draw it: BackColor everywhere,
// then the page through a display handle of its own at the given factors.
zwin::ui::Picture reference(ImageDesc image, SIZE size, const PictureCase& k, COLORREF back) {
  return display_reference(image, size, DisplayView{k.gray, k.rotation, k.factors, k.x_offset, k.y_offset}, back);
}

size_t differing(const zwin::ui::Picture& a, const zwin::ui::Picture& b) {
  if (a.width != b.width || a.height != b.height) return SIZE_MAX;
  size_t n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return n;
}

TEST_F(Display, TheWindowShowsThePageAsTheDisplayDrawsItWithMargins) {
  create();
  const COLORREF back = RGB(0, 128, 255);
  put(u"BackColor", long_value(static_cast<LONG>(back)));
  const PictureCase cases[] = {
      {"one to one", {150, 100, 200, 200}, 0, false, false, 0, 0, {1, 1, 1, 1}},
      {"fitted gray", {400, 300, 200, 200}, 0, true, true, 0, 0, {1, 2, 1, 2}},
      {"rotated 90", {100, 140, 200, 200}, 1, false, false, 0, 0, {1, 1, 1, 1}},
      {"panned", {400, 300, 200, 200}, 0, false, false, 30, 20, {1, 1, 1, 1}, true},
      {"scrolled", {400, 300, 200, 200}, 0, false, false, 50, 40, {1, 1, 1, 1}},
  };
  for (const PictureCase& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string file = page_file(k.page);
    put(u"Gray", bool_value(k.gray));
    put(u"FitWidth", bool_value(k.fit));
    put(u"FitHeight", bool_value(k.fit));
    put(u"Rotation", short_value(k.rotation));
    put(u"ScaleN", short_value(1));
    put(u"ScaleM", short_value(1));
    ASSERT_EQ(show(file), 0);
    if (k.x_offset != 0 || k.y_offset != 0) {
      if (k.pan) {
        ASSERT_EQ(get(u"XOffset"), 0);
      }
      const zwin::ui::Picture before = picture();
      ASSERT_EQ(put(u"XOffset", short_value(k.x_offset)), 0);
      ASSERT_EQ(put(u"YOffset", short_value(k.y_offset)), 0);
      // A pan moves the pixels shown and paints only the strips it uncovers.
      ASSERT_EQ(k.pan ? action(8) : call(u"Refresh"), 0);
      // What the pan moved is the same pixels, from further right and down.
      if (k.pan) {
        EXPECT_EQ(picture().pixel(0, 0), before.pixel(k.x_offset, k.y_offset));
      }
    }
    const zwin::ui::Picture shown = picture();
    const zwin::ui::Picture expected = reference(object().image_, client(), k, back);
    EXPECT_EQ(differing(shown, expected), 0u);
    zwin::ui::save_png(shown, ztest::picture_dir() + "/display_" + std::string(k.what) + ".png");
    // The margin right of a narrow page is the background.
    if (std::string(k.what) == "one to one") {
      EXPECT_EQ(shown.pixel(client().cx - 1, 5), back);
    }
  }
}

// A uniform page of one gray level (1 sample) or one colour (3 samples).
void write_flat(const std::string& path, int samples, const uint8_t* value) {
  TIFF* t = TIFFOpen(ztest::native(path).c_str(), "w");
  ASSERT_NE(t, nullptr);
  const int w = 60, h = 40;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<uint8_t> rows(static_cast<size_t>(w * h * samples));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = value[i % static_cast<size_t>(samples)];
  TIFFWriteEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
  TIFFClose(t);
}

TEST_F(Display, GrayAndColourPagesShowTheirLevels) {
  create();
  ztest::write_file("C:\\PAGES\\keep", "");
  const uint8_t gray[] = {100};
  const uint8_t colour[] = {200, 60, 20};
  write_flat("C:\\PAGES\\gray.tif", 1, gray);
  write_flat("C:\\PAGES\\colour.tif", 3, colour);
  for (bool scaled_gray : {false, true}) {
    put(u"Gray", bool_value(scaled_gray));
    ASSERT_EQ(show("C:\\PAGES\\gray.tif"), 0);
    EXPECT_EQ(picture().pixel(10, 10), RGB(100, 100, 100));
    ASSERT_EQ(show("C:\\PAGES\\colour.tif"), 0);
    EXPECT_EQ(picture().pixel(10, 10), RGB(200, 60, 20));
  }
}

// --- Scroll bars --------------------------------------------------------------------

TEST_F(Display, ScrollRangesAndSteps) {
  create();
  put(u"Gray", bool_value(false));
  const SIZE c = client();
  // Width past the window: 0 and 1 pixel show no bar, 2 give a range of 3.
  const std::pair<int, LONG> widths[] = {{0, 0}, {1, 0}, {2, 3}};
  for (auto [extra, range] : widths) {
    SCOPED_TRACE(extra);
    ASSERT_EQ(show(page_file({static_cast<int>(c.cx) + extra, 40, 200, 200})), 0);
    EXPECT_EQ(get(u"ScrollWidth"), range);
    EXPECT_EQ((GetWindowLongA(window(), GWL_STYLE) & WS_HSCROLL) != 0, range != 0);
  }
  // A range of 40: a line is 2 pixels, a page 10; the vertical bar honours
  // top and bottom.
  ASSERT_EQ(show(page_file({60, static_cast<int>(c.cy) + 39, 200, 200})), 0);
  ASSERT_EQ(get(u"ScrollLength"), 40);
  struct Step {
    UINT message, code;
    LONG offset;
  };
  const Step steps[] = {{WM_VSCROLL, SB_LINEDOWN, 2}, {WM_VSCROLL, SB_PAGEDOWN, 12}, {WM_VSCROLL, SB_BOTTOM, 40},
                        {WM_VSCROLL, SB_LINEDOWN, 40}, {WM_VSCROLL, SB_TOP, 0},       {WM_VSCROLL, SB_LINEUP, 0}};
  for (const Step& s : steps) {
    SendMessageA(window(), s.message, MAKEWPARAM(s.code, 0), 0);
    EXPECT_EQ(get(u"YOffset"), s.offset) << s.code;
  }
  // The horizontal bar ignores its edge codes.
  ASSERT_EQ(show(page_file({static_cast<int>(c.cx) + 100, 40, 200, 200})), 0);
  ASSERT_GT(get(u"ScrollWidth"), 0);
  SendMessageA(window(), WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  EXPECT_EQ(get(u"XOffset"), 0);
  SendMessageA(window(), WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
  const LONG moved = get(u"XOffset");
  EXPECT_GT(moved, 0);
  SendMessageA(window(), WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(get(u"XOffset"), moved);
}

// The ranges of a first display count the bars it brings: a vertical bar
// that came after the horizontal range was taken (or came because of the
// horizontal bar) narrows the client, and the page's right edge must still
// be in reach; a second display changes nothing.
TEST_F(Display, TheFirstRangesCountTheBarsTheyBring) {
  create();
  put(u"Gray", bool_value(false));
  const SIZE bare = client();
  struct Case {
    const char* what;
    int extra_width, extra_height;
  };
  const Case cases[] = {{"wider and taller", 100, 100}, {"taller only once the horizontal bar shows", 100, -5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(show(page_file({static_cast<int>(bare.cx) + k.extra_width, static_cast<int>(bare.cy) + k.extra_height,
                              200, 200})),
              0);
    const SIZE inside = client();
    ASSERT_LT(inside.cx, bare.cx) << "the vertical bar shows";
    ASSERT_LT(inside.cy, bare.cy) << "the horizontal bar shows";
    const LONG width = get(u"ScrollWidth"), length = get(u"ScrollLength");
    EXPECT_EQ(width, get(u"DisplayWidth") - inside.cx + 1);
    EXPECT_EQ(length, get(u"DisplayHeight") - inside.cy + 1);
    ASSERT_EQ(call(u"Refresh"), 0);
    EXPECT_EQ(get(u"ScrollWidth"), width);
    EXPECT_EQ(get(u"ScrollLength"), length);
  }
}

TEST_F(Display, FitWidthRefitsOnEverySizeChange) {
  create();
  put(u"FitWidth", bool_value(true));
  ASSERT_EQ(show(page_file({400, 100, 200, 200})), 0);
  const LONG before = get(u"DisplayWidth");
  const size_t resizes = count("Resize");
  SetWindowPos(window(), 0, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_LT(get(u"DisplayWidth"), before);
  EXPECT_LE(get(u"DisplayWidth"), 100);
  EXPECT_EQ(count("Resize"), resizes + 1);
}

// --- Damaged and missing pages -----------------------------------------------------

TEST_F(Display, ACutG4PageShowsWhatDecodesAndRefreshRaises20010) {
  create();
  Page page{300, 200, 200, 200, true};
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\cut.tif", {page}, 400);
  EXPECT_EQ(put(u"FileName", text_value("C:\\PAGES\\cut.tif")), 0);
  EXPECT_EQ(call(u"Refresh"), 20010);
  EXPECT_EQ(get(u"Displayed"), -1);
  EXPECT_EQ(get(u"ActualHeight"), 200);
  EXPECT_EQ(count("DisplayChange"), 1u);
}

TEST_F(Display, MissingFilesAndEmptyNames) {
  create();
  ASSERT_EQ(show(page_file({100, 80, 200, 200})), 0);
  const size_t changes = count("DisplayChange");
  // A file that is not there: the page is gone and the view says so.
  EXPECT_NE(show("C:\\PAGES\\none.tif"), 0);
  EXPECT_EQ(get(u"Displayed"), 0);
  EXPECT_EQ(count("DisplayChange"), changes + 1);
  // An empty name clears the view.
  EXPECT_EQ(show(""), 0);
  EXPECT_EQ(count("DisplayChange"), changes + 2);
  EXPECT_EQ(action(9), 0);  // nothing to open
}

TEST_F(Display, OpenImageLoadsWithoutPaintingUntilRefresh) {
  create();
  const COLORREF back = RGB(200, 10, 10);
  put(u"BackColor", long_value(static_cast<LONG>(back)));
  put(u"FileName", text_value(page_file({150, 100, 200, 200}).c_str()));
  const size_t paints = count("Paint");
  EXPECT_EQ(action(9), 0);
  EXPECT_EQ(get(u"Displayed"), -1);
  zwin::ui::Picture blank = picture();
  EXPECT_EQ(blank.pixel(5, 5), back);
  EXPECT_EQ(count("Paint"), paints);
  EXPECT_EQ(call(u"Refresh"), 0);
  EXPECT_NE(picture().pixel(5, 5), back);
  EXPECT_GT(count("Paint"), paints);
}

TEST_F(Display, PersistedPageTwoLoadsPageOneAndRecords20107) {
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\two.tif", {{100, 80, 200, 200}, {90, 70, 200, 200}});
  const std::vector<zv::container::Property> bag = {{"FileName", std::string("C:\\PAGES\\two.tif")},
                                                    {"Page", int32_t{2}}};
  create(&bag);
  EXPECT_EQ(get(u"Page"), 1);
  EXPECT_EQ(object().exchange_error_, 20107);
  // Once loaded, page 2 is there to choose.
  EXPECT_EQ(call(u"Refresh"), 0);
  EXPECT_EQ(get(u"MultiPageCount"), 2);
  EXPECT_EQ(put(u"Page", short_value(2)), 0);
  EXPECT_EQ(call(u"Refresh"), 0);
  EXPECT_EQ(get(u"ActualWidth"), 90);
}

// --- Dropped files -------------------------------------------------------------------

TEST_F(Display, TwoDroppedFilesTheSecondBadKeepTheFirstWithOneBeep) {
  create();
  const std::string good = page_file({100, 80, 200, 200}, "C:\\PAGES\\good.tif");
  ztest::write_file("C:\\PAGES\\bad.tif", "not an image");
  const std::vector<std::string> files = {ztest::native(good), ztest::native("C:\\PAGES\\bad.tif")};
  // Without DropEnabled a drop does nothing.
  const DWORD beeps = zwin_test_message_beeps(nullptr);
  ASSERT_TRUE(zwin::automation::drop_files(window(), files, POINT{5, 5}));
  EXPECT_EQ(get(u"Displayed"), 0);
  put(u"DropEnabled", bool_value(true));
  ASSERT_TRUE(zwin::automation::drop_files(window(), files, POINT{5, 5}));
  EXPECT_EQ(text(u"FileName"), files[0]);
  EXPECT_EQ(get(u"Displayed"), -1);
  EXPECT_EQ(zwin_test_message_beeps(nullptr), beeps + 1);
}

}  // namespace
}  // namespace zviewtest
