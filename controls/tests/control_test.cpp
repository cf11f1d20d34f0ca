// The test control ZTest (a control library built on the base) in the
// container: the shared properties at design and run time, errors as the
// host sees them, the catch-all on paint, the about box, the Properties
// verb, registration with the treat-as link, the timer window and the
// shared type-library enumerations.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_calls.h"
#include "test_files.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ocx.h"
#include "windows.h"
#include "zctl_ids.h"
#include "zv/container/form.h"

namespace {

using zv::container::Form;
using namespace zctltest;

// Drives an in-process control through COM as a container would, from registration to drawing and
// back to unregistration. Before each test the fixture initialises COM, loads and registers the
// library and opens a form; the test then creates the control by its program id and reaches
// members by name through invoke, which leaves the result, error code and text in an Answer. The
// reporting tests also depend on an ini file and a log on disk, and on a process-wide message box
// hook that must be taken out before its recorder goes out of scope.
constexpr CLSID kOlder = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderClass);
constexpr GUID kLibId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderTypeLib);

// Any failure to open the key for reading counts as absent. The handle is closed at once, so a
// later unregistration is not hindered by it.
bool key_exists(const std::string& path) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class ZTest : public testing::Test {
 protected:
  // The order matters: the form creates controls by program id, which resolves only after
  // DllRegisterServer has run. A fatal failure here makes the framework skip the test body but
  // still call TearDown.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_ZTEST_CONTROL);
    ASSERT_NE(library_, 0u);
    ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK);
    form_ = std::make_unique<Form>(200, 120);
  }
  // The form goes first, while COM is still initialised and the library is loaded. FreeLibrary
  // gives back only the fixture's own load.
  void TearDown() override {
    form_.reset();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // The returned pointer is borrowed: controls_ keeps the reference and the destructor releases
  // it, so a test must not. The expectation is not fatal, so a failed creation can store a null,
  // which the destructor skips. The rectangle is 28 by 28, the size the drawing tests start from.
  IDispatch* create(const std::string& name) {
    EXPECT_EQ(form_->create(name, "ZTEST.ZTestCtrl.1", RECT{10, 10, 38, 38}), S_OK);
    controls_.push_back(form_->control(name));
    return controls_.back();
  }
  // Writes Zivra200.ini: the log file and the RethrowError value (none
  // when null).
  static void error_log_settings(const char* rethrow) {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    std::string ini = "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\n";
    // Null leaves the key out altogether, which is a different case from a key with some other
    // value.
    if (rethrow != nullptr) ini += std::string("RethrowError=") + rethrow + "\r\n";
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", ini);
  }
  // Counts matches by searching again one character after the last hit, so overlapping ones count
  // too. The log keeps growing, so a caller interested in one action compares the counts before
  // and after it.
  static size_t log_count(const std::string& text) {
    const std::string log = ztest::read_file("C:\\ZIVRA\\zivra.log");
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<Form> form_;
  HMODULE library_ = 0;
  // One counted reference for each create call, released in the destructor.
  std::vector<IDispatch*> controls_;

 public:
  ~ZTest() override {
    for (IDispatch* d : controls_) {
      if (d != nullptr) d->Release();
    }
  }
};

// Run-time-only reads at design time raise 394 "Property is no-show";
// read-only puts 383; the write-only read 394.
TEST_F(ZTest, SharedPropertiesAtDesignTime) {
  IDispatch* c = create("Z1");
  for (const char16_t* name : {u"ProductVersion", u"DialogResponse", u"Dispatch"}) {
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
    // The code is 0x800A0000 plus the error number: 394 is 0x18A, hence 0x800A018A. The cast
    // avoids comparing a negative SCODE with an unsigned literal.
    EXPECT_EQ(static_cast<DWORD>(a.scode), 0x800A018Au);
    EXPECT_EQ(a.text, "Property is no-show");
  }
  Answer put;
  // Contrast to the loop above: this property can be both written and read back while the form is
  // still in design mode.
  invoke(put, c, u"DialogTitle", DISPATCH_PROPERTYPUT, {text_value("Scanner Setup")});
  EXPECT_EQ(put.hr, S_OK);
  Answer title;
  invoke(title, c, u"DialogTitle", DISPATCH_PROPERTYGET);
  EXPECT_EQ(title.str(), "Scanner Setup");
  Answer engine;
  // The engine methods are closed at design time as well, with the same 394, though this is a
  // method call and not a property read.
  invoke(engine, c, u"EngineGetSetting", DISPATCH_METHOD, {long_value(0x10010015), long_value(0)});
  EXPECT_EQ(static_cast<DWORD>(engine.scode), 0x800A018Au);
}

TEST_F(ZTest, SharedPropertiesAtRunTime) {
  IDispatch* c = create("Z1");
  // The mode is switched after creation, so the same control must follow the change; the reads
  // that raise 394 at design time now return values.
  form_->set_user_mode(TRUE);
  Answer version;
  invoke(version, c, u"ProductVersion", DISPATCH_PROPERTYGET);
  EXPECT_EQ(version.str(), "3.30.30");
  Answer response;
  invoke(response, c, u"DialogResponse", DISPATCH_PROPERTYGET);
  // The type is checked besides the value: a 16-bit integer, 0 as long as no dialog has been
  // shown.
  EXPECT_EQ(response.result.vt, VT_I2);
  EXPECT_EQ(response.result.iVal, 0);
  Answer number;
  invoke(number, c, u"Dispatch", DISPATCH_PROPERTYGET);
  // The number names this very control (no reference is added).
  IUnknown* unknown = nullptr;
  // COM guarantees a stable identity only for the IUnknown pointer, so that is what the token's
  // result is compared with, not the IDispatch pointer.
  ASSERT_EQ(c->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(COleControl::UnknownFromToken(static_cast<DWORD>(number.result.lVal)), unknown);
  unknown->Release();
  // Taken as a value, the control is its Dispatch number (how a host puts
  // it into the scan control's companion slots).
  VARIANT object;
  // The variant borrows c without adding a reference. Clearing it would release the one that
  // controls_ still owns.
  object.vt = VT_DISPATCH;
  object.pdispVal = c;
  VARIANT as_number;
  // VariantChangeType clears its destination before writing, so the destination must hold a valid
  // variant. Converting an object to VT_I4 asks it for its default value, which therefore has to
  // equal the Dispatch number.
  VariantInit(&as_number);
  ASSERT_EQ(VariantChangeType(&as_number, &object, 0, VT_I4), S_OK);
  EXPECT_EQ(as_number.lVal, number.result.lVal);

  struct ReadOnly {
    const char16_t* name;
    VARIANT value;
  };
  for (const ReadOnly& r : {ReadOnly{u"ProductVersion", text_value("9")}, ReadOnly{u"DialogResponse", long_value(1)},
                            ReadOnly{u"Dispatch", long_value(5)}}) {
    Answer a;
    invoke(a, c, r.name, DISPATCH_PROPERTYPUT, {r.value});
    // 383 is 0x17F, so a refused put arrives as 0x800A017F.
    EXPECT_EQ(static_cast<DWORD>(a.scode), 0x800A017Fu);
    EXPECT_EQ(a.text, "Property Is Read Only");
  }
  Answer write_only;
  invoke(write_only, c, u"PrivateScanDispatch", DISPATCH_PROPERTYGET);
  // The number is 394, as for the design-time reads, so only the text tells the two situations
  // apart.
  EXPECT_EQ(static_cast<DWORD>(write_only.scode), 0x800A018Au);
  EXPECT_EQ(write_only.text, "Property Is Write Only");
}

// The slot holds one binding at a time. While 0x1234 is in it, 0x5678 is refused with 20118, which
// is 0x4E96 and so arrives as 0x800A4E96.
TEST_F(ZTest, ASecondBindingReachesTheHostAs20118) {
  IDispatch* c = create("Z1");
  Answer first;
  invoke(first, c, u"PrivateScanDispatch", DISPATCH_PROPERTYPUT, {long_value(0x1234)});
  EXPECT_EQ(first.hr, S_OK);
  Answer second;
  invoke(second, c, u"PrivateScanDispatch", DISPATCH_PROPERTYPUT, {long_value(0x5678)});
  EXPECT_EQ(second.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(static_cast<DWORD>(second.scode), 0x800A4E96u);
  EXPECT_EQ(second.text, "Control already connected");
  Answer unbind;
  // Writing 0 empties the slot. Its own result is not checked; the proof is that 0x5678, refused a
  // moment ago, is now accepted.
  invoke(unbind, c, u"PrivateScanDispatch", DISPATCH_PROPERTYPUT, {long_value(0)});
  Answer again;
  invoke(again, c, u"PrivateScanDispatch", DISPATCH_PROPERTYPUT, {long_value(0x5678)});
  EXPECT_EQ(again.hr, S_OK);
}

// Takes the place of real message boxes while installed as the hook. Each call adds one
// "text|caption|type" entry, with the type in decimal; a null caption becomes empty, since a
// std::string cannot be built from null. Returning IDOK lets the caller go on as if the user had
// confirmed.
struct Boxes {
  std::vector<std::string> seen;
  static int record(const char* text, const char* caption, UINT type, void* context) {
    static_cast<Boxes*>(context)->seen.push_back(std::string(text) + "|" + (caption != nullptr ? caption : "") + "|" +
                                                 std::to_string(type));
    return IDOK;
  }
};

// Drawing through IViewObject as a container does: what the control's
// Draw answers.
HRESULT draw(IDispatch* control, HDC dc, RECTL bounds) {
  IViewObject* view = nullptr;
  EXPECT_EQ(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
  // The index -1 asks for the whole object. The result is kept until the view is released, because
  // it is what the paint tests check.
  const HRESULT hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0);
  view->Release();
  return hr;
}

// One control is drawn three times under different settings. Each draw must add exactly one log
// line, whatever happens to the box and the result.
TEST_F(ZTest, PaintWithoutABitmapReportsEachTime) {
  struct Case {
    const char* rethrow;
    bool box;
    HRESULT drawn;
  };
  // Without the key a box appears and Draw succeeds; logonly suppresses the box; TRUE shows the
  // box and also lets the error out of Draw. 420 is 0x1A4, hence 0x800A01A4.
  const Case cases[] = {{nullptr, true, S_OK}, {"logonly", false, S_OK}, {"TRUE", true, static_cast<HRESULT>(0x800A01A4)}};
  IDispatch* c = create("Z1");
  HDC dc = CreateCompatibleDC(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rethrow != nullptr ? k.rethrow : "(none)");
    // Written while the control already exists, so a value cached at creation would fail the later
    // rounds.
    error_log_settings(k.rethrow);
    Boxes boxes;
    zwin_test_message_box_policy(&Boxes::record, &boxes);
    // Taken before the draw, because the earlier rounds have left the same line in the log.
    const size_t logged = log_count("Unhandled Error in 'ZOcxCtl' at line 984");
    EXPECT_EQ(draw(c, dc, RECTL{0, 0, 28, 28}), k.drawn);
    // The hook holds a pointer to this round's boxes, which is destroyed at the end of the loop
    // body.
    zwin_test_message_box_policy(nullptr, nullptr);
    EXPECT_EQ(log_count("Unhandled Error in 'ZOcxCtl' at line 984"), logged + 1);
    // Fatal on a mismatch, because the first entry is read next.
    ASSERT_EQ(boxes.seen.size(), k.box ? 1u : 0u);
    if (k.box) {
      EXPECT_EQ(boxes.seen[0], "Unhandled Error in 'ZOcxCtl' at line 984|ZTest|4112");
    }
  }
  DeleteDC(dc);
}

// The bitmap must be drawn unscaled at the corner of the bounds, and the control must then shrink
// to it. Drawn at (5, 5), a 10 by 8 bitmap covers columns 5 to 14 and rows 5 to 12.
TEST_F(ZTest, PaintWithABitmapTakesItsSize) {
  IDispatch* c = create("Z1");
  Answer set;
  invoke(set, c, u"BitmapId", DISPATCH_PROPERTYPUT, {long_value(7)});
  // An unexpected report would go to the log and open no box; the count near the end would reveal
  // it.
  error_log_settings("LogOnly");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 40;
  // A negative height makes the bitmap top-down. At 40 by 40 it has room for the whole bounds,
  // which end at 33.
  info.bmiHeader.biHeight = -40;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
  HGDIOBJ old = SelectObject(dc, target);
  EXPECT_EQ(draw(c, dc, RECTL{5, 5, 33, 33}), S_OK);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 64, 128)) << "the frame at the top-left corner";
  EXPECT_EQ(GetPixel(dc, 7, 7), RGB(200, 0, 0));
  // The last pixel of the bitmap: 5 + 10 - 1 = 14 and 5 + 8 - 1 = 12. Stretched to the 28 by 28
  // bounds, the same point would show column 3, row 2 of the bitmap instead.
  EXPECT_EQ(GetPixel(dc, 14, 12), RGB(0, 64, 128)) << "the bitmap's own 10 × 8, not the bounds";
  RECT r{};
  ASSERT_TRUE(form_->rect_of("Z1", &r));
  // The form had placed the control at 28 by 28, so drawing has changed its size.
  EXPECT_EQ(r.right - r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 8);
  // Counts over the whole log and not a difference, so it needs a log without earlier reports.
  EXPECT_EQ(log_count("Unhandled Error"), 0u);
  // GDI does not delete a bitmap that is selected into a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

TEST_F(ZTest, TheAboutBoxShowsItsTexts) {
  IDispatch* c = create("Z1");
  std::vector<std::string> seen;
  // Installed before the call, since the dialog is up while AboutBox is still running. The handler
  // collects the texts and then clicks OK, which closes the dialog.
  zwin::automation::on_dialog([&](HWND dialog) {
    seen.push_back(zwin::automation::text(dialog));
    for (int id : {201, 202, 203, 204}) seen.push_back(zwin::automation::text(zwin::automation::find_control(dialog, id)));
    seen.push_back(std::to_string(zwin::automation::dialog_resource_id(dialog)));
    zwin::automation::click(zwin::automation::find_control(dialog, IDOK));
  });
  Answer about;
  invoke(about, c, u"AboutBox", DISPATCH_METHOD);
  EXPECT_EQ(about.hr, S_OK);
  // Entries follow the order of collection: dialog title, controls 201 to 204, then the dialog's
  // resource id. The edition is empty, so its line ends in a blank.
  EXPECT_EQ(seen, (std::vector<std::string>{"About ZTest", "ZTest ActiveX Control", "Release: V3.30.30", "Edition: ",
                                            "Copyright (c) Zivra. All rights reserved.", "1"}));
}

TEST_F(ZTest, ThePropertiesVerbShowsItsText) {
  IDispatch* c = create("Z1");
  Boxes boxes;
  zwin_test_message_box_policy(&Boxes::record, &boxes);
  IOleObject* object = nullptr;
  ASSERT_EQ(c->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
  // The verb is called without a message, client site or parent window, so it must manage with
  // none of them.
  EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, 0, nullptr), S_OK);
  object->Release();
  zwin_test_message_box_policy(nullptr, nullptr);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0],
            "Custom properties not available.\nClick OK then Press F4 to bring up the VB property box.|ZTest|8256");
}

