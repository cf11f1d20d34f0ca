// The tabbed settings beside a real scan control and image-processing
// control whose session chains the test modules: switching functions page
// by page, the snapshots, the error line and the tabs.
#include <gtest/gtest.h>

#include <filesystem>

#include "scan_form.h"
#include "test_modules.h"
#include "win/ocx.h"
#include "win/ui/automation.h"

namespace zjobtest {
namespace {

using zctltest::Answer;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;
namespace automation = zwin::automation;

constexpr DWORD kBlackBorder = 0x1005, kDeshade = 0x1006, kLines = 0x1007, kDeskew = 0x1008;

// Puts the whole chain on one form: a scan control with an open source, the image-processing
// control bound to it, the test modules loaded into that control's session, and the tabbed control
// last. Tests call bind themselves, because binding already causes events.
class Tabbed : public ScanForm {
 protected:
  void SetUp() override {
    chain_ = zctlmod::chain({kBlackBorder, kDeshade, kLines, kDeskew});
    ScanForm::SetUp();
    for (const char* path : {ZV_ZIMGP, ZV_TABBED}) {
      libraries_.push_back(LoadLibraryA(path));
      ASSERT_NE(libraries_.back(), 0u) << path;
      ASSERT_EQ(zctltest::call_export(libraries_.back(), "DllRegisterServer"), S_OK);
    }
    ASSERT_TRUE(form_->move("Jobs1", RECT{500, 300, 540, 340}));
    ASSERT_EQ(form_->create("Imgp1", "ZIMGP.ZImgpCtrl.1", RECT{550, 300, 578, 328}), S_OK);
    // This number is what links the two controls; a second image-processing control on the form
    // stays unbound.
    ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(number("Imgp1", u"Dispatch"))), 0);
    ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value("Desk")), 0);
    ASSERT_EQ(put("Scan1", u"Action", short_value(1)), 0);
    session_handle_ = static_cast<HANDLE>(number("Imgp1", u"PrivateEngine"));
    ASSERT_NE(session_handle_, 0u);
    for (DWORD group : {kBlackBorder, kDeshade, kLines}) ASSERT_EQ(zctlmod::load(session_handle_, group), 0);
    // The derived fixture turns deskew_capable_ off to get a source that cannot deskew.
    ASSERT_EQ(zctlmod::load(session_handle_, kDeskew, deskew_capable_), 0);
    ASSERT_EQ(form_->create("Tabs1", "ZTabbedDialog.IZTabbedDialog", RECT{10, 40, 470, 320}), S_OK);
    handlers_["Tabs1.SettingsUpdate"] = [this] { events_.push_back("SettingsUpdate"); };
    // The arguments come by reference and are good only during the event, so they are copied into
    // text at once, such as "ZTabError 20048 ..." with the description after the number. The
    // handler registered above for SettingsUpdate is also run from here.
    form_->on_event([this](const zv::container::Event& e) {
      if (e.control == "Tabs1" && e.name == "ZTabError")
        events_.push_back("ZTabError " + std::to_string(*e.args[0].plVal) + " " +
                          zwin::com::ansi_from_bstr(*e.args[1].pbstrVal));
      if (auto found = handlers_.find(e.control + "." + e.name); found != handlers_.end()) found->second();
    });
  }
  // The controls go before their libraries are freed, since their code lives there. The form can
  // be null when the set-up stopped early.
  void TearDown() override {
    if (form_ != nullptr) {
      form_->remove("Tabs1");
      form_->remove("Imgp1");
    }
    ScanForm::TearDown();
    for (HMODULE library : libraries_) FreeLibrary(library);
  }
  // Binds the scan control, then the image-processing control, as the
  // server does; the error line's events on the way are left out.
  void bind(const char* imgp = "Imgp1", bool keep_events = false) {
    // The first put finds no image-processing control yet and reports that as an error, so the
    // events are dropped at the end unless the test wants them.
    for (auto [property, control] : {std::pair{u"ZScanCtl", "Scan1"}, std::pair{u"ZImgpCtl", imgp}}) {
      IDispatch* d = form_->control(control);
      ASSERT_EQ(put_object("Tabs1", property, d), 0);
      d->Release();
    }
    if (std::string(imgp) == "Imgp1" && !keep_events) events_.clear();
  }
  HWND face() {
    // The reference from control() is released here; the window stays valid because the form still
    // holds the control.
    IDispatch* d = form_->control("Tabs1");
    IUnknown* unknown = nullptr;
    d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    const HWND w = COleControl::FromUnknown(unknown)->GetHwnd();
    unknown->Release();
    d->Release();
    return w;
  }
  HWND tabs() { return automation::find_by_class(face(), "SysTabControl32"); }
  // Goes to tab `n` (1-based position) as a person does: a click on the
  // first tab, then the arrow keys (the strip is one row, wider than it).
  void click_tab(int n) {
    RECT r{};
    SendMessageA(tabs(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    automation::click_at(tabs(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // Tab 6 takes five key presses, and every page on the way is selected in turn. Passing a page
    // whose function is on moves the check box and so counts as a change.
    for (int i = 1; i < n; ++i) automation::press_key(VK_RIGHT);
    automation::settle();
  }
  HWND enable_box() { return automation::find_by_text(face(), "Enable"); }
  void click_enable() {
    automation::click(enable_box());
    automation::settle();
  }
  bool checked() { return SendMessageA(enable_box(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(tabs(), TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(tabs(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.push_back(text);
    }
    return out;
  }
  // The snapshot files of the temporary folder.
  static int snapshot_files() {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(zwin::native_path(folder))) {
      // Finding "zvr" at position 0 is a test for the prefix. The folder is shared with other
      // programs, so tests compare with a count taken beforehand.
      if (entry.path().filename().string().rfind("zvr", 0) == 0) ++n;
    }
    return n;
  }

  bool deskew_capable_ = true;
  HANDLE session_handle_ = 0;
  std::vector<HMODULE> libraries_;
  std::vector<std::string> events_;
};

TEST_F(Tabbed, LineRemovalSwitchesBothOfItsFunctions) {
  bind();
  click_tab(6);
  EXPECT_FALSE(checked());
  click_enable();

  EXPECT_EQ(number("Imgp1", u"HorzLineRemoval"), 1);
  EXPECT_EQ(number("Imgp1", u"VertLineRemoval"), 1);
  // Switched off directly at the control, which the page does not notice; leaving the tab and
  // coming back makes it read both properties again.
  ASSERT_EQ(put("Imgp1", u"VertLineRemoval", bool_value(false)), 0);
  click_tab(1);
  click_tab(6);
  EXPECT_FALSE(checked()) << "with only one of them on the page reads as off";
}

// No change, no event; a move from a page whose function is on to one whose
// function is off is a change; Cancel goes back to the snapshot.
TEST_F(Tabbed, ApplyAndCancel) {
  bind();
  Answer a;
  call(a, "Tabs1", u"SettingsApply", DISPATCH_METHOD);
  call(a, "Tabs1", u"SettingsCancel", DISPATCH_METHOD);
  EXPECT_TRUE(events_.empty());

  // Set past the tabbed control, so it becomes visible only when page 2 is read.
  ASSERT_EQ(put("Imgp1", u"BlackBorder", bool_value(true)), 0);
  click_tab(2);
  ASSERT_TRUE(checked());
  click_tab(3);
  EXPECT_FALSE(checked());
  Answer apply;
  call(apply, "Tabs1", u"SettingsApply", DISPATCH_METHOD);
  EXPECT_EQ(apply.hr, S_OK);
  EXPECT_EQ(events_, (std::vector<std::string>{"SettingsUpdate"}));

  // Arriving on page 2 moves the box from off to on, and this first change after the apply takes a
  // snapshot with BlackBorder on. The click then switches it off, and the cancel brings back the
  // 1.
  click_tab(2);
  click_enable();
  EXPECT_EQ(number("Imgp1", u"BlackBorder"), 0);
  Answer cancel;
  call(cancel, "Tabs1", u"SettingsCancel", DISPATCH_METHOD);
  EXPECT_EQ(cancel.hr, S_OK);
  EXPECT_EQ(number("Imgp1", u"BlackBorder"), 1) << "back to the snapshot";
  EXPECT_TRUE(checked());
  EXPECT_EQ(events_.size(), 1u) << "cancel raises nothing";
}

// The function's own dialog: Cancel leaves the Enable box as it was, OK
// reads the function again (here switched off behind the page's back).
TEST_F(Tabbed, CustomizeCancelKeepsTheBoxOkReadsItAgain) {
  bind();
  click_tab(1);
  click_enable();
  ASSERT_TRUE(checked());
  // The box now says on while the property says off, so the two cases can be told apart by whether
  // the property was read again.
  ASSERT_EQ(put("Imgp1", u"SkewCorrect", bool_value(false)), 0);
  struct Case {
    int button;
    bool checked_after;
  };
  // Cancel has to come first: OK clears the box, and the difference between box and property would
  // be gone.
  for (const Case c : {Case{IDCANCEL, true}, Case{IDOK, false}}) {
    std::string caption;
    // The script is set up before the click, because the dialog runs while the click is still
    // being handled. That no script is pending afterwards shows that the dialog did open.
    automation::on_dialog([&](HWND dialog) {
      char text[64] = "";
      GetWindowTextA(dialog, text, sizeof text);
      caption = text;
      automation::click(automation::find_control(dialog, c.button));
    });
    automation::click(automation::find_by_text(face(), "Customize..."));
    automation::settle();
    EXPECT_EQ(caption, "Deskew Properties");
    EXPECT_EQ(automation::pending_scripts(), 0u);
    EXPECT_EQ(checked(), c.checked_after) << "button " << c.button;
  }
  // A script left over from a dialog that never opened would refer to locals that no longer exist.
  automation::clear_scripts();
}

TEST_F(Tabbed, AnImageProcessingControlTheScanDidNotBind) {
  // The second control has the right class, so the put itself succeeds. It fails in use, because
  // the scan control's ImageProcCtl still names Imgp1.
  ASSERT_EQ(form_->create("Imgp2", "ZIMGP.ZImgpCtrl.1", RECT{580, 300, 598, 328}), S_OK);
  bind("Imgp2");
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "ZTabError 20048 Control required for this function not connected");
  EXPECT_EQ(automation::find_by_text(face(), "Control required for this function not connected") != 0, true);
  EXPECT_FALSE(IsWindowEnabled(enable_box()));
  // The fixture's tear-down removes only Tabs1 and Imgp1 of the controls created for these tests.
  form_->remove("Imgp2");
}

class TabbedWithoutDeskew : public Tabbed {
 protected:
  void SetUp() override {
    // Has to be set before the base set-up, which loads the deskew module with this value.
    deskew_capable_ = false;
    Tabbed::SetUp();
  }
};

// The first page reads its function as soon as the controls are bound.
TEST_F(TabbedWithoutDeskew, TheSourceCannotDeskew) {
  // The events are kept, since the expected error occurs during the binding itself.
  bind("Imgp1", true);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "ZTabError 20027 Function not available with source \"Desk\"");
  EXPECT_FALSE(IsWindowEnabled(enable_box()));
  click_tab(2);
  EXPECT_TRUE(IsWindowEnabled(enable_box())) << "the next page clears the error";
  // Number 0 with no description tells the host that the error is gone; the blank at the end is
  // the separator of the recorded text.
  EXPECT_EQ(events_.back(), "ZTabError 0 ");
}

// Each put of a bound control leaves one snapshot file per control; they go
// with the control.
TEST_F(Tabbed, SnapshotFiles) {
  const int before = snapshot_files();
  bind();
  // Binding again replaces each file with a new one, so the count rises by two and not by four.
  bind();
  EXPECT_EQ(snapshot_files(), before + 2);
  form_->remove("Tabs1");
  EXPECT_EQ(snapshot_files(), before);
}

TEST_F(Tabbed, TabsComeAndGoByTheirNames) {
  const std::vector<std::string> all = {"&Deskew",          "&Black Border Removal", "&Shade Removal",
                                        "S&peckle Removal", "&Image Filtering",      "&Line Removal",
                                        "S&treak Removal",  "&Endorsing"};
  EXPECT_EQ(captions(), all);
  ASSERT_EQ(put("Tabs1", u"TabEnabled", VARIANT{}), -1) << "needs its index";
  // The index is the tag and not the position: once 2 is gone, Shade Removal stands second but is
  // still removed as 3.
  for (SHORT gone : {2, 3}) {
    Answer a;
    call(a, "Tabs1", u"TabEnabled", DISPATCH_PROPERTYPUT, {short_value(gone), bool_value(false)});
    EXPECT_EQ(a.hr, S_OK);
  }
  std::vector<std::string> six = all;
  six.erase(six.begin() + 1, six.begin() + 3);
  EXPECT_EQ(captions(), six);
  EXPECT_EQ(number("Tabs1", u"TabEnabled", {short_value(3)}), 0);
  EXPECT_EQ(number("Tabs1", u"TabEnabled", {short_value(4)}), 1);
  // Put back in reverse order, to show that the place comes from the tag. First 3 goes in before
  // 4, then 2 before 3.
  for (SHORT back : {3, 2}) {
    Answer a;
    call(a, "Tabs1", u"TabEnabled", DISPATCH_PROPERTYPUT, {short_value(back), bool_value(true)});
    EXPECT_EQ(a.hr, S_OK);
  }
  EXPECT_EQ(captions(), all);
  // No greater tag is left to insert before, so this covers adding at the end of the strip.
  Answer last;
  call(last, "Tabs1", u"TabEnabled", DISPATCH_PROPERTYPUT, {short_value(8), bool_value(false)});
  call(last, "Tabs1", u"TabEnabled", DISPATCH_PROPERTYPUT, {short_value(8), bool_value(true)});
  EXPECT_EQ(last.hr, S_OK) << "the last tab comes back too";
  EXPECT_EQ(captions(), all);
}

}  // namespace
}  // namespace zjobtest
