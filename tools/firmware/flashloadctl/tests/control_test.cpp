// FlashLoadCtl sited in the container and driven through its dispatch
// interface as the firmware update wizard drives it, over the simulated
// board and its serial line: identity and registration, the open and close
// rules, the texts without a board, the editions, a send with its progress,
// and a stop and close from a handler that runs inside the send.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "registered_control.h"
#include "oem_table.h"
#include "win/ocx.h"
#include "win/testing.h"
#include "win/ui/picture.h"
#include "zv/container/form.h"

namespace enginetest {
namespace {

// Repeats the ids of the control's member table by hand, since the tests reach it through Invoke
// alone. A renumbered member must be changed here as well.
enum : DISPID {
  kFirmwareFileName = 1, kSendFirmware = 4, kProgressLimit = 7, kProgressCurrent = 8, kParity = 11, kOemIndex = 12,
  kSend = 13, kAbort = 14, kGetEngineCount = 15, kGetEngineName = 16, kAcbOpen = 17, kGetCVNModel = 18,
  kAcbClose = 19, kGetBaudRate = 20, kSetBaudRate = 21, kGetCurrentFileName = 22, kGetOEMMask = 23,
  kOEMNameFromIndex = 24, kGetCVNFWVerStr = 25
};

// The default value of a key under HKEY_CLASSES_ROOT; empty when none.
std::string class_value(const std::string& subkey) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  char value[128] = {};
  // One byte less than the buffer, so the value stays terminated even if the stored text is not.
  DWORD size = sizeof value - 1, type = 0;
  RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

// Sites a fresh control in a form for each test, on top of the simulated board of EngineTest.
// Tests go through call, or through text, number and put, which wrap it, so arguments and results
// cross the same dispatch interface a host uses.
class ControlTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The library has to be registered before the form is made, because the form finds the control
    // by its ProgID.
    library_ = registered_control(ZV_FLASHLOADCTL);
    ASSERT_NE(library_, 0u);
    form_ = std::make_unique<zv::container::Form>(400, 300);
    ASSERT_EQ(form_->create("FlashLoader", "FlashLoadCtl.FlashLoadCtlCtrl.1", RECT{10, 10, 40, 40}), S_OK);
    control_ = form_->control("FlashLoader");
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    if (control_ != nullptr) {
      // Closes a board the test left open. With none open ACBClose returns at once, so this holds
      // for every test.
      call(kAcbClose);
      control_->Release();
    }
    // The form goes after the test's own reference and before CoFreeUnusedLibraries, which can
    // unload the library only when no object of it is left. CoUninitialize comes last, once COM is
    // no longer used.
    form_.reset();
    CoFreeUnusedLibraries();
    EngineTest::TearDown();
    CoUninitialize();
  }

