// The pair picker hosted on a form as the correction dialog hosts it: its
// members late-bound by dispatch id, its events, the pointer on its picture
// area and its property bag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "ordered_bag.h"
#include "test_files.h"
#include "win/forms.h"
#include "win/ui/picture.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

constexpr DISPID kX = 0x6803005D, kXLower = 0x6803005C, kXUpper = 0x6803005B, kY = 0x68030059;
constexpr DISPID kXBase = 0x68030074, kYBase = 0x68030073, kXDev = 0x68030072, kYDev = 0x68030071;
constexpr DISPID kRefresh = 0x60030065, kNormalizedY = 0x60030070;

class Host : public zf::Form {
 public:
  Host() : zf::Form("Host", 9000, 6000) {}
};

class Picker : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_PAIRPICKER);
    ASSERT_NE(library_, 0u);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library_, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    zwin_test_message_box_policy(
        [](const char* text, const char* caption, UINT, void* out) {
          static_cast<std::vector<std::string>*>(out)->push_back(std::string(caption) + ": " + text);
          return IDOK;
        },
        &boxes_);
    form_ = std::make_unique<Host>();
    // The host's place and size, in whole pixels of the screen.
    picker_ = std::make_unique<zf::OleControl>(*form_, "ctrBrightnessContrast", "PairPickerProj.PairPicker", 1200,
                                               180, 3525, 3030);
    ASSERT_TRUE(picker_->created()) << std::hex << picker_->creation_result();
    form_->Show();
    picker_->OnEvent = [this](const zf::ControlEvent& e) {
      events_.push_back(e.args.empty() ? e.name : e.name + "(" + std::to_string(e.args[0].lVal) + ")");
    };
  }
  void TearDown() override {
    picker_.reset();
    form_.reset();
    zwin_test_message_box_policy(nullptr, nullptr);
    CoFreeUnusedLibraries();
    FreeLibrary(library_);
    CoUninitialize();
  }
  HWND picture() { return za::find_by_class(picker_->control_window(), "ZwinFormSurface"); }
  // The picker's drawing surface and one of its line shapes, as the face
  // form holds them.
  zf::PictureBox& surface() {
    zf::Form* face = zf::Form::of(picture());
    for (zf::Control* c : face->controls()) {
      if (c->Name() == "picMain") return dynamic_cast<zf::PictureBox&>(*c);
    }
    throw std::runtime_error("no picMain");
  }
  zf::LineShape& shape(const std::string& name) {
    for (zf::Control* c : surface().controls()) {
      if (c->Name() == name) return dynamic_cast<zf::LineShape&>(*c);
    }
    throw std::runtime_error("no " + name);
  }
  static std::vector<int> points(const zf::LineShape& l) { return {l.X1(), l.Y1(), l.X2(), l.Y2()}; }
  LONG normalized(LONG v) {
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = v;
    VARIANT r = picker_->Call(kNormalizedY, {arg});
    return r.lVal;
  }

  HMODULE library_ = 0;
  std::vector<std::string> boxes_;
  std::vector<std::string> events_;
  std::unique_ptr<Host> form_;
  std::unique_ptr<zf::OleControl> picker_;
};

struct PutCase {
  const char* what;
  DISPID id;
  LONG value;
  DISPID read;
  LONG expected;
  std::vector<std::string> events;
};

TEST_F(Picker, PutsKeepTheirRulesAndRaiseOnlyForAcceptedValues) {
  const PutCase cases[] = {
      {"X past the upper limit", kX, 101, kX, 60, {}},
      {"X at the upper limit", kX, 100, kX, 100, {"XAndOrYExtChanged"}},
      {"lower limit equal to the upper", kXLower, 100, kXLower, 0, {}},
      {"upper limit below X", kXUpper, 50, kX, 100, {}},
      {"upper limit back", kXUpper, 100, kXUpper, 100, {}},
      {"deviation -1", kXDev, -1, kXDev, 20, {}},
      {"deviation 0", kXDev, 0, kXDev, 0, {}},
      {"baseline outside", kXBase, 101, kXBase, 0, {}},
      {"baseline inside", kXBase, 90, kXBase, 90, {}},
      {"Y deviation -1", kYDev, -1, kYDev, 15, {}},
  };
  for (const PutCase& c : cases) {
    events_.clear();
    picker_->PutLong(c.id, c.value);
    EXPECT_EQ(picker_->GetLong(c.read), c.expected) << c.what;
    EXPECT_EQ(events_, c.events) << c.what;
  }
  EXPECT_TRUE(boxes_.empty());
  picker_->PutLong(kYBase, 150);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"PairPickerProj: Lower = 0\r\nUpper = 100\r\nInput = 150"}));
  EXPECT_EQ(picker_->GetLong(kYBase), 0);
}

TEST_F(Picker, NormalizedYReflectsAndRefreshRaisesTwice) {
  EXPECT_EQ(normalized(30), 70);
  EXPECT_EQ(normalized(0), 100);
  EXPECT_EQ(normalized(100), 0);
  for (LONG v = 0; v <= 100; ++v) EXPECT_EQ(normalized(normalized(v)), v);
  events_.clear();
  picker_->Call(kRefresh);
  EXPECT_EQ(events_, (std::vector<std::string>{"XAndOrYExtChanged", "XAndOrYExtChanged"}));
}

