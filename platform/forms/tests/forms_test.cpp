// The form layer driven as a person and a form program would: through the
// platform's input automation and the forms' own members.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win/forms.h"
#include "win/codepage.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

// A small form with one of each kind the tests need.
class TestForm : public zf::Form {
 public:
  // Enter and Escape are bound to the two buttons through Default and Cancel. The list is an
  // extended one, and the status bar has a text panel and a time panel, which the tests address as
  // 1 and 2.
  TestForm()
      : zf::Form("Test", 6000, 4500),
        label(*this, "lblInfo", "&Name"),
        ok(*this, "cmdOK", "&OK"),
        cancel(*this, "cmdCancel", "Cancel"),
        check(*this, "chkAuto", "&Auto"),
        list(*this, "lstItems", true),
        status(*this, "StatusBar") {
    ok.Move(120, 120, 1200, 375);
    cancel.Move(1440, 120, 1200, 375);
    check.Move(120, 600, 1500, 255);
    list.Move(120, 960, 2000, 1500);
    label.Move(3000, 120);
    ok.Default = true;
    cancel.Cancel = true;
    status.AddPanel(3000, zf::StatusBar::sbrText, "ready");
    status.AddPanel(-1, zf::StatusBar::sbrTime);
  }
  zf::Label label;
  zf::CommandButton ok;
  zf::CommandButton cancel;
  zf::CheckBox check;
  zf::ListBox list;
  zf::StatusBar status;
};

}  // namespace

TEST(FormsTwips, FifteenTwipsAPixelOnTheNinetySixDotScreen) {
  // Holds for a screen of 96 dots to the inch, 1440 / 96; the pixel numbers in the other tests
  // build on it as well.
  EXPECT_EQ(zf::twips_per_pixel_x(), 15);
  EXPECT_EQ(zf::twips_per_pixel_y(), 15);
  EXPECT_EQ(zf::to_pixels_x(1500), 100);
  // 7 twips plus half a pixel, 7, are 14 and do not reach the 15 of a full pixel.
  EXPECT_EQ(zf::to_pixels_y(7), 0);
  EXPECT_EQ(zf::to_pixels_y(8), 1);  // rounded, not cut
  EXPECT_EQ(zf::to_pixels_x(-8), -1);
  TestForm form;
  const RECT r = form.ok.pixel_rect();
  // 120 / 15 is 8, and the width of 1200 gives 80.
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.right - r.left, 80);
}

