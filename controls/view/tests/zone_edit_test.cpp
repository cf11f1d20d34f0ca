// Zones and the mouse: the event orders of the editing modes, a drag with
// a zone offset, and how zones and outlines are drawn.

#include "png_pages.h"
#include "view_fixture.h"

namespace zviewtest {
namespace {

using zwin::automation::MouseButton;
namespace automation = zwin::automation;

class ZoneEditing : public ViewForm {
 protected:
  void TearDown() override {
    ClipCursor(nullptr);
    ViewForm::TearDown();
  }
  // A page at 1:1 (100 dpi) and one zone in pixels at (40, 30), 60 by 50.
  void open_with_zone() {
    create();
    ztest::write_file("C:\\PAGES\\keep", "");
    // The whole page fits in the 200 by 150 window and is blank, so nothing scrolls, zone
    // coordinates are window coordinates, and pixels that change come from zones or outlines.
    write_tiff("C:\\PAGES\\z.tif", {{180, 130, 100, 100, false, [](int, int, int, int) { return false; }}});
    put(u"Gray", bool_value(false));
    ASSERT_EQ(show("C:\\PAGES\\z.tif"), 0);
    add_zone(40, 30, 60, 50);
    events_.clear();
    // The pointer a form shows before the gesture, whichever test ran first.
    SetCursor(LoadCursorA(0, IDC_ARROW));
  }
  void add_zone(int left, int top, int width, int height) {
    // Action 3 adds a zone and makes it the active one, which the Zone puts after it then reach.
    // Units go in first because a new zone is in inches; otherwise 40 would be taken as inches.
    ASSERT_EQ(put(u"ZoneAction", short_value(3)), 0);
    put(u"ZoneUnits", short_value(2));
    put(u"ZoneLeft", real(static_cast<float>(left)));
    put(u"ZoneTop", real(static_cast<float>(top)));
    put(u"ZoneWidth", real(static_cast<float>(width)));
    put(u"ZoneHeight", real(static_cast<float>(height)));
    ASSERT_EQ(call(u"Refresh"), 0);
  }
  static VARIANT real(float v) {
    VARIANT a{};
    a.vt = VT_R4;
    a.fltVal = v;
    return a;
  }
  // Gives -1 for a value that is not VT_R4, without failing, so the caller can use it to check the
  // type. get() would convert to a whole number and lose 1.5 or 0.02.
  float number(const char16_t* name) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET);
    return a.result.vt == VT_R4 ? a.result.fltVal : -1.0f;
  }
  // The zone's rectangle in window pixels. ZoneActive counts from 1 with 0 for none; with none
  // active the index wraps round and at() throws.
  RECT active_window() {
    CZViewCtrl& v = object();
    return v.zones_.at(static_cast<size_t>(v.ZoneActive - 1))->window;
  }
  std::vector<std::string> zone_events() const {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
      if (e.rfind("View1.Zone", 0) == 0) out.push_back(e.substr(6));
    }
    return out;
  }
};

enum class Gesture { kDrag, kClick, kDoubleClick };