TEST_F(ZTest, RegistrationLinksTheOlderClass) {
  const std::string older_key = "CLSID\\" + zwin::com::guid_text(kOlder);
  const std::string current_key = "CLSID\\" + zwin::com::guid_text(zctl::CLSID_ZTest);
  // SetUp registered once on a registry without the older key: it was made.
  EXPECT_TRUE(key_exists(older_key));
  // Registering over existing entries has to succeed and leave the link intact, which the next
  // checks confirm.
  ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK) << "twice in a row";
  CLSID to{};
  EXPECT_EQ(CoGetTreatAsClass(kOlder, &to), S_OK);
  EXPECT_TRUE(IsEqualGUID(to, zctl::CLSID_ZTest));
  // S_FALSE means that no other class is set to stand in for this one, so the link runs in one
  // direction only.
  EXPECT_EQ(CoGetTreatAsClass(zctl::CLSID_ZTest, &to), S_FALSE) << "the current class has no alias";
  // A form saved with the older class loads the current control.
  IDispatch* made = nullptr;
  ASSERT_EQ(CoCreateInstance(kOlder, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&made)),
            S_OK);
  // Knowing the TimerClass name shows that the object made under the older id really is the
  // current control.
  EXPECT_NE(id_of(made, u"TimerClass"), DISPID_UNKNOWN);
  made->Release();

  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(kLibId, 3, 0, 0, &lib), S_OK);
  lib->Release();

  // Comes after the checks that need the registration, since everything below expects it to be
  // gone: the link, the type library, the class key and creation by program id.
  ASSERT_EQ(call_export(library_, "DllUnregisterServer"), S_OK);
  EXPECT_EQ(CoGetTreatAsClass(kOlder, &to), S_FALSE);
  EXPECT_NE(LoadRegTypeLib(kLibId, 3, 0, 0, &lib), S_OK);
  EXPECT_FALSE(key_exists(current_key));
  // Calls the form directly, because the fixture's create expects success and would store the
  // pointer.
  EXPECT_NE(form_->create("Z9", "ZTEST.ZTestCtrl.1", RECT{0, 0, 1, 1}), S_OK);
}