TEST(FormsLifecycle, LoadOnceResizeOnShowQueryUnloadWithItsMode) {
  TestForm form;
  std::vector<std::string> events;
  form.OnLoad = [&] { events.push_back("load"); };
  form.OnResize = [&] { events.push_back("resize"); };
  // Captured by reference, so the test can change the handler's answer between two attempts to
  // close.
  int cancel_next = 1;
  form.OnQueryUnload = [&](int& cancel, int mode) {
    events.push_back("query " + std::to_string(mode));
    cancel = cancel_next;
  };
  form.OnUnload = [&](int&) { events.push_back("unload"); };
  form.Show();
  // Showing a form that is already visible must add no event, as the list below proves.
  form.Show();
  EXPECT_EQ(events, (std::vector<std::string>{"load", "resize"}));
  events.clear();
  // The close box: the handler cancels and the form stays.
  SendMessageA(form.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(form.Loaded());
  cancel_next = 0;
  // Asked by the program this time, so the query carries mode 1, where the close box gave 0. The
  // unload event follows only when the query is not cancelled.
  EXPECT_TRUE(form.Unload());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(events, (std::vector<std::string>{"query 0", "query 1", "unload"}));
  events.clear();
  // The object outlives its unloading, and the next Show starts again with the load event.
  form.Show();  // loads again
  EXPECT_EQ(events.front(), "load");
}

// A form whose Activate shows a modeless dialog again (a stop dialog kept in
// front of its window): activating the form leaves the dialog in front,
// once, instead of the two taking the focus from each other for ever.
TEST(FormsLifecycle, AnActivateThatShowsAnotherFormLeavesItInFront) {
  TestForm form, dialog;
  int activations = 0;
  form.OnActivate = [&] {
    ++activations;
    // Does nothing until the dialog is up, so the first Show of the form activates it in the
    // ordinary way.
    if (dialog.Visible()) dialog.Show();
  };
  form.Show();
  dialog.Show();
  // Forgets the activations caused by the two Show calls, so that just the one below is counted.
  activations = 0;
  SetForegroundWindow(form.hwnd());
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(GetActiveWindow(), dialog.hwnd());
  // With the dialog hidden the handler has nothing to show, and the form must be able to take the
  // focus again.
  dialog.Hide();
  SetForegroundWindow(form.hwnd());
  EXPECT_EQ(GetActiveWindow(), form.hwnd()) << "with nothing to show, the form keeps the focus";
}

// Out of the task list: owned by the form active when it shows; a form in
// the task list stays unowned.
TEST(FormsLifecycle, AFormOutOfTheTaskbarIsOwnedByTheActiveForm) {
  TestForm main, listed, unlisted;
  unlisted.ShowInTaskbar = false;
  main.Show();
  listed.Show();
  EXPECT_EQ(GetWindow(listed.hwnd(), GW_OWNER), HWND{0});
  // Makes main the active form once more; otherwise listed, shown last, would be the one active
  // when unlisted appears.
  SetForegroundWindow(main.hwnd());
  unlisted.Show();
  EXPECT_EQ(GetWindow(unlisted.hwnd(), GW_OWNER), main.hwnd());
}

TEST(FormsLifecycle, ResizeFollowsTheWindowAndTheStatusBarStaysAtTheBottom) {
  TestForm form;
  int resizes = 0;
  form.OnResize = [&] { ++resizes; };
  form.Show();
  form.Move(0, 0, 9000, 6000);
  // One event comes from showing and at least one from the move; how many a single move raises is
  // left open.
  EXPECT_GE(resizes, 2);
  RECT client{};
  GetClientRect(form.hwnd(), &client);
  RECT bar{};
  GetWindowRect(form.status.hwnd(), &bar);
  // GetWindowRect answers in screen coordinates, so the corner is converted before it is compared
  // with the form's client area.
  POINT corner{bar.left, bar.bottom};
  ScreenToClient(form.hwnd(), &corner);
  EXPECT_EQ(corner.y, client.bottom);
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_EQ(form.status.PanelText(1), "ready");
  // Panel 2 shows the time, whose value is not predictable here, so just its length is checked.
  EXPECT_EQ(form.status.PanelText(2).size(), 5u) << "the time of day, hh:mm";
  form.status.SetPanelText(1, "busy");
  EXPECT_EQ(form.status.PanelText(1), "busy");
  EXPECT_EQ(form.ScaleHeight(), zf::to_twips_y(client.bottom));
}

TEST(FormsKeys, EnterEscapeAccessKeysPreviewAndHelp) {
  TestForm form;
  int oks = 0, cancels = 0, checks = 0;
  form.ok.OnClick = [&] { ++oks; };
  form.cancel.OnClick = [&] { ++cancels; };
  form.check.OnClick = [&] { ++checks; };
  form.Show();
  // With the focus in the list, Enter and Escape have to find their buttons through Default and
  // Cancel and not through the focus.
  form.list.SetFocus();
  za::press_key(VK_RETURN);
  za::press_key(VK_ESCAPE);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(cancels, 1);
  // The last argument holds Alt down; the key matches the marked letter in "&Auto". The access key
  // both toggles the box and raises its click, as the next two checks show.
  za::press_key('A', false, false, true);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(form.check.Value(), 1);

  // Key preview sees the key first and can swallow it.
  std::vector<int> seen;
  // From here the form's OnKeyDown gets keys that are meant for the focused control.
  form.KeyPreview = true;
  form.OnKeyDown = [&](int& key, int) {
    seen.push_back(key);
    // Setting the key to 0 keeps Enter from the default button.
    if (key == VK_RETURN) key = 0;
  };
  za::press_key(VK_RETURN);
  EXPECT_EQ(oks, 1) << "swallowed by the preview";
  // The handler did see the key, so the unchanged count above comes from the swallowing and not
  // from a key that was lost.
  EXPECT_EQ(seen, std::vector<int>{VK_RETURN});

  // F1: the focused control's topic, else its container's (the form's).
  zf::App::HelpFile = "C:\\HELP\\CVNHelp.hlp";
  form.HelpContextID = 7;
  // The list has a topic of its own while the check box has none, so the two F1 presses must ask
  // for 4001 and for the form's 7.
  form.list.HelpContextID = 4001;
  // Drops calls recorded earlier, so the count below covers this test alone.
  za::clear_help_calls();
  form.list.SetFocus();
  za::press_key(VK_F1);
  form.check.SetFocus();
  za::press_key(VK_F1);
  const auto calls = za::help_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, "C:\\HELP\\CVNHelp.hlp");
  EXPECT_EQ(calls[0].data, 4001u);
  EXPECT_EQ(calls[1].data, 7u);
  // The help file is shared by the whole process and must not carry over into other tests.
  zf::App::HelpFile.clear();
}

