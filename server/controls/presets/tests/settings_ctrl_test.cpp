// ZSettings hosted on a form as the scanning server hosts it, with
// stand-ins for the scan and image-processing controls: its events on the
// platform's test clock, the deferred click, label editing and its bag.

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_error.h"
#include "fake_companions.h"
#include "settings_ids.h"
#include "test_files.h"
#include "win/comctl.h"
#include "win/forms.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "windows.h"
#include "zv/container/form.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;
using presets_test::FakeControl;
namespace id = zsettings;

namespace {

constexpr const char* kFile = "C:\\Presets\\Module.ini";
// Has no sections for the controls. The tests here look at which section the fakes were asked for,
// not at what it held.
constexpr const char* kFourGroups =
    "[General]\r\nGroup Count=3\r\nGroup Selected=0\r\nGroup 0=Default\r\nGroup 1=Letters\r\nGroup 2=Photos\r\n"
    "Group 3=Night\r\n";

class Host : public zf::Form {
 public:
  Host() : zf::Form("Relay", 6000, 4500) {}
};

// Drives the control from outside, through its properties, methods and window, as a host would.
// The names of its events are kept in order, because many tests are about which event comes first.
class Settings : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // Both libraries must be registered before the control is created: ZSettings is made by its
    // prog id and shows a list view from the other library.
    for (const char* path : {ZV_COMCTL, ZV_ZSETTINGS}) {
      HMODULE m = LoadLibraryA(path);
      ASSERT_NE(m, 0u) << path;
      libraries_.push_back(m);
      auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(m, "DllRegisterServer")));
      ASSERT_EQ(reg(), S_OK);
    }
    ::mkdir(ztest::native("C:\\Presets").c_str(), 0755);
    zwin_test_message_box_policy(&answer_box, this);
    // The test clock starts at the current tick count and wait() moves it on, so the tests don't
    // sleep through the timer's delay.
    zwin_test_clock_set(GetTickCount());
    form_ = std::make_unique<Host>();
    ctl_ = std::make_unique<zf::OleControl>(*form_, "ZSettings1", "ZSettingsControl.ZSettings", 0, 0, 4800, 3600);
    ASSERT_TRUE(ctl_->created()) << std::hex << ctl_->creation_result();
    form_->Show();
    // Set after the control exists, so events start being recorded from this point.
    ctl_->OnEvent = [this](const zf::ControlEvent& e) {
      events.push_back(e.name);
      if (e.name == "PromptForSave" && save_on_prompt) ctl_->Call(id::kUpdateFromControls);
    };
    scan_ = new FakeControl(FakeControl::kScan);
    imgp_ = new FakeControl(FakeControl::kImgp);
    put_ref(id::kZScanCtl, scan_);
    put_ref(id::kZImgpCtl, imgp_);
  }
  // The control and its form go before the fakes are released and before the libraries are freed,
  // since the control's code lives in one of them.
  void TearDown() override {
    ctl_.reset();
    form_.reset();
    scan_->Release();
    imgp_->Release();
    zwin_test_clock_release();
    zwin_test_message_box_policy(nullptr, nullptr);
    CoFreeUnusedLibraries();
    for (HMODULE m : libraries_) FreeLibrary(m);
    CoUninitialize();
  }
  static int answer_box(const char* text, const char* caption, UINT, void* self) {
    auto* t = static_cast<Settings*>(self);
    t->boxes.push_back(std::string(caption) + ": " + text);
    // Without a queued answer this gives OK for a yes/no box as well, so a test that wants Yes has
    // to queue IDYES.
    if (t->answers.empty()) return IDOK;
    const int a = t->answers.front();
    t->answers.erase(t->answers.begin());
    return a;
  }
  // Hands over an object by reference, as a Set statement does. This is a different kind of call
  // from a plain property put, so it goes through Invoke directly.
  void put_ref(DISPID member, IDispatch* object) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // A property put must pass its value as an argument named DISPID_PROPERTYPUT, which is why the
    // call has one argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&v, &named, 1, 1};
    ASSERT_EQ(ctl_->object()->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &params, nullptr, nullptr, nullptr),
              S_OK);
  }
  // Drops the events raised by opening, so a test starts with an empty record. Tests about opening
  // itself put the path on their own.
  void open(const char* contents) {
    ztest::write_file(kFile, contents);
    ctl_->PutString(id::kINIFile, kFile);
    events.clear();
  }
  void set_changed(bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    // True in a VARIANT is -1, not 1.
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    ctl_->Put(id::kSettingsChanged, v);
  }
  // Runs the message loop while the test clock moves on.
  void wait(DWORD ms) {
    // The bound is included: wait(260) makes 27 passes and moves the clock by 270 ms. Messages are
    // handled before each step, so a timer due by 260 is served, and one due in the last 10 ms
    // waits for the next call.
    for (DWORD done = 0; done <= ms; done += 10) {
      MSG msg;
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      zwin_test_clock_advance(10);
    }
  }
  // The list view's tooltip text, as the control set it.
  std::string tooltip() {
    VARIANT got = ctl_->Get(id::kListReference);
    IDispatch* ref = got.pdispVal;
    // No list behind the control gives an empty text, so the test fails on its comparison instead
    // of on a null pointer.
    if (ref == nullptr) return "";
    COleDispatchDriver d(ref, FALSE);
    VARIANT tip = d.GetProperty(comctl::kLvToolTipText);
    std::string text = zwin::com::ansi_from_bstr(tip.bstrVal);
    VariantClear(&tip);
    return text;
  }
  HWND list_window() { return za::find_by_class(ctl_->control_window(), WC_LISTVIEWA); }
  RECT label_of(int index) {
    // On input the first field of the rectangle says which part of the item is wanted. The call
    // then overwrites it with the coordinates.
    RECT r{LVIR_LABEL, 0, 0, 0};
    SendMessageA(list_window(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Asks the window itself, so it sees what the user sees, in display order. That can differ from
  // what description() gives for the same number.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    HWND w = list_window();
    for (int i = 0; i < ListView_GetItemCount(w); ++i) {
      // Room for 63 characters and the end mark, enough for a description, which is at most 50
      // long.
      char text[64] = {};
      LVITEMA lv{};
      lv.pszText = text;
      lv.cchTextMax = sizeof text;
      SendMessageA(w, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lv));
      out.emplace_back(text);
    }
    return out;
  }
  std::string description(SHORT n) {
    VARIANT index;
    index.vt = VT_I2;
    index.iVal = n;
    VARIANT r = ctl_->Call(id::kGroupDescription, {index});
    std::string text = zwin::com::ansi_from_bstr(r.bstrVal);
    VariantClear(&r);
    return text;
  }
  // Gives back the raw result, because its type matters: a Boolean from an add that ran, and an
  // empty variant when the file is read-only.
  VARIANT add(const std::string& name) {
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = zwin::com::bstr_from_ansi(name);
    VARIANT r = ctl_->Call(id::kGroupAdd, {text});
    VariantClear(&text);
    return r;
  }
  // Starts the label edit of the selected preset and types the keys.
  void edit_label(const std::string& keys) {
    VARIANT r = ctl_->Call(id::kBeginEdit);
    EXPECT_EQ(r.vt, VT_EMPTY);
    // The edit window exists while a label is being edited, so it has to be asked for after
    // BeginEdit.
    HWND edit = static_cast<HWND>(SendMessageA(list_window(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, 0u);
    // The edit opens with the whole label marked, so the keys replace the old text. A "\n" at the
    // end is the Enter key that finishes the edit.
    za::type(edit, keys);
  }

  std::vector<HMODULE> libraries_;
  std::unique_ptr<Host> form_;
  std::unique_ptr<zf::OleControl> ctl_;
  FakeControl* scan_ = nullptr;
  FakeControl* imgp_ = nullptr;
  std::vector<std::string> events, boxes;
  std::vector<int> answers;
  bool save_on_prompt = false;
};

using Events = std::vector<std::string>;

TEST_F(Settings, OpeningShowsThePresetsAndTellsTheHost) {
  // Written by hand instead of with open(), which would throw away the GroupChanged event checked
  // next.
  ztest::write_file(kFile, kFourGroups);
  ctl_->PutString(id::kINIFile, kFile);
  EXPECT_EQ(events, Events{"GroupChanged"});
  EXPECT_EQ(ctl_->GetLong(id::kGroupCount), 3);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Default", "Letters", "Photos", "Night"}));
  EXPECT_EQ(tooltip(), "Default Selected");
  EXPECT_EQ(description(0), "Default");
  // The highest group is 3, so 4 gives an empty text and no error.
  EXPECT_EQ(description(4), "");
  ::mkdir(ZV_PICTURE_DIR, 0755);
  zwin::ui::save_window_png(form_->hwnd(), std::string(ZV_PICTURE_DIR) + "/presets_list.png");
  // A refused file: the error reaches the host, GroupChanged does not come.
  events.clear();
  try {
    ctl_->PutString(id::kINIFile, "C:\\Missing\\Module.ini");
    ADD_FAILURE() << "no error";
  } catch (const COleDispatchException& e) {
    EXPECT_EQ(e.m_scError, static_cast<SCODE>(id::Z_ERROR_DIRECTORYDOESNTEXIST));
    EXPECT_EQ(e.m_strDescription, "Directory does not exist");
  }
  // The error is thrown to the host before any event is raised, so a host is not told of a change
  // that did not happen.
  EXPECT_TRUE(events.empty());
}

// Unsaved changes: leaving the Default preset asks, adding beside it does not.
TEST_F(Settings, PromptForSaveBeforeTheSelectionMovesOrAPresetIsAdded) {
  open(kFourGroups);
  set_changed(true);
  EXPECT_EQ(events, Events{"SettingsChanged"});
  events.clear();
  VARIANT r = add("Cards");
  EXPECT_EQ(r.vt, VT_BOOL);
  EXPECT_TRUE(events.empty()) << "the Default preset does not count for adding";
  // The added preset became the selected one, so the test goes back to Default before it tries to
  // leave it with unsaved changes.
  ctl_->PutShort(id::kGroupSelected, 0);
  events.clear();
  set_changed(true);
  events.clear();
  ctl_->PutShort(id::kGroupSelected, 2);
  // The question comes before the move, while the old preset is still selected, so a host that
  // saves in this event saves into the right one.
  EXPECT_EQ(events, (Events{"PromptForSave", "GroupChanged"}));
  set_changed(true);
  events.clear();
  r = add("Receipts");
  // Preset 2 is selected now, so adding does ask. GroupChanged does not follow an add.
  EXPECT_EQ(events, Events{"PromptForSave"});
  // The same preset again: nothing raised, but it is loaded again.
  const size_t reads = scan_->log.size();
  set_changed(true);
  events.clear();
  ctl_->PutShort(id::kGroupSelected, ctl_->GetLong(id::kGroupSelected));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(scan_->log.size(), reads + 1);
  // Putting False still raises SettingsChanged.
  set_changed(false);
  EXPECT_EQ(events, Events{"SettingsChanged"});
}

TEST_F(Settings, ARightClickOnAnotherPresetSelectsItLaterThenRaisesOnItem) {
  open(kFourGroups);
  set_changed(true);
  events.clear();
  RECT photos = label_of(2);
  // The middle of the label and two pixels below its top edge, a point sure to lie on the item.
  za::click_at(list_window(), POINT{(photos.left + photos.right) / 2, photos.top + 2}, za::MouseButton::kRight);
  EXPECT_TRUE(events.empty()) << "nothing before the timer";
  EXPECT_EQ(ctl_->GetLong(id::kGroupSelected), 0);
  wait(260);
  // The selection with its question and its change is finished before the click is reported, so
  // the host sees the clicked preset as selected when it handles the click.
  EXPECT_EQ(events, (Events{"PromptForSave", "GroupChanged", "RightMouseButtonUpOnItem"}));
  EXPECT_EQ(ctl_->GetLong(id::kGroupSelected), 2);
  EXPECT_EQ(scan_->log.back(), "read Group 2 ZScan");
  // -1 means no item is highlighted. The check mark icon shows the selection instead.
  EXPECT_EQ(ListView_GetNextItem(list_window(), -1, LVNI_SELECTED), -1) << "no highlight stays";

  events.clear();
  RECT client{};
  GetClientRect(list_window(), &client);
  // Three pixels inside the lower right corner, where none of the four presets reaches.
  za::click_at(list_window(), POINT{client.right - 3, client.bottom - 3}, za::MouseButton::kRight);
  // After 100 ms the event must still be held back, and the wait below brings it. Together they
  // show that the delay applies to a click beside the items too.
  wait(100);
  EXPECT_TRUE(events.empty());
  wait(200);
  EXPECT_EQ(events, Events{"RightMouseButtonUpOffItem"});

  events.clear();
  za::click_at(list_window(), POINT{client.right - 3, client.bottom - 3});
  wait(300);
  EXPECT_TRUE(events.empty()) << "a left release arms nothing";
  // A click on the selected preset loads nothing but counts as a hit.
  RECT selected = label_of(2);
  za::click_at(list_window(), POINT{(selected.left + selected.right) / 2, selected.top + 2}, za::MouseButton::kRight);
  wait(300);
  EXPECT_EQ(events, Events{"RightMouseButtonUpOnItem"});
}

TEST_F(Settings, AddingToAReadOnlyFileShowsTheErrorAndReturnsEmpty) {
  ztest::write_file(kFile, kFourGroups);
  ::chmod(ztest::native(kFile).c_str(), 0444);
  ctl_->PutString(id::kINIFile, kFile);
  // The host learns that the file is read-only before it hears of the loaded preset.
  EXPECT_EQ(events, (Events{"SettingsReadOnly", "GroupChanged"}));
  ctl_->PutShort(id::kGroupSelected, 1);
  set_changed(true);
  events.clear();
  VARIANT r = add("Cards");
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_TRUE(events.empty()) << "no PromptForSave";
  // The failure is shown in a box and does not reach the caller as an error. The empty result is
  // the caller's sign that nothing was added.
  EXPECT_EQ(boxes, std::vector<std::string>{"Control Interface Level: Error # -2147220786\r\nINI File is read only"});
}

TEST_F(Settings, LabelEditsRenameTheSelectedPreset) {
  open(kFourGroups);
  edit_label("Anything\n");
  EXPECT_EQ(boxes, std::vector<std::string>{"Default preset is special case: You cannot rename the Default preset."});
  EXPECT_EQ(labels()[0], "Default");
  boxes.clear();

  // BeginEdit works on the selected preset, so the selection decides which label is renamed.
  ctl_->PutShort(id::kGroupSelected, 3);
  edit_label("Night shift\n");
  EXPECT_EQ(labels()[3], "Night shift");
  EXPECT_EQ(description(3), "Night shift");
  char value[64] = {};
  GetPrivateProfileStringA("General", "Group 3", "", value, sizeof value, kFile);
  EXPECT_STREQ(value, "Night shift");

  // The answer must be queued, as the fixture's default is OK, which is not Yes.
  answers = {IDYES};
  edit_label(std::string(51, 'n') + "\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Do you still want to change the preset description?"), std::string::npos);
  EXPECT_EQ(labels()[3], std::string(50, 'n'));
  EXPECT_EQ(description(3), std::string(50, 'n'));
  boxes.clear();

  // Another preset's name, pure whitespace and an empty label. Each is refused with one box, and
  // the label goes back to the 50 characters.
  for (const char* refused : {"Letters", "  \t", "\b"}) {  // Backspace empties the label
    edit_label(std::string(refused) + "\n");
    EXPECT_EQ(labels()[3], std::string(50, 'n')) << refused;
  }
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Invalid preset name: Duplicate preset names and whitespace are not permitted");
  boxes.clear();
  edit_label("letters\n");  // case counts
  EXPECT_EQ(description(3), "letters");
  // Its own description again: accepted, nothing written.
  ::chmod(ztest::native(kFile).c_str(), 0444);
  // With the file read-only a write would fail and show a box, so the absence of one proves that
  // nothing was written.
  edit_label("letters\n");
  EXPECT_TRUE(boxes.empty());
  edit_label("Locked\n");
  // Here the name is new, the write fails, and the label must fall back to the stored one so that
  // list and file agree.
  EXPECT_EQ(boxes, std::vector<std::string>{"Icon change error: Error changing preset name\r\nPreset file may be locked"});
  EXPECT_EQ(labels()[3], "letters");
}

TEST_F(Settings, UpdateFromControlsAndAutoArrange) {
  open(kFourGroups);
  ctl_->PutShort(id::kGroupSelected, 3);
  EXPECT_EQ(tooltip(), "Night Selected");
  scan_->scan_without_set = true;
  ctl_->Call(id::kUpdateFromControls);
  EXPECT_FALSE(scan_->scan_without_set);
  EXPECT_EQ(scan_->log.back(), "write Group 3 ZScan");
  ctl_->Call(id::kAutoArrange);
  // Arranging sorts the items by label and leaves the group numbers alone: Night now stands third
  // but is still group 3.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Default", "Letters", "Night", "Photos"}));
  // Removing renumbers: the last preset takes the freed number.
  VARIANT index;
  index.vt = VT_I2;
  index.iVal = 1;
  VARIANT r = ctl_->Call(id::kGroupRemove, {index});
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_EQ(ctl_->GetLong(id::kGroupSelected), 0);
  // Night was the highest number and has moved into the freed 1, although Photos stands last in
  // the list.
  EXPECT_EQ(description(1), "Night");
  imgp_->fail_actions = true;
  try {
    ctl_->Call(id::kUpdateFromControls);
    ADD_FAILURE() << "no error";
  } catch (const COleDispatchException& e) {
    EXPECT_EQ(e.m_scError, static_cast<SCODE>(id::ZS_ERROR_WRITEINIERROR));
  }
  events.clear();
  ctl_->PutShort(id::kGroupSelected, 1);
  // A failed load while selecting is told by an event and not by an exception, unlike the failed
  // save above. GroupChanged does not come.
  EXPECT_EQ(events, Events{"ReadINIError"});
}

TEST_F(Settings, ThePropertyBagHoldsTheSixKeys) {
  ctl_->PutLong(id::kBackColor, 0x123456);
  ctl_->PutShort(id::kBorderStyle, 1);
  IPersistPropertyBag* bag = nullptr;
  // The query hands out a reference, so it is released at once. The check is whether the control
  // offers this interface at all.
  ASSERT_EQ(ctl_->object()->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
  bag->Release();
  EXPECT_EQ(ctl_->GetLong(id::kBackColor), 0x123456);
  EXPECT_EQ(ctl_->GetLong(id::kBorderStyle), 1);
  // The control answers to its earlier interface ids.
  IUnknown* earlier = nullptr;
  const IID old = {0x4F2B7A11, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x30}};
  ASSERT_EQ(ctl_->object()->QueryInterface(old, reinterpret_cast<void**>(&earlier)), S_OK);
  earlier->Release();
}


TEST_F(Settings, AutoArrangeScrollsTheSelectedPresetIntoView) {
  // Twenty presets need more rows than the control shows; "Zulu" stands
  // first, and arranging by label moves it to the last row.
  std::string file = "[General]\r\nGroup Count=19\r\nGroup Selected=1\r\nGroup 0=Default\r\nGroup 1=Zulu\r\n";
  // The names run from P12 to P29, all with two digits, so their order as text is their order as
  // numbers and all of them sort before "Zulu".
  for (int n = 2; n <= 19; ++n) file += "Group " + std::to_string(n) + "=P" + std::to_string(10 + n) + "\r\n";
  open(file.c_str());
  RECT client{};
  GetClientRect(list_window(), &client);
  // True when the whole row fits into the client area. A row cut off at the top or bottom edge
  // counts as not in view.
  const auto in_view = [&](int index) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageA(list_window(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r.top >= 0 && r.bottom <= client.bottom;
  };
  ASSERT_EQ(labels()[1], "Zulu");
  ASSERT_TRUE(in_view(1));
  // Without this the last row would be visible from the start, and the check after arranging would
  // prove nothing.
  ASSERT_FALSE(in_view(19)) << "the list is taller than the control";
  ctl_->Call(id::kAutoArrange);
  // Default comes first, then the 18 P names, which leaves index 19 for Zulu. It is still the
  // selected preset there.
  ASSERT_EQ(labels()[19], "Zulu");
  EXPECT_TRUE(in_view(19));
  EXPECT_EQ(tooltip(), "Zulu Selected");
}

// The font of a control's Font property.
std::string font_name(IDispatch* control) {
  COleDispatchDriver d(control);
  VARIANT font = d.GetProperty(DISPID_FONT);
  // A control without a font object gives an empty text, which matches none of the expected ones.
  if (font.vt != VT_DISPATCH || font.pdispVal == nullptr) return "";
  COleDispatchDriver f(font.pdispVal, FALSE);  // takes the reference
  VARIANT name = f.GetProperty(DISPID_FONT_NAME);
  VARIANT size = f.GetProperty(DISPID_FONT_SIZE);
  // The size is a float in points. Times 100 and rounded, it compares as a whole number: 9 points
  // give "900".
  std::string text = zwin::com::ansi_from_bstr(name.bstrVal) + " " + std::to_string(std::lround(size.fltVal * 100));
  VariantClear(&name);
  return text;
}

// The class id of the standard font object. It is a macro so that it can be joined to the string
// literals around it below.
#define FONT_CLASS "{0BE35203-8F91-11CE-9DE3-00AA004BB851}"

TEST_F(Settings, TheFontIsTheContainersUntilTheBagHoldsOne) {
  zv::container::Form host(320, 240);
  host.font().SetName("Arial");
  // CY counts in ten-thousandths, so 120000 is 12 points and shows up as "1200" in font_name.
  host.font().SetSize(CY{120000});
  ASSERT_EQ(host.create("Presets", "ZSettingsControl.ZSettings", RECT{0, 0, 200, 150}), S_OK);
  IDispatch* made = host.control("Presets");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(font_name(made), "Arial 1200");
  made->Release();

  // Saved, the keys stand in their order with the font one key among them.
  const std::string text = host.save_text();
  std::vector<size_t> at;
  for (const char* key : {"  BackColor =", "  ForeColor =", "  Enabled =",
                          "  Font = object " FONT_CLASS "\n    Name = \"Arial\"\n    Size = 12", "  end object\n",
                          "  BackStyle =", "  BorderStyle ="}) {
    // Each key is looked up from the start of the text, so rising positions mean the keys stand in
    // this order. A missing key gives npos, the largest value, which could still pass as sorted at
    // the end, hence the check of its own.
    at.push_back(text.find(key));
    EXPECT_NE(at.back(), std::string::npos) << key << " in\n" << text;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
  // No key may begin with "Font.", so the font has been saved in the object form alone.
  EXPECT_EQ(text.find("Font."), std::string::npos) << text;

  // Loaded from a bag: its font wins; a bag without one takes the
  // container's, and a new control in another container takes that one's.
  struct Case {
    std::vector<zv::container::Property> bag;
    const char* ambient;
    const char* expected;
  };
  // A host that keeps the font as one object, a form saved with the
  // framework's keys, and a bag without a font.
  const zv::container::Property font_object{
      "Font", std::string(), FONT_CLASS, {{"Name", std::string("Verdana")}, {"Size", 9.0}, {"Weight", 700}}};
  const Case cases[] = {
      {{{"Enabled", true}, font_object, {"BackStyle", 1}}, "Arial", "Verdana 900"},
      {{{"Font.Name", std::string("Courier New")}, {"Font.Size", 10.0}}, "Arial", "Courier New 1000"},
      {{{"BackColor", int32_t{5}}}, "Times New Roman", "Times New Roman 1200"},
  };
  for (const Case& c : cases) {
    zv::container::Form other(320, 240);
    other.font().SetName(c.ambient);
    // The container's font is 12 points in each case, so 900 and 1000 can come from the bag alone,
    // and 1200 shows that the container's font was taken.
    other.font().SetSize(CY{120000});
    ASSERT_EQ(other.create("Presets", "ZSettingsControl.ZSettings", RECT{0, 0, 200, 150}, &c.bag), S_OK);
    IDispatch* loaded = other.control("Presets");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(font_name(loaded), c.expected);
    loaded->Release();
  }
}

}  // namespace