TEST_F(Picker, PressDragAndReleaseOnThePicture) {
  const HWND pic = picture();
  ASSERT_NE(pic, 0u);
  // Plot width 3525 - 1100 = 2425: pixel 121 is twip 1815, half-way.
  picker_->On("XAndOrYDragged", [this](const zf::ControlEvent&) { picker_->PutLong(kX, 10); });
  events_.clear();
  za::mouse_down(pic, {121, 60});
  EXPECT_EQ(picker_->GetLong(kX), 50);
  za::mouse_move(pic, {130, 60}, MK_LBUTTON);
  za::mouse_move(pic, {140, 60}, MK_LBUTTON);
  za::mouse_up(pic, {140, 60});
  // The pointer's moves (the release's own move too) each give one drag
  // step; a put of X inside the drag raises nothing.
  ASSERT_GE(events_.size(), 4u);
  EXPECT_EQ(events_.front(), "MouseDownLeftButton(3)");
  EXPECT_EQ(events_.back(), "MouseUpLeftButton(3)");
  for (size_t i = 1; i + 1 < events_.size(); ++i) EXPECT_EQ(events_[i], "XAndOrYDragged(3)");
  picker_->On("XAndOrYDragged", nullptr);
  // Left of the Y axis and below the X axis: the lower limits. On the Y
  // axis (pixel 40, twip 600) the same X as left of it; one pixel inside
  // (twip 615), the value of that point.
  za::mouse_down(pic, {25, 195});
  za::mouse_up(pic, {25, 195});
  EXPECT_EQ(picker_->GetLong(kX), 0);
  EXPECT_EQ(picker_->GetLong(kY), 0);
  picker_->PutLong(kX, 50);
  za::mouse_down(pic, {40, 60});
  za::mouse_up(pic, {40, 60});
  EXPECT_EQ(picker_->GetLong(kX), 0);
  za::mouse_down(pic, {41, 60});
  za::mouse_up(pic, {41, 60});
  EXPECT_EQ(picker_->GetLong(kX), 1) << "15 of 2425 twips";
}

TEST_F(Picker, APressInASlidersEndZoneKeepsXWithinItsLimits) {
  const HWND slider_x = za::find_by_class(picker_->control_window(), TRACKBAR_CLASSA, 0);
  ASSERT_NE(slider_x, 0u);
  events_.clear();
  // Within 9 pixels of the left end: a value below the limits, which the
  // put refuses; the trackbar then pages towards the press as its own
  // click does, and X follows the thumb through its scroll notice.
  za::click_at(slider_x, {2, 10});
  EXPECT_GE(picker_->GetLong(kX), 0);
  EXPECT_LT(picker_->GetLong(kX), 60);
  EXPECT_EQ(za::position(slider_x), picker_->GetLong(kX));
  ASSERT_GE(events_.size(), 2u);
  EXPECT_EQ(events_.front(), "MouseDownLeftButton(1)");
  EXPECT_EQ(events_.back(), "MouseUpLeftButton(1)");
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "XAndOrYExtChanged"), 0) << "the button is held";
}