TEST(FormsLists, ExtendedSelectionAndTheFocusItem) {
  TestForm form;
  form.Show();
  for (const char* t : {"one", "two", "three", "four"}) form.list.AddItem(t);
  EXPECT_EQ(form.list.ListCount(), 4);
  int clicks = 0;
  form.list.OnClick = [&] { ++clicks; };
  form.list.SetSelected(0, true);
  // In an extended list this adds to the selection, so items 0 and 2 are both selected afterwards.
  form.list.SetSelected(2, true);
  EXPECT_TRUE(form.list.Selected(0));
  EXPECT_FALSE(form.list.Selected(1));
  EXPECT_EQ(form.list.SelCount(), 2);
  form.list.SetListIndex(3);
  EXPECT_EQ(form.list.ListIndex(), 3) << "the focus item";
  EXPECT_FALSE(form.list.Selected(3)) << "focusing does not select";
  // The single click comes from SetListIndex; the two SetSelected calls before it raised none.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.list.List(2), "three");
  // The later items move up by one, so "two" is now at position 0.
  form.list.RemoveItem(0);
  EXPECT_EQ(form.list.List(0), "two");
}

TEST(FormsMenus, TitleClickDropsTheItemsAndAnItemClickFires) {
  TestForm form;
  zf::Menu& zoom = form.AddMenu("mnuZoom", "&Zoom");
  std::vector<int> clicked;
  // The gap between 2 and 9 shows that an index is a label and not a position.
  for (int i : {1, 2, 9, 10}) {
    zf::MenuItem& item = zoom.Add("mnuZoomFactor", i, "item " + std::to_string(i));
    // Takes i by value, because the handler runs long after the loop has ended.
    item.OnClick = [&clicked, i] { clicked.push_back(i); };
  }
  zoom.Item("mnuZoomFactor", 10)->Visible = false;
  zoom.Item("mnuZoomFactor", 2)->Enabled = false;
  form.Show();
  EXPECT_EQ(form.origin_y(), 20) << "controls sit below the bar";
  zf::MenuBar* bar = form.menu_bar();
  ASSERT_NE(bar, nullptr);
  const RECT title = bar->title_rect(0);
  // 10 is the middle of the bar, which is 20 pixels high.
  za::click_at(bar->hwnd(), POINT{(title.left + title.right) / 2, 10});
  HWND drop = bar->drop_down();
  ASSERT_NE(drop, 0u);
  RECT client{};
  GetClientRect(drop, &client);
  // Four items less the hidden one, at 20 pixels each.
  EXPECT_EQ(client.bottom, 3 * 20) << "the hidden item takes no room";
  // The disabled item is no choice; the third shown item is index 9.
  za::click_at(drop, POINT{40, 30});
  EXPECT_TRUE(clicked.empty());
  // Item 9 is the third shown row, 40 to 60, so the click lands at 50. The earlier click at 30 hit
  // the second row, where the disabled item 2 is, and left the list open.
  const RECT r = bar->item_rect(*zoom.Item("mnuZoomFactor", 9));
  za::click_at(drop, POINT{40, (r.top + r.bottom) / 2});
  EXPECT_EQ(clicked, std::vector<int>{9});
  // Choosing an item closes the list before its handler runs.
  EXPECT_EQ(bar->drop_down(), 0u);
  // Array counts the hidden and the disabled item as well.
  EXPECT_EQ(zoom.Array("mnuZoomFactor").size(), 4u);
}

