// Zones: the list and its numbers, the Zone properties with their checks
// and units, deletion with its events, and the zone INI files.

#include "view_fixture.h"
#include "win/profile.h"
#include "win/ui/clipboard.h"

namespace zviewtest {
namespace {

class Zones : public ViewForm {
 protected:
  LONG zone_action(SHORT value) { return put(u"ZoneAction", short_value(value)); }
  float number(const char16_t* name) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET);
    return a.result.vt == VT_R4 ? a.result.fltVal : -1.0f;
  }
  VARIANT real(float v) {
    VARIANT a{};
    a.vt = VT_R4;
    a.fltVal = v;
    return a;
  }
};

TEST_F(Zones, ANewZoneHasTheDefaultsAndTheListKeepsItsNumbers) {
  create();
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(zone_action(3), 0);
    EXPECT_EQ(get(u"ZoneCount"), n);
    EXPECT_EQ(get(u"ZoneActive"), n);
    put(u"ZoneTag", text_value(("zone " + std::to_string(n)).c_str()));
  }
  struct Default {
    const char16_t* name;
    LONG value;
  };
  const Default defaults[] = {{u"ZoneBorderStyle", 1}, {u"ZoneBorderWidth", 1}, {u"ZoneBorderColor", 0},
                              {u"ZoneFillStyle", 1},   {u"ZoneFillColor", 0},   {u"ZoneFontColor", 0},
                              {u"ZoneUnits", 0},       {u"ZoneVisible", -1}};
  for (const Default& d : defaults) EXPECT_EQ(get(d.name), d.value) << zwin::wide_to_ansi(d.name);
  // Deleting zone 2 of 3: the third becomes number 2, none is active.
  ASSERT_EQ(put(u"ZoneActive", short_value(2)), 0);
  ASSERT_EQ(zone_action(1), 0);
  EXPECT_EQ(get(u"ZoneCount"), 2);
  EXPECT_EQ(get(u"ZoneActive"), 0);
  EXPECT_EQ(get(u"ZoneTag"), -20104);
  ASSERT_EQ(put(u"ZoneActive", short_value(2)), 0);
  EXPECT_EQ(text(u"ZoneTag"), "zone 3");
  EXPECT_EQ(count("ZonePreDelete"), 1u);
  EXPECT_EQ(count("ZoneDelete"), 1u);
  // At most 255 zones.
  for (int n = 3; n <= 255; ++n) ASSERT_EQ(zone_action(3), 0);
  EXPECT_EQ(zone_action(3), 20104);
  EXPECT_EQ(get(u"ZoneCount"), 255);
}

TEST_F(Zones, PropertyChecksAndTheStorageRule) {
  create();
  EXPECT_EQ(put(u"ZoneLeft", real(1.0f)), 20104) << "no active zone";
  ASSERT_EQ(zone_action(3), 0);
  struct Put {
    const char16_t* name;
    VARIANT value;
    LONG error;
  };
  const Put puts[] = {{u"ZoneBorderStyle", short_value(7), 380}, {u"ZoneBorderStyle", short_value(6), 0},
                      {u"ZoneBorderWidth", short_value(8193), 20106}, {u"ZoneBorderWidth", short_value(-1), 20106},
                      {u"ZoneFillStyle", short_value(8), 380},   {u"ZoneUnits", short_value(3), 380},
                      {u"ZoneLeft", real(-0.5f), 20105},          {u"ZoneInWindow", bool_value(true), 383}};
  for (const Put& p : puts) EXPECT_EQ(put(p.name, p.value), p.error) << zwin::wide_to_ansi(p.name);
  // 1.005 inches is stored as 100 hundredths and reads 1.0.
  ASSERT_EQ(put(u"ZoneLeft", real(1.005f)), 0);
  EXPECT_FLOAT_EQ(number(u"ZoneLeft"), 1.0f);
  // Pixels store whole pixels.
  ASSERT_EQ(put(u"ZoneUnits", short_value(2)), 0);
  ASSERT_EQ(put(u"ZoneTop", real(7.6f)), 0);
  EXPECT_FLOAT_EQ(number(u"ZoneTop"), 7.0f);
}

