// The mouse modes: band zoom, click zoom and pan as scripts of button
// events, the dispatcher's rules (focus, stock events, MouseMoveActual), and
// a gesture cut short by a mode change.

#include <set>

#include "view_fixture.h"

namespace zviewtest {
namespace {

using zwin::automation::MouseButton;
namespace automation = zwin::automation;

constexpr int kBigWidth = 500;
constexpr int kBigHeight = 400;

class Mouse : public ViewForm {
 protected:
  void TearDown() override {
    // The clip is system-wide, so one left by a failed test would reach the tests that follow.
    ClipCursor(nullptr);
    ViewForm::TearDown();
  }
  // A larger window than the other suites', showing a page at 1:1 at
  // 100 dpi (so bands of a few hundred pixels fit).
  void open(int page_width, int page_height) {
    new_form(kBigWidth + 40, kBigHeight + 40);
    form_->set_user_mode(TRUE);
    ASSERT_EQ(form_->create("View1", "ZVIEW.ZViewCtrl.1", RECT{10, 10, 10 + kBigWidth, 10 + kBigHeight}), S_OK);
    ztest::write_file("C:\\PAGES\\keep", "");
    write_tiff("C:\\PAGES\\m.tif", {{page_width, page_height, 100, 100}});
    put(u"Gray", bool_value(false));
    ASSERT_EQ(show("C:\\PAGES\\m.tif"), 0);
    events_.clear();
  }
  // The events a script is about, in order.
  std::vector<std::string> fired() const {
    // MouseMoveActual is left out, as moves over the page would fill the lists. MouseMove stays in
    // though no script expects it: a stock one that fired would break the comparison.
    static const std::set<std::string> kOfInterest = {"View1.DisplayChange", "View1.MouseDown", "View1.MouseUp",
                                                      "View1.Click", "View1.DblClick", "View1.MouseMove"};
    std::vector<std::string> out;
    for (const std::string& e : events_) {
      if (kOfInterest.count(e)) out.push_back(e.substr(6));
    }
    return out;
  }
  // With no clip set, GetClipCursor gives the whole screen, so any edge that differs means a clip.
  bool clipped() {
    RECT clip{};
    GetClipCursor(&clip);
    return clip.left != 0 || clip.top != 0 || clip.right != GetSystemMetrics(SM_CXSCREEN) ||
           clip.bottom != GetSystemMetrics(SM_CYSCREEN);
  }
};

enum class Act { kDown, kMove, kUp, kClick, kRightClick };
// The values index cursors[] in the script loop, so the two must keep the same order; kAny skips
// the check.
enum class Cursor { kAny, kArrow, kCross, kHand };
struct Step {
  Act act;
  POINT at;
  // A {} in a script gives the enum's zero value, while leaving the field out gives kLeft. The
  // scripts use both for the left button, so zero has to be kLeft.
  MouseButton button = MouseButton::kLeft;
  // What holds after the step: -1 not looked at, 0 no, 1 the mouse is
  // captured and the cursor clipped.
  int captured = -1;
  Cursor cursor = Cursor::kAny;
};
// Offsets: a number, or the end of the scroll range.
constexpr LONG kRangeEnd = -1;
// After a zoom onto a band the offsets are the band's corner at the new
// zoom: the script then gives the corner in window pixels.

struct Script {
  const char* what;
  SHORT mode;
  std::vector<Step> steps;
  LONG x_offset, y_offset;
  SHORT scale_n, scale_m;  // 0: the zoom to fit the band's width
  // In mode 1 the zoom happens before MouseUp is fired; in mode 2 the click inside the band zooms
  // at the press, so DisplayChange comes ahead of that MouseDown. The right button fires no Click.
  // DisplayChange also comes when the zoom is refused with a beep.
  std::vector<std::string> events;
  DWORD beeps;
  bool band_left_on_screen;
};

TEST_F(Mouse, ScriptsOfTheZoomAndPanModes) {
  using S = Step;
  const MouseButton R = MouseButton::kRight;
  // The page is 1000 by 800 in a window of about 500 by 400, so the scroll ranges are roughly 500
  // and 400. One pan of 460 pixels cannot reach the end sideways, which is why that script pans
  // twice. A pan moves the offset by the press point less the mouse: from (300, 300) to (290, 280)
  // gives 10 and 20, and the right click keeps them. A 200-pixel band needs about 2.5 times,
  // within the limit of 3; a 20-pixel one would need about 25.
  const std::vector<Script> scripts = {
      {"mode 1: a band under 4 pixels zooms nothing",
       1,
       {S{Act::kDown, {40, 40}, {}, 1, Cursor::kCross}, S{Act::kMove, {42, 42}, {}, 1, Cursor::kCross},
        S{Act::kUp, {42, 42}, {}, 0, Cursor::kArrow}},
       0, 0, 1, 1, {"MouseDown", "MouseUp", "Click"}, 0, false},
      {"mode 1: a 200 by 100 band fits its width",
       1,
       {S{Act::kDown, {50, 60}}, S{Act::kMove, {250, 160}, {}, 1}, S{Act::kUp, {250, 160}, {}, 0, Cursor::kArrow}},
       50, 60, 0, 0, {"MouseDown", "DisplayChange", "MouseUp", "Click"}, 0, false},
      {"mode 1: a band wanting more than 3 times beeps and changes nothing",
       1,
       {S{Act::kDown, {50, 60}}, S{Act::kMove, {70, 75}}, S{Act::kUp, {70, 75}, {}, 0, Cursor::kArrow}},
       0, 0, 1, 1, {"MouseDown", "DisplayChange", "MouseUp", "Click"}, 1, false},
      {"mode 1 on the right button",
       1,
       {S{Act::kDown, {40, 40}, R, 1, Cursor::kCross}, S{Act::kMove, {240, 140}}, S{Act::kUp, {240, 140}, R, 0}},
       40, 40, 0, 0, {"MouseDown", "DisplayChange", "MouseUp"}, 0, false},
      {"mode 2: the band stays after the button is up",
       2,
       {S{Act::kDown, {50, 60}, {}, 1, Cursor::kCross}, S{Act::kMove, {250, 160}},
        S{Act::kUp, {250, 160}, {}, 0, Cursor::kArrow}},
       0, 0, 1, 1, {"MouseDown", "MouseUp", "Click"}, 0, true},
      {"mode 2: a click outside the band removes it without zooming",
       2,
       {S{Act::kDown, {50, 60}}, S{Act::kMove, {250, 160}}, S{Act::kUp, {250, 160}},
        S{Act::kClick, {400, 300}, {}, 0, Cursor::kArrow}},
       0, 0, 1, 1, {"MouseDown", "MouseUp", "Click", "MouseDown", "MouseUp", "Click"}, 0, false},
      {"mode 2: a click inside the band zooms",
       2,
       {S{Act::kDown, {50, 60}}, S{Act::kMove, {250, 160}}, S{Act::kUp, {250, 160}}, S{Act::kClick, {100, 100}, {}, 0}},
       50, 60, 0, 0, {"MouseDown", "MouseUp", "Click", "DisplayChange", "MouseDown", "MouseUp", "Click"},
       0, false},
      {"mode 3: the pan stops at the end of the range",
       3,
       {S{Act::kDown, {470, 360}, {}, 1, Cursor::kHand}, S{Act::kMove, {10, 10}, {}, 1, Cursor::kHand},
        S{Act::kUp, {10, 10}, {}, 0, Cursor::kArrow}, S{Act::kDown, {470, 360}}, S{Act::kMove, {10, 10}},
        S{Act::kUp, {10, 10}}},
       kRangeEnd, kRangeEnd, 1, 1, {"MouseDown", "MouseUp", "Click", "MouseDown", "MouseUp", "Click"}, 0, false},
      {"mode 3: back past the start stops at 0",
       3,
       {S{Act::kDown, {470, 360}}, S{Act::kMove, {200, 200}}, S{Act::kUp, {200, 200}}, S{Act::kDown, {10, 10}},
        S{Act::kMove, {470, 360}}, S{Act::kUp, {470, 360}}},
       0, 0, 1, 1, {"MouseDown", "MouseUp", "Click", "MouseDown", "MouseUp", "Click"}, 0, false},
      {"mode 3: a right click cancels a left pan",
       3,
       {S{Act::kDown, {300, 300}}, S{Act::kMove, {290, 280}, {}, 1, Cursor::kHand},
        S{Act::kRightClick, {290, 280}, R, 0, Cursor::kArrow}, S{Act::kMove, {100, 100}},
        S{Act::kUp, {100, 100}}},
       10, 20, 1, 1, {"MouseDown", "MouseDown", "MouseUp", "MouseUp", "Click"}, 0, false},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what);
    open(1000, 800);
    const HWND w = window();
    // The first step's button picks the property, so a script belongs to one button; the right
    // click in the cancel script does not change that.
    const bool right = s.steps[0].button == MouseButton::kRight;
    ASSERT_EQ(put(right ? u"BandingRight" : u"BandingMode", short_value(s.mode)), 0);
    const zwin::ui::Picture before = picture();
    const DWORD beeps = zwin_test_message_beeps(nullptr);
    for (const Step& step : s.steps) {
      switch (step.act) {
        case Act::kDown: automation::mouse_down(w, step.at, step.button); break;
        case Act::kMove: automation::mouse_move(w, step.at); break;
        case Act::kUp: automation::mouse_up(w, step.at, step.button); break;
        case Act::kClick:
        case Act::kRightClick: automation::click_at(w, step.at, step.button); break;
      }
      if (step.captured >= 0) {
        EXPECT_EQ(GetCapture() == w, step.captured == 1) << "capture after a step";
        EXPECT_EQ(clipped(), step.captured == 1) << "the cursor is clipped while the mouse is captured";
      }
      // LoadCursor gives the same handle for a resource already loaded, so handles can be
      // compared. Slot 0 stands for kAny and is never looked at; the hand comes from the control's
      // own library.
      const HCURSOR cursors[] = {0, LoadCursorA(0, IDC_ARROW), LoadCursorA(0, IDC_CROSS),
                                 LoadCursorA(library_, MAKEINTRESOURCEA(1003))};
      if (step.cursor != Cursor::kAny) {
        EXPECT_EQ(GetCursor(), cursors[static_cast<int>(step.cursor)]);
      }
    }
    EXPECT_EQ(GetFocus(), w) << "a press gives the control the focus";
    if (s.scale_n != 0) {
      const LONG range_x = get(u"ScrollWidth"), range_y = get(u"ScrollLength");
      EXPECT_EQ(get(u"XOffset"), s.x_offset == kRangeEnd ? range_x : s.x_offset);
      EXPECT_EQ(get(u"YOffset"), s.y_offset == kRangeEnd ? range_y : s.y_offset);
      EXPECT_EQ(get(u"ScaleN"), s.scale_n);
      EXPECT_EQ(get(u"ScaleM"), s.scale_m);
    } else {
      // The band's 200 pixels now fill the width the zoom fits into (the
      // window less a scroll bar), and its corner is the window's.
      RECT client{};
      GetClientRect(w, &client);
      const double wanted = (client.right - GetSystemMetrics(SM_CXVSCROLL)) / 200.0;
      const double zoom = static_cast<double>(get(u"ScaleM")) / get(u"ScaleN");
      // The zoom is kept as a ratio of two whole numbers and only comes near the wanted one, hence
      // the 2 percent. With a client of 500 and a bar of 16, for example, 484 / 200 is 2.42, and a
      // corner at 50 gives an offset of about 121.
      EXPECT_NEAR(zoom, wanted, 0.02 * wanted);
      EXPECT_NEAR(get(u"XOffset"), s.x_offset * zoom, 2.0);
      EXPECT_NEAR(get(u"YOffset"), s.y_offset * zoom, 2.0);
    }
    EXPECT_EQ(fired(), s.events);
    EXPECT_EQ(zwin_test_message_beeps(nullptr) - beeps, s.beeps);
    // A zoom or scroll changes the pixels anyway, so only scripts that end at 1:1 and offset 0 can
    // be compared. shown() does not repaint, which would wipe out a band left on the window.
    if (s.scale_n != 0 && s.x_offset == 0 && s.y_offset == 0) {
      EXPECT_EQ(shown().bgr != before.bgr, s.band_left_on_screen) << "the band's pixels";
    }
    form_.reset();
  }
}

TEST_F(Mouse, MouseMoveActualFiresOverThePageOnly) {
  open(100, 80);
  const HWND w = window();
  automation::mouse_move(w, POINT{50, 40});
  EXPECT_EQ(count("MouseMoveActual"), 1u);
  // The page covers 100 by 80 pixels from the window's corner, so one point lies right of it and
  // the other below.
  automation::mouse_move(w, POINT{300, 40});
  automation::mouse_move(w, POINT{50, 300});
  EXPECT_EQ(count("MouseMoveActual"), 1u) << "right of and below the page";
  EXPECT_EQ(count("MouseMove"), 0u) << "the stock MouseMove never fires";
}

TEST_F(Mouse, AModeChangeMidBandRestoresTheWindowAndLetsTheMouseGo) {
  for (const char16_t* property : {u"BandingMode", u"BandingRight"}) {
    open(1000, 800);
    const HWND w = window();
    // Character 7 is the first after Banding: M for the left button's property, R for the right
    // one's.
    const MouseButton button = property[7] == u'M' ? MouseButton::kLeft : MouseButton::kRight;
    put(property, short_value(1));
    const zwin::ui::Picture before = picture();
    automation::mouse_down(w, POINT{50, 50}, button);
    automation::mouse_move(w, POINT{200, 150});
    EXPECT_NE(shown().bgr, before.bgr) << "the band shows";
    ASSERT_EQ(GetCapture(), w);
    // Putting 0 mid-band must undo the drawing, the capture and the clip before it returns;
    // shown() reads the window unrepainted, so the old pixels have to be back already.
    ASSERT_EQ(put(property, short_value(0)), 0);
    EXPECT_EQ(shown().bgr, before.bgr);
    EXPECT_EQ(GetCapture(), HWND{0});
    EXPECT_FALSE(clipped());
    automation::mouse_up(w, POINT{200, 150}, button);
    EXPECT_EQ(get(u"ScaleM"), 1) << "the release after the change zooms nothing";
    form_.reset();
  }
}

TEST_F(Mouse, LosingTheFocusEndsThePan) {
  open(1000, 800);
  const HWND w = window();
  put(u"BandingMode", short_value(3));
  automation::mouse_down(w, POINT{300, 300});
  // Makes sure a pan was under way, or the checks after the focus goes would prove nothing.
  ASSERT_EQ(GetCapture(), w);
  SetFocus(0);
  EXPECT_EQ(GetCapture(), HWND{0});
  EXPECT_FALSE(clipped());
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
}

}  // namespace
}  // namespace zviewtest