TEST(FormsControls, ControlArraysByIndex) {
  TestForm form;
  // The array calls this for each index that is loaded, so every element gets its own frame with
  // the shared name.
  zf::ControlArray<zf::Frame> frames([&](int i) { return std::make_unique<zf::Frame>(form, "fraPage", "", i); });
  frames.Load(0);
  frames.Load(3);
  EXPECT_EQ(frames.Count(), 2u);
  EXPECT_EQ(frames(3).Index(), 3);
  // 1 lies between two loaded indexes but was never loaded itself, and asking for it throws.
  EXPECT_THROW(frames(1), std::out_of_range);
  frames.Unload(0);
  EXPECT_EQ(frames.indexes(), std::vector<int>{3});
  // A control inside a frame sits in the frame's window.
  frames(3).Move(3000, 2700, 2400, 1200);
  // Declared after the array, so it is destroyed before the frame that holds it.
  zf::CheckBox inner(frames(3), "chkInner", "Inner");
  inner.Move(120, 300);
  EXPECT_EQ(GetParent(inner.hwnd()), frames(3).hwnd());
  int clicks = 0;
  inner.OnClick = [&] { ++clicks; };
  form.Show();
  // The click is reported to the frame, the parent of the check box, and has to find its way from
  // there to the control.
  za::click(inner.hwnd());
  EXPECT_EQ(clicks, 1) << "the frame routes its children's messages";
}

TEST(FormsControls, SliderMouseInTwipsAndScrollBeforeChange) {
  TestForm form;
  zf::Slider slider(form, "sldValue");
  slider.Move(3000, 1000, 2400, 600);
  slider.SetRange(0, 10);
  std::vector<std::string> events;
  slider.OnMouseDown = [&](int button, int, int x, int) {
    // The remainder by 15 is 0 when the position is a whole number of pixels; the position itself
    // is left open.
    events.push_back("down " + std::to_string(button) + " " + std::to_string(x % 15));
  };
  slider.OnMouseUp = [&](int, int, int, int) { events.push_back("up"); };
  slider.OnScroll = [&] { events.push_back("scroll"); };
  slider.OnChange = [&] { events.push_back("change " + std::to_string(slider.Value())); };
  form.Show();
  za::drag_trackbar(slider.hwnd(), 7);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "down 1 0") << "x is whole pixels in twips";
  EXPECT_EQ(events.back(), "up");
  auto change = std::find(events.begin(), events.end(), "change 7");
  // Needed before the next search, whose range ends at this event.
  ASSERT_NE(change, events.end());
  // Searches just the events before the change; getting the end of that range back would mean that
  // no scroll came first.
  EXPECT_NE(std::find(events.begin(), change, "scroll"), change) << "scroll comes before the change";
}

