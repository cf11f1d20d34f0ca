// The front and back display beside a real scan control, with two
// "ZViewLib.ZView" views: the sides, loading files, the zones drawn with the
// mouse and the scan control's picking rectangles, and the scan's events.
#include <gtest/gtest.h>

#include <cstring>

#include "scan_form.h"
#include "test_files.h"
#include "win/ocx.h"
#include "win/ui/automation.h"

namespace zjobtest {
namespace {

using zctltest::Answer;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;
namespace automation = zwin::automation;

// A 24-bit BMP of `width` x `height` white pixels at 300 dpi.
std::string white_bmp(int width, int height) {
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  std::string b(54 + pixels, '\xFF');
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + pixels);
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);
  put32(34, pixels);
  put32(38, 11811);
  put32(42, 11811);
  put32(46, 0);
  put32(50, 0);
  return b;
}

VARIANT real(float v) {
  VARIANT a{};
  a.vt = VT_R4;
  a.fltVal = v;
  return a;
}

class DualDisplay : public ScanForm {
 protected:
  void SetUp() override {
    ScanForm::SetUp();
    for (const char* path : {ZV_VIEWLIB, ZV_DUALDISPLAY}) {
      libraries_.push_back(LoadLibraryA(path));
      ASSERT_NE(libraries_.back(), 0u) << path;
      ASSERT_EQ(zctltest::call_export(libraries_.back(), "DllRegisterServer"), S_OK);
    }
    ASSERT_TRUE(form_->move("Jobs1", RECT{340, 10, 590, 390})) << "clear of the display's views";
    ASSERT_EQ(form_->create("Dual1", "ZDualDisplayProject.ZDualDisplay", RECT{10, 40, 330, 280}), S_OK);
    ztest::write_file("C:\\PAGES\\wide.bmp", white_bmp(4500, 900));
    ztest::write_file("C:\\PAGES\\small.bmp", white_bmp(300, 200));
    handlers_["Dual1.PickFrontChange"] = [this] { events_.push_back("PickFrontChange"); };
    handlers_["Dual1.PickBackChange"] = [this] { events_.push_back("PickBackChange"); };
  }
  void TearDown() override {
    form_->remove("Dual1");
    for (HMODULE library : libraries_) FreeLibrary(library);
    ScanForm::TearDown();
  }
  void bind() {
    IDispatch* scan = form_->control("Scan1");
    ASSERT_EQ(put_object("Dual1", u"ZscanCtl", scan), 0);
    scan->Release();
  }
  // A view of the display (a new reference).
  IDispatch* view(int side) {
    auto hook = reinterpret_cast<IDispatch* (*)(IDispatch*, int)>(
        reinterpret_cast<void*>(GetProcAddress(libraries_[1], "ZDualDisplayView")));
    IDispatch* dual = form_->control("Dual1");
    IDispatch* v = hook(dual, side);
    dual->Release();
    return v;
  }
  float view_number(int side, const char16_t* name) {
    IDispatch* v = view(side);
    Answer a;
    zctltest::invoke(a, v, name, DISPATCH_PROPERTYGET);
    v->Release();
    if (a.hr != S_OK) return -1.0f;
    VARIANT f;
    VariantInit(&f);
    VariantChangeType(&f, &a.result, 0, VT_R4);
    return f.fltVal;
  }
  LONG view_put(int side, const char16_t* name, VARIANT value) {
    IDispatch* v = view(side);
    Answer a;
    zctltest::invoke(a, v, name, DISPATCH_PROPERTYPUT, {value});
    v->Release();
    return a.number();
  }
  HWND view_window(int side) { return static_cast<HWND>(static_cast<LONG>(view_number(side, u"hWnd"))); }
  bool view_enabled(int side) { return IsWindowEnabled(view_window(side)) != FALSE; }
  float scan_real(const char16_t* name) {
    Answer a;
    call(a, "Scan1", name, DISPATCH_PROPERTYGET);
    return a.result.vt == VT_R4 ? a.result.fltVal : -1.0f;
  }
  // The scanner reserved, so that the page size answers.
  void reserve() {
    ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value("Desk")), 0);
    ASSERT_EQ(put("Scan1", u"Action", short_value(1)), 0);
  }
  void show_front(const char* file) {
    ASSERT_EQ(put("Dual1", u"FilenameFront", text_value(file)), 0);
    automation::settle();
  }

  std::vector<HMODULE> libraries_;
  std::vector<std::string> events_;
};

