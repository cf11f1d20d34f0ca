/*
 * Puts a scan control and a result collection on one form over a simulated scanner and drives both
 * through IDispatch. SetUp prepares the sheets and opens the session before it creates the
 * controls; TearDown lets go of the form, then the session, then the libraries. The helpers that
 * put and read members fold the HRESULT and the error number into one LONG that a test can
 * compare. Form events go to handlers_ and message box texts to boxes_, so handlers have to be in
 * place before scan() starts the batch.
 */
#include "scan_form.h"

#include <filesystem>

#include "test_files.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/testing.h"

namespace zjobtest {
namespace {

// Runs before the session opens and again after it is gone, so one test's board is not carried
// into the next.
void forget_the_board() {
  zwin::kernel::unload_service("acb");
  zwin::kernel::testing::forget_bus_configuration();
}

// A bitonal page (P4) of 64 x 32 pixels: a frame.
std::string page_file() {
  std::string text = "P4\n64 32\n";
  // P4 packs eight pixels to a byte, so a row of 64 takes 8 bytes and the page 256. Set bits are
  // black: the top and bottom rows are one pixel thick, the side bars a whole byte, or 8 pixels,
  // wide.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 8; ++x) text.push_back(static_cast<char>(y == 0 || y == 31 || x == 0 || x == 7 ? 0xFF : 0));
  }
  return text;
}

template <class F>
F export_of(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

// The reference points at the library's own counter, so assigning to it changes the number the
// next page gets. It is valid only while the library stays loaded.
LONG& page_counter(HMODULE library) { return *export_of<LONG* (*)()>(library, "ZJobResultColPageCounter")(); }
HGLOBAL last_dib(HMODULE library) { return export_of<HGLOBAL (*)()>(library, "ZJobResultColLastDib")(); }

void ScanForm::SetUp() {
  ztest::write_file("C:\\ZIVRA\\keep", "");
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  forget_the_board();
  scan_library_ = LoadLibraryA(ZV_ZSCAN);
  results_library_ = LoadLibraryA(ZV_JOBRESULTS);
  ASSERT_NE(scan_library_, 0u);
  ASSERT_NE(results_library_, 0u);
  for (HMODULE library : {scan_library_, results_library_})
    ASSERT_EQ(zctltest::call_export(library, "DllRegisterServer"), S_OK);
  // Sheets of an earlier run would otherwise be fed too, for instance when a test changes sheets_
  // and calls TearDown and SetUp again.
  std::filesystem::remove_all(ztest::native("C:\\PAGES"));
  for (int i = 1; i <= sheets_; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(100 + i) + ".pbm", page_file());
  zdtest::SessionOptions options;
  options.slot["ScannerPages"] = ztest::native("C:\\PAGES");
  options.open = false;
  options.reserve = false;
  options.chain = chain_;
  session_ = std::make_unique<zdtest::SimulatedSession>(options);
  ASSERT_EQ(session_->open(), 0) << session_->failed_step();
  // The existing text is read back and written first, so the settings already in the file survive
  // the added section.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    ztest::read_file("C:\\WINDOWS\\Zivra200.ini") +
                        "\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  // Answering IDOK at once keeps a box from waiting for an operator. The policy holds a pointer to
  // boxes_, so TearDown has to clear it before the fixture goes.
  zwin_test_message_box_policy(
      [](const char* text, const char* caption, UINT, void* out) {
        static_cast<std::vector<std::string>*>(out)->push_back(std::string(caption) + ": " + text);
        return IDOK;
      },
      &boxes_);
  form_ = std::make_unique<zv::container::Form>(600, 400);
  form_->set_user_mode(TRUE);
  form_->on_event([this](const zv::container::Event& e) {
    if (auto found = handlers_.find(e.control + "." + e.name); found != handlers_.end()) found->second();
  });
  ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{10, 10, 38, 38}), S_OK);
  ASSERT_EQ(form_->create("Jobs1", "ZJobResultColComponent.ZJobResultCol", RECT{50, 10, 457, 350}), S_OK);
}