TEST(FormsControls, LabelAutoSizeFollowsItsFont) {
  TestForm form;
  form.label.SetAutoSize(true);
  // Measured after automatic sizing is on, so it is the height of one line in the default font.
  const int normal = form.label.Height();
  zf::FontSpec bold;
  bold.size = 13.5;
  bold.bold = true;
  form.label.SetFont(bold);
  EXPECT_GT(form.label.Height(), normal);
  const int one_line = form.label.Height();
  form.label.SetCaption("one\ntwo");
  // Each line feed starts a new line, so two lines need twice the height.
  EXPECT_EQ(form.label.Height(), 2 * one_line);
  EXPECT_EQ(form.label.access_key(), 0) << "no & in the caption now";
}

TEST(FormsGraphics, LinesAreRedrawnAndAnXorLineDrawnTwiceLeavesNoTrace) {
  TestForm form;
  zf::LineShape line(form, "linA");
  line.BorderWidth = 1;
  // In pixels the line runs from 0 to 100 at height 200. The point at 50 is therefore on it, and
  // the one at 150 is bare background for comparison.
  line.SetPoints(0, 3000, 1500, 3000);
  form.Show();
  UpdateWindow(form.hwnd());
  HDC dc = GetDC(form.hwnd());
  const COLORREF under = GetPixel(dc, 150, 200);
  EXPECT_EQ(GetPixel(dc, 50, 200), RGB(0, 0, 0)) << "the surface drew the line";
  line.DrawMode = zf::vbXorPen;
  line.BorderColor = RGB(255, 255, 255);
  zf::LineShape twin(form, "linB");
  twin.DrawMode = zf::vbXorPen;
  twin.BorderColor = RGB(255, 255, 255);
  // Covers the first line exactly. Inverting a pixel with white twice gives back its former value,
  // so the two lines cancel.
  twin.SetPoints(0, 3000, 1500, 3000);
  InvalidateRect(form.hwnd(), nullptr, TRUE);
  // Paints at once; without it the pixels read below would still be those of the first drawing.
  UpdateWindow(form.hwnd());
  EXPECT_EQ(GetPixel(dc, 50, 200), GetPixel(dc, 150, 200)) << "two XOR pens cancel";
  EXPECT_EQ(under, GetPixel(dc, 150, 200));
  ReleaseDC(form.hwnd(), dc);
}

TEST(FormsGraphics, PictureBoxPaintDrawsAgainEachTime) {
  TestForm form;
  zf::PictureBox box(form, "picPlot");
  box.Move(3000, 2000, 1500, 1500);
  int paints = 0;
  box.OnPaint = [&] {
    ++paints;
    box.Line(0, 0, 1485, 0, RGB(255, 0, 0));
    // Set again for each painting, since Print moves the position and the next painting would
    // begin further down.
    box.CurrentX = 150;
    box.CurrentY = 300;
    box.Print("Hi");
  };
  form.Show();
  // Makes the pending painting happen now, so that the counter and the pixel can be checked.
  UpdateWindow(box.hwnd());
  EXPECT_EQ(paints, 1);
  EXPECT_GT(box.CurrentY, 300) << "Print moves to the next line";
  HDC dc = GetDC(box.hwnd());
  // The red line runs along the top edge, so this pixel lies on it.
  EXPECT_EQ(GetPixel(dc, 10, 0), RGB(255, 0, 0));
  box.Cls();
  // Cls leaves the white background and does not call OnPaint: the count below is 2 after one more
  // invalidation.
  EXPECT_EQ(GetPixel(dc, 10, 0), RGB(255, 255, 255)) << "nothing persists";
  ReleaseDC(box.hwnd(), dc);
  InvalidateRect(box.hwnd(), nullptr, TRUE);
  UpdateWindow(box.hwnd());
  EXPECT_EQ(paints, 2);
}