TEST_F(DualDisplay, Sides) {
  EXPECT_EQ(number("Dual1", u"SideShowing"), 0);
  EXPECT_TRUE(IsWindowVisible(view_window(0)));
  EXPECT_FALSE(IsWindowVisible(view_window(1)));
  Answer both;
  call(both, "Dual1", u"SideShowing", DISPATCH_PROPERTYPUT, {long_value(2)});
  EXPECT_EQ(both.number(), 818);
  EXPECT_EQ(both.text, "This functionality not implemented yet");
  EXPECT_EQ(number("Dual1", u"SideShowing"), 0) << "refused, unchanged";
  EXPECT_EQ(put("Dual1", u"SideShowing", long_value(3)), 817);
  EXPECT_EQ(number("Dual1", u"SideShowing"), 3) << "stored before the layout refused it";
  ASSERT_EQ(put("Dual1", u"SideShowing", long_value(1)), 0);
  EXPECT_FALSE(IsWindowVisible(view_window(0)));
  ASSERT_TRUE(IsWindowVisible(view_window(1)));
  RECT view{}, whole{};
  GetWindowRect(view_window(1), &view);
  IDispatch* dual = form_->control("Dual1");
  IUnknown* unknown = nullptr;
  dual->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  GetWindowRect(COleControl::FromUnknown(unknown)->GetHwnd(), &whole);
  unknown->Release();
  dual->Release();
  EXPECT_EQ(view.right - view.left, whole.right - whole.left) << "the back view fills the control";
  EXPECT_EQ(view.bottom - view.top, whole.bottom - whole.top);
}

TEST_F(DualDisplay, Files) {
  show_front("C:\\PAGES\\small.bmp");
  EXPECT_GT(view_number(0, u"ActualWidth"), 0.0f);
  Answer missing;
  call(missing, "Dual1", u"FilenameFront", DISPATCH_PROPERTYPUT, {text_value("C:\\PAGES\\none.bmp")});
  EXPECT_EQ(missing.number(), 816);
  EXPECT_EQ(missing.text, "The file specified does not exist");
  Answer name;
  call(name, "Dual1", u"FilenameFront", DISPATCH_PROPERTYGET);
  EXPECT_EQ(name.str(), "C:\\PAGES\\small.bmp");
  EXPECT_GT(view_number(0, u"ActualWidth"), 0.0f) << "the front keeps its image";
  EXPECT_EQ(put("Dual1", u"FilenameFront", text_value("C:\\PAGES")), 816) << "a folder is no file";

  ASSERT_EQ(put("Dual1", u"FilenameBack", text_value("C:\\PAGES\\small.bmp")), 0);
  ASSERT_EQ(put("Dual1", u"FilenameBack", text_value("")), 0);
  Answer back;
  call(back, "Dual1", u"FilenameBack", DISPATCH_PROPERTYGET);
  EXPECT_EQ(back.str(), "C:\\PAGES\\small.bmp") << "the name stays";
  EXPECT_LE(view_number(1, u"ActualWidth"), 0.0f) << "the back view is cleared";
}

TEST_F(DualDisplay, WithoutAScanControl) {
  Answer a;
  call(a, "Dual1", u"UpdateDisplayControls", DISPATCH_METHOD);
  EXPECT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.result.vt, VT_EMPTY);
  Answer set;
  call(set, "Dual1", u"SetDisplayCtl", DISPATCH_METHOD, {bool_value(true)});
  EXPECT_EQ(set.number(), 91);
  IDispatch* other = form_->control("Jobs1");
  EXPECT_EQ(put_object("Dual1", u"ZscanCtl", other), 13);
  other->Release();
}

