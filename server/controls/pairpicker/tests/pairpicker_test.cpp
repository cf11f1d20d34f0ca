// The pair picker hosted on a form as the correction dialog hosts it: its
// members late-bound by dispatch id, its events, the pointer on its picture
// area and its property bag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ordered_bag.h"
#include "win/forms.h"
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
  // Left of the Y axis and below the X axis: the lower limits; on the
  // left edge the same X as just inside.
  za::mouse_down(pic, {10, 195});
  za::mouse_up(pic, {10, 195});
  EXPECT_EQ(picker_->GetLong(kX), 0);
  EXPECT_EQ(picker_->GetLong(kY), 0);
  za::mouse_down(pic, {40, 60});
  za::mouse_up(pic, {40, 60});
  const LONG on_edge = picker_->GetLong(kX);
  za::mouse_down(pic, {41, 60});
  za::mouse_up(pic, {41, 60});
  EXPECT_EQ(picker_->GetLong(kX), on_edge);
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