TEST(FormsLoop, NestedLoopRunsUntilTheFormIsHiddenAndTimersTick) {
  TestForm form;
  zf::Timer timer(form, "tmrPoll");
  int ticks = 0;
  timer.OnTimer = [&] {
    // Hiding the form is what ends the nested loop below, so the test relies on the timer ticking
    // inside it.
    if (++ticks == 3) form.Hide();
  };
  timer.SetInterval(10);
  form.Show();
  zf::wait_until_hidden(form);
  // Exactly 3, so no tick ran between the hiding and the return from the loop.
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(form.Visible());
}

// A form sized to its designed client area has that area below its caption,
// frame and menu bar, whatever its border, and keeps its place.
TEST(FormsLayout, SizeClientAreaGivesTheDesignedClientArea) {
  const struct {
    int border;
    bool menu;
  } cases[] = {{zf::vbSizable, false}, {zf::vbFixedSingle, false}, {zf::vbFixedDialog, false}, {zf::vbSizable, true}};
  for (const auto& c : cases) {
    // Names the case in a failure message, since the checks are the same lines for all four.
    SCOPED_TRACE(testing::Message() << "border " << c.border << (c.menu ? " with a menu bar" : ""));
    zf::Form form("Sized", 6000, 4500, c.border);
    // Added before the size is set, because the bar's height has to be part of the reckoning.
    if (c.menu) form.AddMenu("mnuFile", "&File").Add("mnuOpen", -1, "&Open");
    form.Move(1500, 1200);
    form.SizeClientArea(4500, 3000);
    // Controls start below the bar, so the origin is above 0 exactly in the case with a menu.
    EXPECT_EQ(form.origin_y() > 0, c.menu);
    EXPECT_EQ(form.ScaleWidth(), 4500);
    EXPECT_EQ(form.ScaleHeight(), 3000);
    EXPECT_GT(form.Width(), 4500) << "the frame lies around the client area";
    EXPECT_GT(form.Height(), 3000);
    EXPECT_EQ(form.Left(), 1500);
    EXPECT_EQ(form.Top(), 1200);
  }
}

TEST(FormsLoop, ModalShowDisablesTheOtherFormsWhileItWaits) {
  TestForm owner;
  owner.Show();
  TestForm modal;
  // Starts with the opposite of the expected value, so the check fails unless the handler has
  // really looked.
  bool owner_enabled_inside = true;
  zf::Timer timer(modal, "tmrClose");
  timer.OnTimer = [&] {
    // Read before Unload, while the modal form is still up. The state has to be taken here because
    // the test itself is stuck in Show.
    owner_enabled_inside = IsWindowEnabled(owner.hwnd());
    modal.Unload();
  };
  timer.SetInterval(5);
  // Returns once the timer's handler has unloaded the form.
  modal.Show(zf::vbModal);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(GetActiveWindow(), owner.hwnd()) << "the form active before the modal one is active again";
}

TEST(FormsPointer, HourglassAndCustomPointers) {
  TestForm form;
  form.Show();
  form.SetMousePointer(zf::vbHourglass);
  // A stock cursor is a shared object, so loading it again gives the same handle and the two can
  // be compared.
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
  zf::SetScreenMousePointer(zf::vbSizeAll);
  // The form still asks for the hourglass, but the pointer set for the whole screen goes before
  // it.
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEALL));
  // The screen's pointer is not tied to this form, so it is put back for the tests that follow.
  zf::SetScreenMousePointer(zf::vbDefault);
}

// Starts COM and registers the test control before each test, because the tests create controls by
// their registered names. TearDown undoes it, with COM closed last.
class FormsActiveX : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_OCX_TEST_CONTROL);
    ASSERT_NE(library_, 0u);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
  }
  void TearDown() override {
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  HMODULE library_ = 0;
};