// A zone drawn with the mouse on the front view becomes the front picking
// rectangle; the scan control's side is put back.
TEST_F(DualDisplay, ZoneDrawnMovedAndDeleted) {
  bind();
  reserve();
  ASSERT_EQ(put("Scan1", u"ScanSideMode", short_value(1)), 0);
  show_front("C:\\PAGES\\wide.bmp");
  const HWND w = view_window(0);
  automation::drag(w, POINT{20, 10}, POINT{60, 30});
  automation::settle();
  ASSERT_EQ(events_, (std::vector<std::string>{"PickFrontChange"}));
  EXPECT_EQ(number("Scan1", u"ScanSideMode"), 1) << "restored";
  ASSERT_EQ(put("Scan1", u"ScanSideMode", short_value(0)), 0);
  EXPECT_EQ(number("Scan1", u"DevicePickingRect"), 1);
  const float left = scan_real(u"DevicePickingLeft");
  const float width = scan_real(u"DevicePickingWidth");
  EXPECT_GT(width, 0.0f);
  EXPECT_FLOAT_EQ(left, view_number(0, u"ZoneLeft"));
  EXPECT_EQ(view_number(0, u"BandingMode"), 4.0f) << "edit mode once there is a zone";

  // Moved past the page's width: back where the scanner has it, no event.
  events_.clear();

  automation::drag(w, POINT{40, 20}, POINT{300, 20});
  automation::settle();
  EXPECT_TRUE(events_.empty());
  EXPECT_FLOAT_EQ(view_number(0, u"ZoneLeft"), left);
  EXPECT_FLOAT_EQ(scan_real(u"DevicePickingLeft"), left);

  // Moved within the page: the event and the new place.
  automation::drag(w, POINT{40, 20}, POINT{50, 25});
  automation::settle();

  EXPECT_EQ(events_, (std::vector<std::string>{"PickFrontChange"}));
  EXPECT_GT(scan_real(u"DevicePickingLeft"), left);

  // The view has no key that deletes a zone: Delete on the active zone
  // changes nothing. The host deletes it through the view's ZoneAction.
  events_.clear();
  automation::click_at(w, POINT{45, 22});
  automation::press_key(VK_DELETE);
  automation::settle();
  ASSERT_EQ(view_number(0, u"ZoneCount"), 1.0f);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(number("Scan1", u"DevicePickingRect"), 1);
  // Deleted: picking off, create mode, the event.
  ASSERT_EQ(view_put(0, u"ZoneAction", short_value(1)), 0);
  automation::settle();
  EXPECT_EQ(view_number(0, u"ZoneCount"), 0.0f);
  EXPECT_EQ(events_, (std::vector<std::string>{"PickFrontChange"}));
  EXPECT_EQ(number("Scan1", u"DevicePickingRect"), 0) << "front picking off";
  EXPECT_EQ(view_number(0, u"BandingMode"), 5.0f) << "create mode again";
}

// With only one of width and height, showing gives the view a zone, while
// the restore after a bad move deletes it.
TEST_F(DualDisplay, ShowingAndRestoringDiffer) {
  bind();
  reserve();
  show_front("C:\\PAGES\\wide.bmp");
  ASSERT_EQ(put("Scan1", u"DevicePickingPixels", bool_value(true)), 0);
  ASSERT_EQ(put("Scan1", u"DevicePickingRect", bool_value(true)), 0);
  ASSERT_EQ(put("Scan1", u"DevicePickingLeft", real(100)), 0);
  ASSERT_EQ(put("Scan1", u"DevicePickingTop", real(50)), 0);
  ASSERT_EQ(put("Scan1", u"DevicePickingWidth", real(400)), 0);
  ASSERT_EQ(put("Scan1", u"DevicePickingHeight", real(0)), 0);
  Answer update;
  call(update, "Dual1", u"UpdateDisplayControls", DISPATCH_METHOD);
  EXPECT_EQ(update.hr, S_OK);
  EXPECT_EQ(view_number(0, u"ZoneCount"), 1.0f);
  EXPECT_EQ(view_number(0, u"ZoneUnits"), 2.0f);
  EXPECT_FLOAT_EQ(view_number(0, u"ZoneLeft"), 100.0f);
  EXPECT_EQ(view_number(1, u"ZoneCount"), 0.0f) << "the back has no picking";
  // A move of that zone past the page: the restore needs both, so it deletes.
  // (The view's zone is given a height so that the mouse can take it.)
  ASSERT_EQ(view_put(0, u"ZoneHeight", real(300)), 0);
  IDispatch* front = view(0);
  Answer refreshed;
  zctltest::invoke(refreshed, front, u"Refresh", DISPATCH_METHOD);
  front->Release();
  automation::settle();
  const HWND w = view_window(0);
  automation::drag(w, POINT{21, 14}, POINT{310, 14});
  automation::settle();
  EXPECT_EQ(view_number(0, u"ZoneCount"), 0.0f);
  EXPECT_EQ(number("Scan1", u"ScanSizePixels"), 1) << "the page was measured in the zone's unit";
  // The view reports the deletion as any other: picking goes off with it.
  EXPECT_EQ(events_, (std::vector<std::string>{"PickFrontChange"}));
  EXPECT_EQ(number("Scan1", u"DevicePickingRect"), 0);
}