// The class name is built from the library handle, so both controls arrive at the same one: a
// handle of 0x10000000 would give "Zvr:10000000:0:1". The windows must still differ, or the
// controls would share a timer window.
TEST_F(ZTest, TwoControlsShareTheTimerClassWithAWindowEach) {
  IDispatch* a = create("A");
  IDispatch* b = create("B");
  Answer class_a, class_b, window_a, window_b;
  invoke(class_a, a, u"TimerClass", DISPATCH_PROPERTYGET);
  invoke(class_b, b, u"TimerClass", DISPATCH_PROPERTYGET);
  invoke(window_a, a, u"TimerWindow", DISPATCH_PROPERTYGET);
  invoke(window_b, b, u"TimerWindow", DISPATCH_PROPERTYGET);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Zvr:%x:0:1", static_cast<unsigned>(library_));
  EXPECT_EQ(class_a.str(), expected);
  EXPECT_EQ(class_b.str(), expected);
  EXPECT_NE(window_a.result.lVal, 0);
  EXPECT_NE(window_a.result.lVal, window_b.result.lVal);
  char title[64] = {};
  GetWindowTextA(static_cast<HWND>(window_a.result.lVal), title, sizeof title);
  // The window carries its class name as its title, and it stays hidden.
  EXPECT_STREQ(title, expected);
  EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(window_a.result.lVal)));
}