TEST_F(FormsActiveX, HostedControlWithEventsExtenderAndErrors) {
  auto form = std::make_unique<TestForm>();
  // Declared after the form and so destroyed before it, while the form is still there.
  zf::OleControl ctl(*form, "Test1", "ZTEST.ZTestCtrl.1", 3000, 1500, 1500, 900);
  ASSERT_TRUE(ctl.created()) << std::hex << ctl.creation_result();
  form->Show();
  std::vector<std::string> seen;
  // Handlers are found by the event's name; the method called below makes the control fire it.
  ctl.On("Pinged", [&](const zf::ControlEvent& e) {
    seen.push_back(e.name);
    *e.args[0].piVal = 42;  // by reference, back to the control
  });
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I2;
  arg.iVal = 5;
  VARIANT r = ctl.Call(3, {arg});
  // The 42 that the handler wrote through the pointer has come back as the result of the call, so
  // the event ran before the method returned.
  EXPECT_EQ(r.iVal, 42);
  EXPECT_EQ(seen, std::vector<std::string>{"Pinged"});
  ctl.PutLong(1, 12);
  EXPECT_EQ(ctl.GetLong(1), 12);
  // The control's own error comes back with its number.
  try {
    ctl.PutLong(4, -1);
    // Reached only if the call does not throw.
    ADD_FAILURE() << "no error";
  } catch (const COleDispatchException& e) {
    EXPECT_EQ(static_cast<unsigned>(e.m_scError), 0x800A4E96u);
  }
  // The extender: place in twips, visibility.
  ctl.Move(1500, 1500, 3000, 1500);
  RECT r2{};
  GetWindowRect(ctl.hwnd(), &r2);
  // 3000 twips are 200 pixels.
  EXPECT_EQ(r2.right - r2.left, 200);
  HWND inner = ctl.control_window();
  ASSERT_NE(inner, 0u);
  GetWindowRect(inner, &r2);
  EXPECT_EQ(r2.right - r2.left, 200) << "the control follows its site";
  ctl.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(ctl.hwnd()));
  EXPECT_EQ(ctl.Name(), "Test1");
}

TEST_F(FormsActiveX, AnUnknownProgIdCreatesNothing) {
  TestForm form;
  // Construction itself does not throw. The failure is kept in creation_result, and using a member
  // of the missing control throws instead.
  zf::OleControl ctl(form, "Nope", "NO.SUCH.Control.1", 0, 0, 300, 300);
  EXPECT_FALSE(ctl.created());
  EXPECT_TRUE(FAILED(ctl.creation_result()));
  EXPECT_THROW(ctl.GetLong(1), COleException);
}

TEST_F(FormsActiveX, AUserControlShowsItsFaceAndFiresFromIt) {
  // A second library next to the fixture's one, so this test registers and frees it itself.
  HMODULE face_library = LoadLibraryA(ZV_FACE_CONTROL);
  ASSERT_NE(face_library, 0u);
  auto reg =
      reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(face_library, "DllRegisterServer")));
  ASSERT_EQ(reg(), S_OK);
  {
    // The block ends the life of the control and the form before the library they run on is freed.
    TestForm form;
    zf::OleControl ctl(form, "Face1", "ZFACE.ZFaceCtrl.1", 3000, 1500, 2400, 1200);
    ASSERT_TRUE(ctl.created()) << std::hex << ctl.creation_result();
    form.Show();
    // Id 2 is the control's FaceWindow property, which answers 0 without a face.
    const HWND face = static_cast<HWND>(ctl.GetLong(2));
    ASSERT_NE(face, 0u);
    EXPECT_EQ(GetParent(face), ctl.control_window()) << "the face fills the control's window";
    RECT r{};
    GetClientRect(face, &r);
    // 2400 twips are 160 pixels.
    EXPECT_EQ(r.right, 160);
    ctl.Move(3000, 1500, 3000, 1500);
    GetClientRect(face, &r);
    EXPECT_EQ(r.right, 200) << "the face follows the control";
    // Id 1 is the caption. The control keeps it and passes it on to the label, and both ends are
    // checked below.
    ctl.PutString(1, "Hello");
    std::string pressed;
    ctl.On("Pressed", [&](const zf::ControlEvent& e) { pressed = zwin::wide_to_ansi(e.args[0].bstrVal); });
    // The click lands on a button inside the face; the control's handler turns it into the Pressed
    // event with the caption as argument.
    za::click(za::find_by_text(face, "&Press"));
    EXPECT_EQ(pressed, "Hello");
    EXPECT_EQ(za::text(za::find_by_text(face, "Hello")), "Hello") << "the property reached the face's label";
  }
  // Lets COM drop its own hold on the library first, before the handle of this test is given up.
  CoFreeUnusedLibraries();
  FreeLibrary(face_library);
}