void ScanForm::TearDown() {
  if (form_ != nullptr) {
    // Handlers capture locals of a test body that has already returned, so events are cut off
    // before removing the controls can raise any.
    form_->on_event(nullptr);
    form_->remove_all();
  }
  handlers_.clear();
  form_.reset();
  session_.reset();
  forget_the_board();
  zwin_test_message_box_policy(nullptr, nullptr);
  FreeLibrary(results_library_);
  FreeLibrary(scan_library_);
  CoFreeUnusedLibraries();
  CoUninitialize();
}

void ScanForm::call(zctltest::Answer& a, const std::string& control, const char16_t* name, WORD flags,
                    std::vector<VARIANT> args) {
  IDispatch* d = form_->control(control);
  ASSERT_NE(d, nullptr) << control;
  zctltest::invoke(a, d, name, flags, std::move(args));
  d->Release();
}

LONG ScanForm::put(const std::string& control, const char16_t* name, VARIANT value) {
  zctltest::Answer a;
  call(a, control, name, DISPATCH_PROPERTYPUT, {value});
  // An exception gives its error number; any other failure gives -1, so it cannot pass for
  // success.
  return a.hr == S_OK ? 0 : a.hr == DISP_E_EXCEPTION ? a.number() : -1;
}

LONG ScanForm::put_object(const std::string& control, const char16_t* name, IDispatch* object) {
  IDispatch* d = form_->control(control);
  VARIANT value;
  VariantInit(&value);
  value.vt = object != nullptr ? VT_DISPATCH : VT_EMPTY;
  value.pdispVal = object;
  if (object == nullptr) {
    // An empty reference is sent as VT_DISPATCH with a null pointer, so it still arrives as an
    // object.
    value.vt = VT_DISPATCH;
  }
  // IDispatch expects the new value of a property to be a named argument with this id.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  const HRESULT hr = d->Invoke(zctltest::id_of(d, name), IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &params, nullptr,
                               &info, nullptr);
  d->Release();
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  // The low 16 bits of the scode hold the error number: 0x800A000D gives 13.
  return hr == S_OK ? 0 : hr == DISP_E_EXCEPTION ? static_cast<LONG>(info.scode & 0xFFFF) : -1;
}

LONG ScanForm::number(const std::string& control, const char16_t* name, std::vector<VARIANT> args) {
  zctltest::Answer a;
  call(a, control, name, DISPATCH_PROPERTYGET, std::move(args));
  // Errors come back negative, so error 70 reads as -70.
  if (a.hr == DISP_E_EXCEPTION) return -a.number();
  switch (a.result.vt) {
    case VT_I2: return a.result.iVal;
    case VT_BOOL: return a.result.boolVal != 0 ? 1 : 0;
    default: return a.result.lVal;
  }
}

void ScanForm::record(zctltest::Answer& a, LONG index, const char16_t* property) {
  zctltest::Answer item;
  call(item, "Jobs1", u"Item", DISPATCH_METHOD, {zctltest::long_value(index)});
  ASSERT_EQ(item.result.vt, VT_DISPATCH) << "no record " << index;
  zctltest::invoke(a, item.result.pdispVal, property, DISPATCH_PROPERTYGET);
}

// Each step has to succeed before the next: a failed assertion returns from here, and no batch
// starts.
void ScanForm::scan() {
  ASSERT_EQ(put("Scan1", u"DeviceAlias", zctltest::text_value("Desk")), 0);
  ASSERT_EQ(put("Scan1", u"Action", zctltest::short_value(1)), 0);
  ASSERT_EQ(put("Scan1", u"DeviceMethod", zctltest::short_value(1)), 0) << "batch";
  ASSERT_EQ(put("Scan1", u"Action", zctltest::short_value(4)), 0);
}

}  // namespace zjobtest