// The type library: the control's own types, then the shared enumerations
// in their order.
TEST_F(ZTest, TheTypeLibraryEndsWithTheSharedEnumerations) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadRegTypeLib(kLibId, 3, 0, 0, &lib), S_OK);
  // Fatal on a mismatch, because the loop below uses fixed indexes up to 12.
  ASSERT_EQ(lib->GetTypeInfoCount(), 13u);
  const char* names[] = {"_DZTest",           "_DZTestEvents",     "ZTest",          "eStandardErrorCodes",
                         "eCustomErrorCodes", "enumZGUnits",       "enumZGBitSex",   "enumZGColor",
                         "enumZGIOWriteMode", "enumZGPaperSize",   "enumZGRotate",   "enumZGDialogResponse",
                         "enumZGContants"};
  for (UINT i = 0; i < 13; ++i) {
    BSTR name = nullptr;
    ASSERT_EQ(lib->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(zwin::com::ansi_from_bstr(name), names[i]);
    // GetDocumentation hands the name over to the caller, who has to free it.
    SysFreeString(name);
  }
  struct Count {
    UINT index;
    WORD constants;
  };
  // The index is the position in names, so {9, 22} says that enumZGPaperSize has 22 constants. For
  // an enumeration, cVars is the number of its constants.
  for (const Count& c : {Count{3, 130}, Count{4, 318}, Count{5, 3}, Count{9, 22}, Count{12, 69}}) {
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(c.index, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_ENUM);
    EXPECT_EQ(attr->cVars, c.constants) << names[c.index];
    // The attributes belong to the type info that supplied them, so they go back before it is
    // released.
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  lib->Release();
}

}  // namespace