// Both views are disabled while a batch runs, enabled at its end or on an
// error; no page reaches them without SetDisplayCtl.
TEST_F(DualDisplay, ScanEvents) {
  bind();
  std::vector<std::string> seen;
  handlers_["Scan1.PageEnd"] = [&] {
    seen.push_back(std::string(view_enabled(0) ? "on" : "off") + (view_enabled(1) ? "on" : "off"));
  };
  // The feeder's end comes as the Error event before BatchEnd; the form's
  // handler of BatchEnd runs before the display's, so what it sees is what
  // the Error left.
  handlers_["Scan1.Error"] = [&] { seen.push_back("error"); };
  handlers_["Scan1.BatchEnd"] = [&] {
    seen.push_back(std::string(view_enabled(0) ? "on" : "off") + (view_enabled(1) ? "on" : "off"));
  };
  scan();
  EXPECT_EQ(seen, (std::vector<std::string>{"offoff", "error", "onon"}));
  EXPECT_TRUE(view_enabled(0));
  EXPECT_TRUE(view_enabled(1));
  EXPECT_LE(view_number(0, u"ActualWidth"), 0.0f) << "not bound as a display: no page";

  Answer set;
  call(set, "Dual1", u"SetDisplayCtl", DISPATCH_METHOD, {bool_value(true)});
  EXPECT_EQ(set.hr, S_OK);
  EXPECT_NE(number("Scan1", u"DisplayCtl1"), 0);
  EXPECT_EQ(number("Scan1", u"DisplayCtl1"), static_cast<LONG>(view_number(0, u"Dispatch")));
  Answer unset;
  call(unset, "Dual1", u"SetDisplayCtl", DISPATCH_METHOD, {bool_value(false)});
  EXPECT_EQ(number("Scan1", u"DisplayCtl1"), 0);
  EXPECT_EQ(number("Scan1", u"DisplayCtl2"), 0);
}

// A preview as the scanning window runs one: the views are the scan
// control's displays, the page goes into a file named at its PageEnd, and
// at the end the display is given that file. The page handed over is
// drawn, and the file shows without an error.
TEST_F(DualDisplay, APreviewedPageIsDrawnAndItsFileShown) {
  bind();
  reserve();
  Answer set;
  call(set, "Dual1", u"SetDisplayCtl", DISPATCH_METHOD, {bool_value(true)});
  ASSERT_EQ(set.hr, S_OK);
  ASSERT_EQ(put("Jobs1", u"PreviewMode", bool_value(true)), 0);
  Answer extension;
  call(extension, "Scan1", u"IOStgFltExt", DISPATCH_PROPERTYGET);
  const std::string file = "C:\\ZIVRA\\LASTFRNT." + extension.str();
  handlers_["Scan1.PageEnd"] = [&] { EXPECT_EQ(put("Scan1", u"PEFileName", text_value(file.c_str())), 0); };
  std::vector<std::string> errors;
  handlers_["Scan1.Error"] = [&] { errors.push_back("error"); };
  ASSERT_EQ(put("Scan1", u"DeviceMethod", short_value(0)), 0) << "single";
  ASSERT_EQ(put("Scan1", u"Action", short_value(4)), 0);
  EXPECT_TRUE(errors.empty());
  const float width = view_number(0, u"ActualWidth");
  EXPECT_GT(width, 0.0f) << "the page reached the front view";
  automation::settle();  // the view paints the page
  ASSERT_EQ(put("Jobs1", u"PreviewMode", bool_value(false)), 0);
  call(set, "Dual1", u"SetDisplayCtl", DISPATCH_METHOD, {bool_value(false)});
  EXPECT_EQ(put("Dual1", u"FilenameFront", text_value(file.c_str())), 0) << "no error left from the paint";
  automation::settle();
  EXPECT_EQ(view_number(0, u"ActualWidth"), width);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace zjobtest