TEST_F(Zones, UnitsConvertAtThePagesResolution) {
  create();
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\p.tif", {{400, 300, 200, 200}});
  ASSERT_EQ(show("C:\\PAGES\\p.tif"), 0);
  ASSERT_EQ(zone_action(3), 0);
  ASSERT_EQ(put(u"ZoneLeft", real(1.5f)), 0);
  ASSERT_EQ(put(u"ZoneUnits", short_value(2)), 0);
  EXPECT_FLOAT_EQ(number(u"ZoneLeft"), 300.0f);
  ASSERT_EQ(put(u"ZoneUnits", short_value(0)), 0);
  EXPECT_FLOAT_EQ(number(u"ZoneLeft"), 1.5f);
  // The zone shows where its clip says: 1:1, 200 dpi, left 300 - XOffset.
  ASSERT_EQ(put(u"ZoneWidth", real(0.5f)), 0);
  ASSERT_EQ(put(u"ZoneHeight", real(0.25f)), 0);
  ASSERT_EQ(call(u"Refresh"), 0);
  const RECT w = object().zones_[0]->window;
  EXPECT_EQ(w.left, 300 - get(u"XOffset"));
  EXPECT_EQ(w.right - w.left, 100);
  EXPECT_EQ(w.bottom - w.top, 50);
}

TEST_F(Zones, DeleteAllPassesOverAZoneItsHandlerKeeps) {
  create();
  for (int n = 0; n < 3; ++n) zone_action(3);
  put(u"ZoneActive", short_value(1));
  put(u"ZoneTag", text_value("keep"));
  size_t asked = 0;
  form_->on_event([&](const zv::container::Event& e) {
    if (e.name != "ZonePreDelete") return;
    ++asked;
    // The first zone asked about is kept.
    if (asked == 1) *e.args[0].piVal = 1;
  });
  EXPECT_EQ(zone_action(2), 0);
  EXPECT_EQ(get(u"ZoneCount"), 1);
  put(u"ZoneActive", short_value(1));
  EXPECT_EQ(text(u"ZoneTag"), "keep");
  EXPECT_EQ(asked, 3u);
}

// --- INI files -------------------------------------------------------------------------

TEST_F(Zones, TheWrittenSectionIsTheExampleByteForByte) {
  create();
  ASSERT_EQ(put(u"ZoneIniFileName", text_value("zones.ini")), 0);
  ASSERT_EQ(zone_action(3), 0);
  put(u"ZoneIniSectionName", text_value("Amount"));
  put(u"ZoneLeft", real(1.5f));
  put(u"ZoneTop", real(2.0f));
  ASSERT_EQ(zone_action(8), 0);
  EXPECT_EQ(ztest::read_file("C:\\WINDOWS\\zones.ini"),
            "[Amount]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneBorderStyle=1\r\nZoneBorderWidth=1\r\nZoneBorderColor=0\r\n"
            "ZoneFillStyle=1\r\nZoneFillColor=0\r\nZoneFontColor=0\r\nZoneHeight=0\r\nZoneWidth=0\r\nZoneTop=200\r\n"
            "ZoneLeft=150\r\nZoneUnits=1\r\nZoneVisible=1\r\nZoneTag=\r\nZoneCaptionLeft=\r\nZoneCaptionRight=\r\n");
}

TEST_F(Zones, ReadingAppendsTheMarkedSectionsAndRefusesAnUnmarkedOne) {
  create();
  ztest::write_file("C:\\WINDOWS\\form.ini",
                    "[One]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneLeft=10\r\nZoneUnits=4\r\n"
                    "[Other]\r\nKey=1\r\n"
                    "[Two]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneTag=second\r\nZoneUnits=1\r\n"
                    "[Three]\r\nZViewZoneInfo=ZViewZoneInfo\r\nZoneBorderStyle=9\r\nZoneFillStyle=12\r\nZoneUnits=4\r\n"
                    "ZoneVisible=1\r\nZoneWidth=40\r\nZoneHeight=30\r\n");
  ASSERT_EQ(zone_action(3), 0);  // an existing zone stays
  ASSERT_EQ(put(u"ZoneIniFileName", text_value("form.ini")), 0);
  ASSERT_EQ(zone_action(4), 0);
  EXPECT_EQ(get(u"ZoneCount"), 4);
  EXPECT_EQ(get(u"ZoneActive"), 4);
  EXPECT_EQ(text(u"ZoneIniSectionName"), "Three");
  // Missing keys read as 0 or "", not as a new zone's defaults.
  put(u"ZoneActive", short_value(3));
  EXPECT_EQ(text(u"ZoneTag"), "second");
  EXPECT_EQ(get(u"ZoneBorderWidth"), 0);
  EXPECT_EQ(get(u"ZoneVisible"), 0);
  put(u"ZoneActive", short_value(2));
  EXPECT_FLOAT_EQ(number(u"ZoneLeft"), 10.0f);
  // A section without the marker.
  put(u"ZoneIniSectionName", text_value("Other"));
  EXPECT_EQ(zone_action(7), 20108);
  put(u"ZoneIniFileName", text_value("none.ini"));
  EXPECT_EQ(zone_action(4), 53);
  // A style outside its table draws as solid and transparent, with one log
  // line, and the paint raises nothing.
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\p.tif", {{150, 100, 200, 200}});
  ASSERT_EQ(show("C:\\PAGES\\p.tif"), 0);
  UpdateWindow(window());
  EXPECT_NE(error_log().find("Zone style outside its table"), std::string::npos);
}

}  // namespace
}  // namespace zviewtest

