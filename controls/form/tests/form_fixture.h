/*
 * Drives the control through COM as its container would and gives each test short calls for it.
 * SetUp registers the library and makes an empty form, create puts a control on it, and bound also
 * lends an open session through PrivateEngine. Tests then read and write properties by name, each
 * call fetching the control again and releasing it, and use tell and ask to reach the session's
 * module without going through the control. A session must be open before tell or ask, since both
 * take the module's handle from it.
 */
#pragma once
// The form control sited in a form of the container as a host program does,
// lent a simulated scanning session whose chain holds the form recognition
// test module.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "form_recognition.h"
#include "host_calls.h"
#include "session.h"
#include "test_files.h"
#include "win/ocx.h"
#include "windows.h"
#include "zctl_ids.h"
#include "zpm310.h"
#include "zv/container/form.h"

namespace zformtest {

using zctltest::Answer;
using zctltest::bool_value;
using zctltest::call_export;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

constexpr DWORD kFormRecModule = 0x10010107;  // the session's hFormRec

class FormControl : public testing::Test {
 protected:
  void SetUp() override {
    install();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_ZFORM);
    ASSERT_NE(library_, 0u);
    // create names the class by its ProgID, which has to be registered first.
    ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK);
    form_ = std::make_unique<zv::container::Form>(200, 120);
  }
  void TearDown() override {
    // The form goes while the lent session and the loaded library are still there, and COM is
    // closed last.
    form_.reset();
    session_.reset();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  static void install() {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    // error_log reads the file named here, so the two paths have to agree.
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  }
  static std::string error_log() { return ztest::read_file("C:\\ZIVRA\\zivra.log"); }

  // The simulated session with the test module in its chain, opened and
  // (unless told) reserved.
  void open_session(bool reserve = true) {
    zdtest::SessionOptions options;
    options.chain = {"ZTFORMS.ZPM"};
    options.reserve = reserve;
    session_ = std::make_unique<zdtest::SimulatedSession>(options);
    ASSERT_EQ(session_->open(), 0) << session_->failed_step();
    ASSERT_NE(module(), 0u);
  }
  HANDLE module() const { return session_->module(kFormRecModule); }
  // `value` is a number or the address of a block whose length is `size`.
  ZERR tell(DWORD id, DWORD_PTR value, DWORD size = sizeof(DWORD)) {
    return ZPM_CallProcessProc(module(), ZPM_MSG_SET, id, 0, value, size);
  }
  DWORD ask(DWORD id) {
    DWORD value = 0;
    // The result is not checked: when the module writes nothing, ask gives 0.
    ZPM_CallProcessProc(module(), ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(&value), sizeof value);
    return value;
  }

  void create(bool run = true, const std::vector<zv::container::Property>* bag = nullptr) {
    form_->set_user_mode(run ? TRUE : FALSE);
    ASSERT_EQ(form_->create("Form1", "ZFORM.ZFormCtrl.1", RECT{10, 10, 38, 38}, bag), S_OK);
  }
  // A control with the session lent to it.
  void bound(bool run = true) {
    open_session();
    create(run);
    ASSERT_EQ(put(u"PrivateEngine", long_value(static_cast<LONG>(session_->handle()))), 0);
  }
  // Owns one reference; a copy would release the same pointer twice.
  struct Held {
    IDispatch* d = nullptr;
    ~Held() {
      if (d != nullptr) d->Release();
    }
    operator IDispatch*() const { return d; }
  };
  Held control() { return Held{form_->control("Form1")}; }

  // A read: its value as a number, or minus the error it raised.
  LONG get(const char16_t* name, std::vector<VARIANT> args = {}) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET, std::move(args));
    if (a.hr == DISP_E_EXCEPTION) return -a.number();
    EXPECT_EQ(a.hr, S_OK);
    switch (a.result.vt) {
      case VT_I2: return a.result.iVal;
      case VT_BOOL: return a.result.boolVal != 0 ? 1 : 0;
      // A string read gives 0, which says only that it succeeded.
      case VT_BSTR: return 0;
      default: return a.result.lVal;
    }
  }
  // A float read; NaN stands for an error, which `error` receives.
  float real(const char16_t* name, SHORT index, LONG* error = nullptr) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET, {short_value(index)});
    if (error != nullptr) *error = a.number();
    // A failed read gives -1, so look at `error` to know it from a real -1.
    return a.hr == S_OK ? a.result.fltVal : -1.0f;
  }
  std::string text(const char16_t* name, std::vector<VARIANT> args = {}) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET, std::move(args));
    // A failure becomes text such as "error 70", so one comparison covers value and error.
    return a.hr == DISP_E_EXCEPTION ? "error " + std::to_string(a.number()) : a.str();
  }
  LONG put(const char16_t* name, VARIANT value) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYPUT, {value});
    return a.number();
  }
  LONG action(SHORT value) { return put(u"Action", short_value(value)); }

  std::unique_ptr<zv::container::Form> form_;
  std::unique_ptr<zdtest::SimulatedSession> session_;
  HMODULE library_ = 0;
};

}  // namespace zformtest