TEST_F(FormsActiveX, FocusEventsReachTheControlThatHoldsTheFocus) {
  HMODULE face_library = LoadLibraryA(ZV_FACE_CONTROL);
  ASSERT_NE(face_library, 0u);
  auto reg =
      reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(face_library, "DllRegisterServer")));
  ASSERT_EQ(reg(), S_OK);
  {
    TestForm form;
    zf::OleControl ctl(form, "Face1", "ZFACE.ZFaceCtrl.1", 3000, 1500, 2400, 1200);
    ASSERT_TRUE(ctl.created()) << std::hex << ctl.creation_result();
    std::vector<std::string> events;
    // Takes the base class, so the hosted control and the plain ones are watched in the same way
    // and write into one list. The order across controls can then be compared.
    auto watch = [&](zf::Control& c) {
      c.OnGotFocus = [&events, &c] { events.push_back("got " + c.Name()); };
      c.OnLostFocus = [&events, &c] { events.push_back("lost " + c.Name()); };
    };
    watch(ctl);
    watch(form.list);
    watch(form.check);
    form.Show();
    form.list.SetFocus();
    za::settle();
    // Clears what showing the form and the first focus change have left, so the next list holds
    // the move into the hosted control alone.
    events.clear();
    // The focus goes into the control's own window: the control has it.
    const HWND face = static_cast<HWND>(ctl.GetLong(2));
    za::click(za::find_by_text(face, "&Press"));
    // The button belongs to the face and not to the form, yet the form reports the hosted control
    // as the one that got the focus. The loss is reported before the gain.
    EXPECT_EQ(events, (std::vector<std::string>{"lost lstItems", "got Face1"}));
    events.clear();
    // A move inside the control is no move for the form.
    SetFocus(ctl.control_window());
    za::settle();
    // The streamed part is evaluated just when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(events.empty()) << events.front();
    form.check.SetFocus();
    za::settle();
    EXPECT_EQ(events, (std::vector<std::string>{"lost Face1", "got chkAuto"}));
  }
  CoFreeUnusedLibraries();
  FreeLibrary(face_library);
}

TEST(FormsLifecycle, WithoutAControlBoxTheTitleBarHasNoCloseBox) {
  TestForm form;
  form.Show();
  RECT r{};
  GetWindowRect(form.hwnd(), &r);
  // The close box sits at the right end of the title bar.
  const LPARAM at = MAKELPARAM(r.right - 8, r.top + 10);
  EXPECT_TRUE(form.ControlBox());
  // The hit test works on screen coordinates and is checked before the change too, which proves
  // that the point really lies on the close box.
  EXPECT_EQ(SendMessageA(form.hwnd(), WM_NCHITTEST, 0, at), HTCLOSE);
  form.SetControlBox(false);
  EXPECT_FALSE(form.ControlBox());
  EXPECT_NE(SendMessageA(form.hwnd(), WM_NCHITTEST, 0, at), HTCLOSE);
  // The minimize and maximize boxes must go together with the close box.
  EXPECT_EQ(GetWindowLongA(form.hwnd(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  form.SetControlBox(true);
  // Turning the control box on again brings the close box back to the same spot.
  EXPECT_EQ(SendMessageA(form.hwnd(), WM_NCHITTEST, 0, at), HTCLOSE);
}