  // A method or property get with its arguments; the result.
  VARIANT call(DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_METHOD) {
    // Invoke expects the last argument first. These copies are shallow and share any text with
    // args, so only args is cleared afterwards.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    DISPID named = DISPID_PROPERTYPUT;
    // A property put must pass its value as an argument named DISPID_PROPERTYPUT, and it has no
    // result to receive.
    if (flags == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &named;
      params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(control_->Invoke(id, IID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &result,
                               nullptr, nullptr),
              S_OK)
        << "dispid " << id;
    // The call takes over its arguments: a text made by text_value is freed here, and the caller
    // must not use it again.
    for (VARIANT& v : args) VariantClear(&v);
    return result;
  }
  std::string text(DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_METHOD) {
    VARIANT v = call(id, std::move(args), flags);
    // The marker keeps a result of the wrong type apart from a text that is truly empty.
    std::string out = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "<not text>";
    VariantClear(&v);
    return out;
  }
  LONG number(DISPID id, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_METHOD) {
    VARIANT v = call(id, std::move(args), flags);
    // A Boolean comes back as its raw value, so true is -1 and is compared with VARIANT_TRUE, not
    // 1. The odd number stands for any other result type and makes the comparison in the test
    // fail.
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? v.boolVal : -12345;
  }
  void put(DISPID id, VARIANT value) { call(id, {value}, DISPATCH_PROPERTYPUT); }
  static VARIANT long_value(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }
  static VARIANT bool_value(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // Automation's true is -1, all bits set, not the 1 of a Win32 TRUE.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  static VARIANT text_value(const std::string& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = zwin::com::bstr_from_ansi(s);
    return v;
  }

  HMODULE library_ = 0;
  std::unique_ptr<zv::container::Form> form_;
  IDispatch* control_ = nullptr;
};

TEST_F(ControlTest, RegistersItsClassAndPage) {
  const std::string clsid = class_value("FlashLoadCtl.FlashLoadCtlCtrl.1\\CLSID");
  ASSERT_FALSE(clsid.empty());
  EXPECT_EQ(class_value("CLSID\\" + clsid), "FlashLoadCtl Control");
  // The status is stored as decimal text, so 0x20491 is expected as "132241".
  EXPECT_EQ(class_value("CLSID\\" + clsid + "\\MiscStatus\\1"), std::to_string(0x20491));
  const std::string page = class_value("FlashLoadCtl.FlashLoadCtlPropPage.1\\CLSID");
  ASSERT_FALSE(page.empty());
  // The page's keys carry its name from the string table, which PageFactory writes over what the
  // base class put there.
  EXPECT_EQ(class_value("CLSID\\" + page), "FlashLoadCtl Property Page");
  EXPECT_EQ(class_value("FlashLoadCtl.FlashLoadCtlPropPage.1"), "FlashLoadCtl Property Page");
}

// The page the control names is made by its class and shows in a frame's
// page area under its caption.
TEST_F(ControlTest, ItsPropertyPageIsCreatedAndShows) {
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  pages->Release();
  ASSERT_EQ(ids.cElems, 1u);
  // GetPages allocates the array and the caller frees it, so the id is copied out first.
  const CLSID page_id = ids.pElems[0];
  CoTaskMemFree(ids.pElems);
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(page_id, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)),
            S_OK);
  ASSERT_NE(page, nullptr);
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(zwin::wide_to_ansi(std::u16string_view(info.pszTitle)), "General");
  EXPECT_GT(info.size.cx, 0);
  // The title is also the caller's to free; it is released only after its last use.
  CoTaskMemFree(info.pszTitle);
  IUnknown* objects[] = {control_};
  EXPECT_EQ(page->SetObjects(1, objects), S_OK);
  const RECT area{0, 0, info.size.cx, info.size.cy};
  EXPECT_EQ(page->Activate(form_->window(), &area, TRUE), S_OK);
  EXPECT_EQ(page->Show(SW_SHOW), S_OK);
  // S_FALSE is the page's "nothing changed": it has no controls that could make it dirty.
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED) << "no window once deactivated";
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  page->Release();
}

TEST_F(ControlTest, WithoutABoardTheMethodsAnswerTheirDefaults) {
  board_with_scanner();
  // A board is present but no engine exists before ACBOpen, so Send refuses and the three texts
  // below fall back to kNoModel.
  EXPECT_EQ(number(kSend), VARIANT_FALSE) << "no ACBOpen yet";
  EXPECT_EQ(text(kGetCVNModel), "error");
  EXPECT_EQ(text(kGetCVNFWVerStr), "error");
  EXPECT_EQ(text(kGetCurrentFileName), "error");
  EXPECT_EQ(number(kGetBaudRate), 0);
  EXPECT_EQ(number(kSetBaudRate), VARIANT_TRUE);
  EXPECT_EQ(number(kParity, {}, DISPATCH_PROPERTYGET), 1);
  // The engine count and names need no open board, as the control asks a temporary engine for
  // them.
  EXPECT_EQ(number(kGetEngineCount), 1);
  EXPECT_EQ(text(kGetEngineName, {long_value(0)}), "engine1");
  // A number past the one configured engine gives an empty name instead of an error.
  EXPECT_EQ(text(kGetEngineName, {long_value(5)}), "");
  // Abort and ACBClose must also return normally when there is no engine.
  call(kAbort);
  call(kAcbClose);
}

