#pragma once
// The scan control and the companion stand-ins, registered and sited in a
// form of the container as a host program does.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"
#include "test_files.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/ocx.h"
#include "windows.h"
#include "zv/container/form.h"

namespace zscantest {

using zctltest::Answer;
using zctltest::bool_value;
using zctltest::call_export;
using zctltest::id_of;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

class ZScanForm : public testing::Test {
 protected:
  void SetUp() override {
    install("");
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    scan_library_ = LoadLibraryA(ZV_ZSCAN);
    companions_ = LoadLibraryA(ZV_COMPANIONS);
    ASSERT_NE(scan_library_, 0u);
    ASSERT_NE(companions_, 0u);
    ASSERT_EQ(call_export(scan_library_, "DllRegisterServer"), S_OK);
    ASSERT_EQ(call_export(companions_, "DllRegisterServer"), S_OK);
    form_ = std::make_unique<zv::container::Form>(300, 200);
  }
  void TearDown() override {
    form_.reset();
    // A test that loaded the simulated board leaves none behind: the next
    // one meets a board that was never loaded, with its own slot keys.
    zwin::kernel::unload_service("acb");
    zwin::kernel::testing::forget_bus_configuration();
    FreeLibrary(companions_);
    FreeLibrary(scan_library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // The installation's main INI file: the storage filter lists, the error
  // log, and `more` (sections of sources).
  static void install(const std::string& more) {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n" + more +
                          "[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n"
                          "[WIN32 Document Filters]\r\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n"
                          "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
  }
  static std::string error_log() { return ztest::read_file("C:\\ZIVRA\\zivra.log"); }
  // Creates a control; the form keeps it, the fixture reads it by name.
  void create(const std::string& name, const char* progid) {
    ASSERT_EQ(form_->create(name, progid, RECT{10, 10, 38, 38}), S_OK) << name;
  }
  struct Held {
    IDispatch* d = nullptr;
    ~Held() {
      if (d != nullptr) d->Release();
    }
    IDispatch* operator->() const { return d; }
    operator IDispatch*() const { return d; }
  };
  Held get(const std::string& name) { return Held{form_->control(name)}; }
  LONG long_of(const std::string& name, const char16_t* property) {
    Held c = get(name);
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, S_OK) << name;
    return a.result.lVal;
  }
  // The number a control is known by to other controls.
  LONG number_of(const std::string& name) {
    Held c = get(name);
    IUnknown* unknown = nullptr;
    c->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    const LONG number = static_cast<LONG>(COleControl::FromUnknown(unknown)->GetControllingUnknownToken());
    unknown->Release();
    return number;
  }
  std::string text_of(const std::string& name, const char16_t* property) {
    Held c = get(name);
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET);
    return a.str();
  }
  LONG put(const std::string& name, const char16_t* property, VARIANT value) {
    Held c = get(name);
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYPUT, {value});
    return a.number();
  }

  std::unique_ptr<zv::container::Form> form_;
  HMODULE scan_library_ = 0;
  HMODULE companions_ = 0;
};

}  // namespace zscantest