TEST_F(ZoneEditing, EventOrdersOfTheEditingModes) {
  struct Case {
    const char* what;
    SHORT mode;
    Gesture gesture;
    POINT from, to;
    std::vector<std::string> events;
    LONG zones;
  };
  // The zone covers x 40 to 99 and y 30 to 79, so (70, 50) is inside, (99, 79) is its last pixel
  // at the bottom-right handle, and (150, 110) is beside it. A move fires ZoneMove before
  // ZoneClick, while a resize fires ZoneClick before ZoneResize. The order is compared too.
  const Case cases[] = {
      {"move", 4, Gesture::kDrag, {70, 50}, {90, 60}, {"ZoneMove", "ZoneClick"}, 1},
      {"resize by the bottom-right handle", 4, Gesture::kDrag, {99, 79}, {130, 100}, {"ZoneClick", "ZoneResize"}, 1},
      {"a 2 by 2 drag beside the zones in mode 5", 5, Gesture::kDrag, {150, 110}, {152, 112}, {"ZoneCreate"}, 2},
      {"a click beside the zones in mode 5", 5, Gesture::kClick, {150, 110}, {150, 110}, {}, 1},
      {"a click in mode 6", 6, Gesture::kClick, {70, 50}, {70, 50}, {"ZoneClick"}, 1},
      {"a drag in mode 6 moves nothing", 6, Gesture::kDrag, {70, 50}, {90, 60}, {"ZoneClick"}, 1},
      {"a double click", 4, Gesture::kDoubleClick, {70, 50}, {70, 50}, {"ZoneClick", "ZoneDblClick"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_with_zone();
    ASSERT_EQ(put(u"BandingMode", short_value(c.mode)), 0);
    const HWND w = window();
    switch (c.gesture) {
      case Gesture::kDrag: automation::drag(w, c.from, c.to); break;
      case Gesture::kClick: automation::click_at(w, c.from); break;
      case Gesture::kDoubleClick: automation::double_click_at(w, c.from); break;
    }
    EXPECT_EQ(zone_events(), c.events);
    EXPECT_EQ(get(u"ZoneCount"), c.zones);
    EXPECT_EQ(GetCapture(), HWND{0});
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXSCREEN)) << "the clip is released";
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW)) << "the cursor is restored";
    const LONG dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
    // The start point picks out the case: 70 is the move, which goes 20 right and 10 down, from
    // (40, 30) to (60, 40).
    if (c.mode == 4 && c.gesture == Gesture::kDrag && c.from.x == 70) {
      EXPECT_EQ(number(u"ZoneLeft"), 40.0f + static_cast<float>(dx));
      EXPECT_EQ(number(u"ZoneTop"), 30.0f + static_cast<float>(dy));
    }
    // The top-left corner stays at (40, 30), so dropping the handle at (130, 100) makes the zone
    // 90 by 70.
    if (c.mode == 4 && c.gesture == Gesture::kDrag && c.from.x == 99) {
      EXPECT_EQ(number(u"ZoneWidth"), static_cast<float>(c.to.x - 40)) << "the corner follows the mouse";
      EXPECT_EQ(number(u"ZoneHeight"), static_cast<float>(c.to.y - 30));
    }
    if (c.mode == 6) {
      EXPECT_EQ(number(u"ZoneLeft"), 40.0f);
    }
    if (c.zones == 2) {
      EXPECT_EQ(get(u"ZoneActive"), 2);
      EXPECT_EQ(number(u"ZoneUnits"), -1.0f) << "not a float";
      EXPECT_EQ(get(u"ZoneUnits"), 0) << "a new zone is in inches";
      // At 100 dpi the press at pixel 150 is 1.5 inches, and the 2-pixel drag is 0.02 inches wide.
      EXPECT_FLOAT_EQ(number(u"ZoneLeft"), 1.5f);
      EXPECT_FLOAT_EQ(number(u"ZoneWidth"), 0.02f);
    }
    new_form();
  }
}

TEST_F(ZoneEditing, ModeSixMakesTheClickedZoneActiveAndFiresAtTheRelease) {
  open_with_zone();
  add_zone(120, 20, 40, 40);
  // add_zone left the second zone active; going back to the first makes the change at the press
  // visible.
  put(u"ZoneActive", short_value(1));
  put(u"BandingMode", short_value(6));
  events_.clear();
  // (130, 30) lies in the second zone only. The press already makes it active, but the event waits
  // for the release.
  automation::mouse_down(window(), POINT{130, 30});
  EXPECT_EQ(get(u"ZoneActive"), 2);
  EXPECT_TRUE(zone_events().empty());
  automation::mouse_up(window(), POINT{130, 30});
  EXPECT_EQ(zone_events(), std::vector<std::string>{"ZoneClick"});
}