TEST_F(Picker, ASliderDragRaisesADragStepForEachNoticeButTheFirst) {
  const HWND slider_x = za::find_by_class(picker_->control_window(), TRACKBAR_CLASSA, 0);
  ASSERT_NE(slider_x, 0u);
  picker_->Call(kRefresh);  // as the host does: the sliders in step with X and Y
  RECT thumb{};
  SendMessageA(slider_x, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT at{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  events_.clear();
  // Three moves of the thumb (three track notices), the release (the
  // thumb's position): the first notice is the press's own and silent.
  za::mouse_down(slider_x, at);
  for (int step = 1; step <= 3; ++step) za::mouse_move(slider_x, {at.x + 10 * step, at.y}, MK_LBUTTON);
  za::mouse_up(slider_x, {at.x + 30, at.y});
  EXPECT_EQ(events_, (std::vector<std::string>{"MouseDownLeftButton(1)", "XAndOrYDragged(1)", "XAndOrYDragged(1)",
                                               "XAndOrYDragged(1)", "MouseUpLeftButton(1)"}));
  EXPECT_EQ(picker_->GetLong(kX), za::position(slider_x));
  EXPECT_GT(picker_->GetLong(kX), 60);
  // The first notice after the release is silent, the next one a step.
  events_.clear();
  SendMessageA(slider_x, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_TRUE(events_.empty());
  SendMessageA(slider_x, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(events_, std::vector<std::string>{"XAndOrYDragged(1)"});
}

// The correction dialog's picker is 3528 x 3036 twips: its plot 2428 wide
// and 2086 high from (600, 200).
TEST_F(Picker, DrawingAtTheHostsSize) {
  surface().Move(0, 0, 3528, 3036);
  picker_->Call(kRefresh);
  // The axes, ticks and labels (0, 50 and 100 on both axes, placed by their
  // length) as the reference picture made once holds them.
  zwin::ui::Picture drawn;
  ASSERT_TRUE(zwin::ui::render_window(picker_->control_window(), &drawn));
  const std::string made = ztest::native("C:\\host_size.png");
  ASSERT_TRUE(zwin::ui::save_png(drawn, made));
  std::ostringstream reference, now;
  reference << std::ifstream(ZV_PICKER_REFERENCE, std::ios::binary).rdbuf();
  now << std::ifstream(made, std::ios::binary).rdbuf();
  EXPECT_TRUE(reference.str() == now.str()) << "the drawing differs from " << ZV_PICKER_REFERENCE << " (see " << made << ")";

  struct Corner {
    LONG x, y;
    std::vector<int> vertical, horizontal;
  };
  const Corner corners[] = {
      {50, 50, {1814, 1243, 1814, 2286}, {1814, 1243, 600, 1243}},
      {0, 0, {600, 2286, 600, 2286}, {600, 2286, 600, 2286}},
      {100, 100, {3028, 200, 3028, 2286}, {3028, 200, 600, 200}},
  };
  for (const Corner& c : corners) {
    picker_->PutLong(kX, c.x);
    picker_->PutLong(kY, c.y);
    EXPECT_EQ(points(shape("linCrossVert")), c.vertical) << c.x << "/" << c.y;
    EXPECT_EQ(points(shape("linCrossHorz")), c.horizontal) << c.x << "/" << c.y;
  }
  EXPECT_EQ(shape("linCrossVert").DrawMode, zf::vbXorPen);
  EXPECT_EQ(shape("linCrossVert").BorderStyle, zf::vbBSDot);

  // No X deviation: no box, the baseline marker stays.
  picker_->PutLong(kXBase, 50);
  picker_->PutLong(kYBase, 50);
  picker_->PutLong(kXDev, 0);
  UpdateWindow(picture());  // the box is placed when the surface paints
  for (const char* line : {"linBoxTop", "linboxBottom", "linBoxLeft", "linBoxRight"}) {
    EXPECT_FALSE(shape(line).Visible()) << line;
  }
  EXPECT_TRUE(shape("linBaseHorz").Visible());
  EXPECT_EQ(points(shape("linBaseHorz")), (std::vector<int>{1814, 1243, 1814, 2286}));
  EXPECT_EQ(points(shape("linBaseVert")), (std::vector<int>{600, 1243, 1814, 1243}));
  // Baseline 90 with a deviation of 20: the box runs from 70 to 100, not 110.
  picker_->PutLong(kXBase, 90);
  picker_->PutLong(kXDev, 20);
  UpdateWindow(picture());
  EXPECT_TRUE(shape("linBoxTop").Visible());
  const int x70 = static_cast<int>(600 + 2428.0f * 70 / 100), x100 = 3028;
  const int y65 = static_cast<int>(200 + 2086.0f * (100 - 65) / 100), y35 = static_cast<int>(200 + 2086.0f * 65 / 100);
  EXPECT_EQ(points(shape("linBoxTop")), (std::vector<int>{x70, y65, x100, y65}));
  EXPECT_EQ(points(shape("linboxBottom")), (std::vector<int>{x70, y35, x100, y35}));
  EXPECT_EQ(shape("linBoxLeft").X1(), x70);
  EXPECT_EQ(shape("linBoxRight").X1(), x100);
  EXPECT_EQ(shape("linBoxTop").BorderWidth, 3);
}

TEST_F(Picker, PropertyBagWritesOnlyWhatDiffersFromItsDefault) {
  IPersistPropertyBag* bag = nullptr;
  ASSERT_EQ(picker_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  OrderedBag fresh;
  ASSERT_EQ(bag->Save(&fresh, TRUE, TRUE), S_OK);
  std::vector<std::string> names = fresh.names();
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"XBaseline", "YBaseline"}))
      << "a new instance has baselines 0 and writes them";
  EXPECT_EQ(picker_->GetLong(kXBase), 0);

  OrderedBag extent_only;
  ASSERT_EQ(bag->Load(&extent_only, nullptr), S_OK);
  EXPECT_EQ(picker_->GetLong(kX), 60);
  EXPECT_EQ(picker_->GetLong(kY), 60);
  EXPECT_EQ(picker_->GetLong(kXDev), 20);
  EXPECT_EQ(picker_->GetLong(kYDev), 15);
  EXPECT_EQ(picker_->GetLong(kXBase), 50);
  EXPECT_EQ(picker_->GetLong(kYBase), 50);
  EXPECT_EQ(picker_->GetLong(kXUpper), 100);

  picker_->PutLong(kYBase, 70);
  OrderedBag saved;
  ASSERT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
  names = saved.names();
  EXPECT_EQ(names.back(), "YBaseline");
  EXPECT_EQ(std::count(names.begin(), names.end(), "XBaseline"), 0);
  picker_->PutLong(kYBase, 20);
  ASSERT_EQ(bag->Load(&saved, nullptr), S_OK);
  EXPECT_EQ(picker_->GetLong(kYBase), 70);
  bag->Release();
}

}  // namespace