namespace zviewtest {
namespace {

// Action 4 with the dialog library's Display Properties, answered by a
// script as a user would.
class DisplayDialogAction : public ViewForm {};

TEST_F(DisplayDialogAction, SettingsGoToTheDialogAndComeBackOnOkAndOnCancel) {
  create();
  put(u"ActiveDialog", short_value(1));
  put(u"ScaleN", short_value(3));
  put(u"ScaleM", short_value(2));
  put(u"Rotation", short_value(1));
  put(u"Gray", bool_value(false));
  put(u"XSaturate", bool_value(true));
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    events_.clear();
    std::string caption;
    zwin::automation::on_dialog([&](HWND dialog) {
      char text[64] = {};
      GetWindowTextA(dialog, text, sizeof text);
      caption = text;
      zwin::automation::click(GetDlgItem(dialog, button));
    });
    ASSERT_EQ(action(4), 0);
    EXPECT_EQ(caption, "Display Properties");
    EXPECT_EQ(get(u"DialogResponse"), button == IDOK ? 0 : 1);
    EXPECT_EQ(get(u"ScaleN"), 3);
    EXPECT_EQ(get(u"ScaleM"), 2);
    EXPECT_EQ(get(u"Rotation"), 1);
    EXPECT_EQ(get(u"Gray"), 0);
    EXPECT_EQ(get(u"XSaturate"), -1);
    EXPECT_EQ(count("DisplayChange"), 1u);
  }
  EXPECT_EQ(put(u"ActiveDialog", short_value(2)), 380);
}

}  // namespace
}  // namespace zviewtest