TEST_F(ZoneEditing, AZoneDraggedWithAZoneOffsetShowsWhereItWasDropped) {
  open_with_zone();
  ASSERT_EQ(put(u"ZoneXOffset", short_value(10)), 0);
  ASSERT_EQ(call(u"Refresh"), 0);
  const RECT shown = active_window();
  EXPECT_EQ(shown.left, 50);
  put(u"BandingMode", short_value(4));
  automation::drag(window(), POINT{70, 50}, POINT{90, 60});
  const RECT dropped = active_window();
  EXPECT_EQ(dropped.left, 70);
  // The drag added 20, so the window shows the zone at 70 while ZoneLeft becomes 60. Refresh works
  // the rectangle out again as 60 + 10; had the drop stored 70, the zone would jump to 80.
  ASSERT_EQ(call(u"Refresh"), 0);
  const RECT again = active_window();
  EXPECT_EQ(again.left, dropped.left);
  EXPECT_EQ(again.top, dropped.top);
  EXPECT_EQ(again.right, dropped.right);
  EXPECT_EQ(again.bottom, dropped.bottom);
  EXPECT_EQ(number(u"ZoneLeft"), 60.0f) << "the clip is the image's, without the zone offset";
}

// The outline of a zone being made is drawn and erased by exclusive or: a
// gesture cut short leaves the window as it was, whichever way the mouse
// went from its anchor.
TEST_F(ZoneEditing, AnOutlineDrawnTwiceLeavesThePixels) {
  // One end lies right of and below the press at (150, 110), the other left of and above it, so
  // the outline has its corners in both orders.
  for (POINT to : {POINT{170, 125}, POINT{120, 90}}) {
    open_with_zone();
    put(u"ZoneActive", short_value(0));
    put(u"BandingMode", short_value(5));
    const zwin::ui::Picture before = picture();
    automation::mouse_down(window(), POINT{150, 110});
    automation::mouse_move(window(), to);
    EXPECT_NE(shown().bgr, before.bgr) << "the outline shows";
    ASSERT_EQ(put(u"BandingMode", short_value(0)), 0);
    EXPECT_EQ(shown().bgr, before.bgr);
    EXPECT_EQ(get(u"ZoneCount"), 1);
    new_form();
  }
}

// A pan moves what stays in view and repaints only the strip it uncovers,
// which then equals a full repaint; a hatched zone shows the same pixels
// where it moved to.
TEST_F(ZoneEditing, APanRepaintsOnlyItsStripAndHatchesKeepTheirPhase) {
  create();
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\w.tif", {{600, 400, 100, 100}});
  put(u"Gray", bool_value(false));
  ASSERT_EQ(show("C:\\PAGES\\w.tif"), 0);
  add_zone(20, 20, 64, 48);
  put(u"ZoneFillStyle", short_value(6));  // cross hatch
  put(u"ZoneFillColor", long_value(RGB(255, 0, 0)));
  put(u"ZoneActive", short_value(0));
  ASSERT_EQ(call(u"Refresh"), 0);
  const zwin::ui::Picture before = picture();
  // A mark a repaint would cover: a pixel that moved keeps it.
  HDC dc = GetDC(window());
  SetPixel(dc, 150, 60, RGB(0, 255, 0));
  ReleaseDC(window(), dc);
  ASSERT_EQ(put(u"XOffset", short_value(5)), 0);
  ASSERT_EQ(action(8), 0);
  const zwin::ui::Picture panned = shown();
  EXPECT_EQ(panned.pixel(145, 60), RGB(0, 255, 0)) << "moved, not repainted";
  // The hatch moves with its zone, the strip matches a full repaint.
  for (int y = 22; y < 60; ++y) {
    // These points stay inside the zone, which spans x 20 to 83 and y 20 to 67, off its edges.
    // Each one has moved 5 to the left: what was at 22 is now at 17.
    for (int x = 22; x < 75; ++x) ASSERT_EQ(panned.pixel(x - 5, y), before.pixel(x, y)) << x << "," << y;
  }
  ASSERT_EQ(call(u"Refresh"), 0);
  const zwin::ui::Picture redrawn = picture();
  RECT client{};
  GetClientRect(window(), &client);
  for (int y = 0; y < client.bottom; ++y) {
    // The last 5 columns are the strip the pan uncovered; the rest of the window was moved.
    for (int x = client.right - 5; x < client.right; ++x) ASSERT_EQ(panned.pixel(x, y), redrawn.pixel(x, y));
  }
  // The same shift has to hold after a full repaint. A hatch tied to the window rather than to the
  // zone would stay put here and fail.
  for (int y = 22; y < 60; ++y) {
    for (int x = 22; x < 75; ++x) ASSERT_EQ(redrawn.pixel(x - 5, y), before.pixel(x, y)) << x << "," << y;
  }
}