TEST_F(ControlTest, OpenTwiceIsRefusedAndAFailedOpenInquiresNothing) {
  board_with_scanner();
  EXPECT_EQ(number(kAcbOpen), VARIANT_TRUE);
  // Refused because the first engine is still held; the model and version below show that it was
  // left working.
  EXPECT_EQ(number(kAcbOpen), VARIANT_FALSE);
  EXPECT_EQ(text(kGetCVNModel), "M4099D");
  EXPECT_EQ(text(kGetCVNFWVerStr), "1.00");
  call(kAcbClose);
  // Takes away a program the open needs, so the next ACBOpen fails after the engine has been made.
  fs::remove(host_path("ACB/BIN/uart.o"));
  EXPECT_EQ(number(kAcbOpen), VARIANT_FALSE);
  // The status text comes from the engine the failed open left in place. The control's own
  // fallback would have been "error".
  EXPECT_EQ(text(kGetCurrentFileName), "ACB execute error");
  EXPECT_EQ(text(kGetCVNModel), "error");
}

TEST_F(ControlTest, EditionsAndTheirNames) {
  HKEY key = 0;
  // The key is filled before the first question about editions, because the control reads it once
  // and keeps the answer.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, flashctl::kOemKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The size 2 is the digit and its terminator.
  RegSetValueExA(key, "Zivra", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
  RegSetValueExA(key, "Clearvane", 0, REG_SZ, reinterpret_cast<const BYTE*>("4"), 2);
  RegCloseKey(key);
  // The masks 1 and 4 joined by OR.
  EXPECT_EQ(number(kGetOEMMask), 5);
  // No edition has mask 2, so the lookup gives the error text; 4 then matches the second edition
  // exactly.
  put(kOemIndex, long_value(2));
  EXPECT_EQ(text(kOEMNameFromIndex), "error: OEM code not found");
  put(kOemIndex, long_value(4));
  EXPECT_EQ(text(kOEMNameFromIndex), "Clearvane");
}

TEST_F(ControlTest, ASendReportsItsProgress) {
  board_with_scanner();
  ASSERT_EQ(number(kAcbOpen), VARIANT_TRUE);
  put(kFirmwareFileName, text_value(file("fw.img", image_of(1000, firmware::Store::kFirmware, "3.01"))));
  put(kSendFirmware, bool_value(true));
  // A value the send has to replace, so the check below cannot pass on a limit that was never
  // reported.
  put(kProgressLimit, long_value(99));
  EXPECT_EQ(number(kSend), VARIANT_TRUE) << text(kGetCurrentFileName);
  // Limit and current are equal at the end, which is how a host sees that the send is complete.
  EXPECT_EQ(number(kProgressLimit, {}, DISPATCH_PROPERTYGET), 7);
  EXPECT_EQ(number(kProgressCurrent, {}, DISPATCH_PROPERTYGET), 7);
  EXPECT_EQ(firmware().store(firmware::Store::kFirmware).version, "3.01");
}

// A timer callback is given no pointer of the caller's, so the control is handed over through this
// global.
IDispatch* g_host_control = nullptr;
void CALLBACK abort_and_close(HWND, UINT, UINT_PTR id, DWORD) {
  // Stopped before anything else, so the calls below are made once even if messages are pumped
  // again.
  KillTimer(0, id);
  for (DISPID id2 : {kAbort, kAcbClose}) {
    DISPPARAMS none{};
    g_host_control->Invoke(id2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
  }
}

TEST_F(ControlTest, AbortAndCloseFromAHandlerInsideTheSendReturnCleanly) {
  board_with_scanner();
  ASSERT_EQ(number(kAcbOpen), VARIANT_TRUE);
  put(kFirmwareFileName, text_value(file("fw.img", image_of(2000))));
  put(kSendFirmware, bool_value(true));
  line().garble_replies(2, 1);  // block 1 is refused once: a 2 s pause pumps the timer
  // Set before the timer starts, since the callback uses it without a check. It borrows control_,
  // which the fixture still owns.
  g_host_control = control_;
  // At 500 ms the timer fires within the 2 s pause, while SendAll is still on the stack. Abort
  // stops the engine; ACBClose finds it sending, only notes the close and returns. Send then
  // closes the board once SendAll is back.
  SetTimer(0, 0, 500, abort_and_close);
  EXPECT_EQ(number(kSend), VARIANT_FALSE);
  EXPECT_FALSE(line().is_open()) << "closed once the send unwound";
  EXPECT_EQ(text(kGetCurrentFileName), "error") << "the engine is gone";
  // Succeeds only if the delayed close dropped the engine, as ACBOpen refuses while one is held.
  EXPECT_EQ(number(kAcbOpen), VARIANT_TRUE) << "a new open works";
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(ControlTest, NothingButTheVersionAndExtentIsSaved) {
  // Both properties are moved off their defaults (an empty name, parity 1), so they are missing
  // from the saved text because they are not stored, not because they are unchanged.
  put(kFirmwareFileName, text_value("C:\\FW\\fw.img"));
  put(kParity, long_value(0));
  const std::string saved = form_->save_text();
  // 65536 is version 1.0 as DoPropExchange packs it: major 1 in the high word, minor 0 in the low.
  EXPECT_NE(saved.find("_Version = 65536"), std::string::npos) << saved;
  for (const char* name : {"FirmwareFileName", "parity", "SendFirmware", "oemIndex"})
    EXPECT_EQ(saved.find(name), std::string::npos) << name << " in\n" << saved;
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(ControlTest, TheEngineChosenMustBeConfigured) {
  board_with_scanner();
  put(26, long_value(0));
  EXPECT_EQ(number(26, {}, DISPATCH_PROPERTYGET), 0);
  // Invoked directly, because call expects S_OK and passes no EXCEPINFO to receive the error.
  VARIANT five = long_value(5);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&five, &named, 1, 1};
  EXCEPINFO error{};
  EXPECT_EQ(control_->Invoke(26, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &error, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(error.scode, static_cast<SCODE>(0x800A0000 | 380));
  // The strings of a filled EXCEPINFO belong to the caller; SysFreeString accepts a null one.
  SysFreeString(error.bstrDescription);
  SysFreeString(error.bstrSource);
  SysFreeString(error.bstrHelpFile);
  // The refused put left the earlier choice in place, and the open below still works with it.
  EXPECT_EQ(number(26, {}, DISPATCH_PROPERTYGET), 0);
  EXPECT_EQ(number(kAcbOpen), VARIANT_TRUE);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Drawn in design mode (invisible at run time): a white box with the
// ellipse it holds.
TEST_F(ControlTest, DrawsAWhiteBoxWithAnEllipse) {
  // The control is invisible at run time, so the form is put in design mode for it to be drawn.
  form_->set_user_mode(FALSE);
  ShowWindow(form_->window(), SW_SHOW);
  zwin::ui::Picture picture;
  ASSERT_TRUE(zwin::ui::render_window(form_->window(), &picture));
  RECT client{};
  GetClientRect(form_->window(), &client);
  POINT origin{0, 0};
  ClientToScreen(form_->window(), &origin);
  RECT frame{};
  GetWindowRect(form_->window(), &frame);
  const int dx = origin.x - frame.left, dy = origin.y - frame.top;  // the picture holds the frame too
  // The control covers 10 to 40 both ways, so 25, 25 is its centre.
  EXPECT_EQ(picture.pixel(dx + 25, dy + 25), RGB(255, 255, 255)) << "inside";
  // From the centre this point is 14 across and 14 down, about 19.8 away, beyond the ellipse's
  // radius of 15 but inside the box.
  EXPECT_EQ(picture.pixel(dx + 11, dy + 11), RGB(255, 255, 255)) << "a corner of the box, outside the ellipse";
  bool ink = false;
  // Looks at a few columns in the middle row, not a single pixel, so the test does not hang on
  // exactly where the outline is drawn.
  for (int x = 10; x < 16 && !ink; ++x) ink = picture.pixel(dx + x, dy + 25) == RGB(0, 0, 0);
  EXPECT_TRUE(ink) << "the ellipse's left edge";
}

}  // namespace
}  // namespace enginetest