namespace zviewtest {
namespace {

class Clipboard : public ViewForm {
 protected:
  void TearDown() override {
    for (auto step : {zwin::ui::ClipboardStep::kOpen, zwin::ui::ClipboardStep::kEmpty, zwin::ui::ClipboardStep::kSet}) {
      zwin::ui::clipboard_fail(step, false);
    }
    ViewForm::TearDown();
  }
  // A page of 120 x 90 pixels shown at 1:3 and turned, then copied by
  // Action 10: the clipboard's bitmap (0 when a step failed) and the
  // window's picture before the copy.
  HBITMAP copy_turned_page(bool gray, zwin::ui::Picture* before) {
    ztest::write_file("C:\\PAGES\\keep", "");
    write_tiff("C:\\PAGES\\p.tif", {{120, 90, 200, 200}});
    put(u"Gray", bool_value(gray));
    put(u"ScaleN", short_value(1));
    put(u"ScaleM", short_value(3));
    put(u"Rotation", short_value(1));
    if (show("C:\\PAGES\\p.tif") != 0) return 0;
    *before = picture();
    if (action(10) != 0) return 0;
    return zwin::ui::clipboard_bitmap();
  }
};

TEST_F(Clipboard, TheWholePageOneToOneWhateverTheView) {
  create();
  EXPECT_EQ(action(10), 20004);
  zwin::ui::Picture before;
  HBITMAP held = copy_turned_page(false, &before);
  ASSERT_NE(held, 0u);
  BITMAP info{};
  GetObjectA(held, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 120);
  EXPECT_EQ(info.bmHeight, 90);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Pixel for pixel the page: its frame is black, inside it is white.
  zwin::ui::Picture copied;
  ASSERT_TRUE(zwin::ui::render_bitmap(held, &copied));
  EXPECT_EQ(copied.pixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(copied.pixel(119, 89), RGB(0, 0, 0));
  EXPECT_EQ(copied.pixel(60, 5), default_ink(60, 5, 120, 90) ? RGB(0, 0, 0) : RGB(255, 255, 255));
  // The view is as it was.
  call(u"Refresh");
  EXPECT_EQ(picture().bgr, before.bgr);
}

// With Gray the copy has the screen's depth and is the page as the image
// library's gray display draws it one to one, whatever the view.
TEST_F(Clipboard, WithGrayTheCopyIsTheGrayDisplayOneToOne) {
  create();
  zwin::ui::Picture before;
  HBITMAP held = copy_turned_page(true, &before);
  ASSERT_NE(held, 0u);
  BITMAP info{};
  GetObjectA(held, sizeof info, &info);
  HDC screen = GetDC(0);
  EXPECT_EQ(info.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
  ReleaseDC(0, screen);
  zwin::ui::Picture copied;
  ASSERT_TRUE(zwin::ui::render_bitmap(held, &copied));
  DisplayView one_to_one;
  one_to_one.gray = true;
  const zwin::ui::Picture expected = display_reference(object().image_, SIZE{120, 90}, one_to_one, RGB(0, 128, 255));
  ASSERT_EQ(copied.width, 120);
  ASSERT_EQ(copied.height, 90);
  EXPECT_EQ(copied.bgr, expected.bgr);
  // The view is as it was.
  call(u"Refresh");
  EXPECT_EQ(picture().bgr, before.bgr);
}

// A zone's copy is the window's pixels of the zone as displayed, here at
// 2:1 so that it differs from the page's own pixels.
TEST_F(Clipboard, AZoneCopyIsTheWindowsPixelsOfTheZone) {
  create();
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\p.tif", {{120, 90, 100, 100}});
  put(u"Gray", bool_value(false));
  put(u"ScaleN", short_value(1));
  put(u"ScaleM", short_value(2));
  ASSERT_EQ(show("C:\\PAGES\\p.tif"), 0);
  ASSERT_EQ(put(u"ZoneAction", short_value(3)), 0);
  put(u"ZoneUnits", short_value(2));
  put(u"ZoneLeft", long_value(10));
  put(u"ZoneTop", long_value(5));
  put(u"ZoneWidth", long_value(40));
  put(u"ZoneHeight", long_value(30));
  put(u"ZoneVisible", bool_value(false));  // the copy shows the page, not the zone's frame
  ASSERT_EQ(call(u"Refresh"), 0);
  const zwin::ui::Picture window = picture();
  ASSERT_EQ(put(u"ZoneAction", short_value(9)), 0);
  HBITMAP held = zwin::ui::clipboard_bitmap();
  ASSERT_NE(held, 0u);
  zwin::ui::Picture copied;
  ASSERT_TRUE(zwin::ui::render_bitmap(held, &copied));
  ASSERT_EQ(copied.width, 80);
  ASSERT_EQ(copied.height, 60);
  for (int y = 0; y < copied.height; ++y) {
    for (int x = 0; x < copied.width; ++x) ASSERT_EQ(copied.pixel(x, y), window.pixel(20 + x, 10 + y)) << x << "," << y;
  }
}

TEST_F(Clipboard, FailingStepsRaiseAndLeaveNothingBehind) {
  create();
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\p.tif", {{120, 90, 200, 200}});
  put(u"Gray", bool_value(false));
  ASSERT_EQ(show("C:\\PAGES\\p.tif"), 0);
  ASSERT_EQ(action(10), 0);  // what a first copy makes for good is made
  const DWORD handles = zwin_handle_count();
  const std::pair<zwin::ui::ClipboardStep, LONG> steps[] = {{zwin::ui::ClipboardStep::kOpen, 521},
                                                            {zwin::ui::ClipboardStep::kEmpty, 520},
                                                            {zwin::ui::ClipboardStep::kSet, 460}};
  for (auto [step, error] : steps) {
    zwin::ui::clipboard_fail(step, true);
    EXPECT_EQ(action(10), error);
    zwin::ui::clipboard_fail(step, false);
    // Nothing is left behind; once the clipboard was emptied its old bitmap
    // is gone.
    EXPECT_EQ(zwin_handle_count(), handles - (step == zwin::ui::ClipboardStep::kSet ? 1 : 0));
  }
  // A zone copy needs an active zone.
  EXPECT_EQ(put(u"ZoneAction", short_value(9)), 20104);
}

}  // namespace
}  // namespace zviewtest