// Every border style (rows) with every fill style (columns), captions on
// both sides; the picture was looked at once and is kept as the reference.
TEST_F(ZoneEditing, EveryBorderAndFillStyleWithCaptions) {
  new_form(560, 480);
  form_->set_user_mode(TRUE);
  ASSERT_EQ(form_->create("View1", "ZVIEW.ZViewCtrl.1", RECT{10, 10, 530, 450}), S_OK);
  ztest::write_file("C:\\PAGES\\keep", "");
  write_tiff("C:\\PAGES\\s.tif", {{500, 420, 100, 100, false, [](int, int, int, int) { return false; }}});
  put(u"Gray", bool_value(false));
  ASSERT_EQ(show("C:\\PAGES\\s.tif"), 0);
  for (int border = 0; border <= 6; ++border) {
    for (int fill = 0; fill <= 7; ++fill) {
      // 56 zones in a grid: 54 by 50 each, 61 apart across and 58 down, leaving gaps of 7 and 8.
      // The last ends at (487, 404), inside the 500 by 420 page.
      add_zone(6 + fill * 61, 6 + border * 58, 54, 50);
      put(u"ZoneBorderStyle", short_value(static_cast<SHORT>(border)));
      put(u"ZoneBorderWidth", short_value(border == 6 ? 3 : 1));
      put(u"ZoneBorderColor", long_value(RGB(0, 0, 160)));
      put(u"ZoneFillStyle", short_value(static_cast<SHORT>(fill)));
      put(u"ZoneFillColor", long_value(RGB(200, 60, 0)));
      put(u"ZoneFontColor", long_value(RGB(0, 120, 0)));
      // The captions label each zone with its border and fill numbers, so a differing cell can be
      // named from the picture.
      put(u"ZoneCaptionLeft", text_value(std::to_string(border).c_str()));
      put(u"ZoneCaptionRight", text_value(std::to_string(fill).c_str()));
    }
  }
  put(u"ZoneActive", short_value(0));
  ASSERT_EQ(call(u"Refresh"), 0);
  const zwin::ui::Picture shown = picture();
  // Saved before the comparison, so a failed run leaves a picture to set beside the reference.
  zwin::ui::save_png(shown, std::string(ZV_PICTURE_DIR) + "/zone_styles.png");
  const std::string reference = std::string(ZV_ZONE_STYLES_PNG);
  zwin::ui::Picture expected;
  ASSERT_TRUE(spooltest::read_png(reference, &expected)) << reference;
  EXPECT_EQ(shown.width, expected.width);
  // Compared as a bool, since printing two vectors of pixels would swamp the failure message. With
  // the widths equal, equal bytes also mean equal heights.
  EXPECT_EQ(shown.bgr == expected.bgr, true) << "see " << ZV_PICTURE_DIR << "/zone_styles.png";
}

}  // namespace
}  // namespace zviewtest
