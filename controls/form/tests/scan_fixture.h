#pragma once
// The form control beside a real scan control on the simulated board: the
// session's chain holds a form recognition module (the test module unless a
// test names another) and the feeder the pages a test puts there.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"

namespace zformtest {

inline void forget_the_board() {
  zwin::kernel::unload_service("acb");
  zwin::kernel::testing::forget_bus_configuration();
}

// A small bitonal page (P4): a frame and a bar.
inline std::string small_page() {
  std::string text = "P4\n64 32\n";
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool edge = y == 0 || y == 31 || x == 0 || x == 7 || (y > 10 && y < 20);
      text.push_back(static_cast<char>(edge ? 0xFF : 0x00));
    }
  }
  return text;
}

class BesideAScanControl : public FormControl {
 protected:
  void SetUp() override {
    FormControl::SetUp();
    forget_the_board();
    scan_library_ = LoadLibraryA(ZV_ZSCAN);
    ASSERT_NE(scan_library_, 0u);
    ASSERT_EQ(call_export(scan_library_, "DllRegisterServer"), S_OK);
    std::filesystem::remove_all(ztest::native("C:\\PAGES"));
    fill_feeder();
    zdtest::SessionOptions options;
    options.open = false;
    options.reserve = false;
    options.chain = chain_;
    options.slot["ScannerPages"] = ztest::native("C:\\PAGES");
    session_ = std::make_unique<zdtest::SimulatedSession>(options);
    ASSERT_EQ(session_->open(), 0) << session_->failed_step();
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      ztest::read_file("C:\\WINDOWS\\Zivra200.ini") +
                          "\r\n[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
    form_->on_event([this](const zv::container::Event& e) {
      if (auto found = handlers_.find(e.control + "." + e.name); found != handlers_.end()) found->second();
    });
  }
  void TearDown() override {
    form_->on_event(nullptr);
    handlers_.clear();
    form_->remove_all();
    session_.reset();
    forget_the_board();
    FreeLibrary(scan_library_);
    FormControl::TearDown();
  }
  // The feeder's sheets, one file each, in C:\PAGES.
  virtual void fill_feeder() {
    for (int i = 1; i <= 2; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(100 + i) + ".pbm", small_page());
  }

  LONG on(const std::string& name, const char16_t* property, VARIANT value) {
    IDispatch* d = form_->control(name);
    Answer a;
    invoke(a, d, property, DISPATCH_PROPERTYPUT, {value});
    d->Release();
    return a.number();
  }
  LONG number(const std::string& name, const char16_t* property) {
    IDispatch* d = form_->control(name);
    Answer a;
    invoke(a, d, property, DISPATCH_PROPERTYGET);
    d->Release();
    return a.hr == DISP_E_EXCEPTION ? -a.number() : a.result.vt == VT_I2 ? a.result.iVal : a.result.lVal;
  }
  // The scan control's form recognition module, through the session the
  // form control was lent.
  HANDLE scan_module() {
    const auto session = static_cast<HANDLE>(get(u"PrivateEngine"));
    HANDLE module = 0;
    EXPECT_EQ(ZRQ_Get(session, kFormRecModule, 0, sizeof module, &module), 0);
    return module;
  }
  // The form control beside a scan control "Scan1" that reserved the
  // scanner, bound through FormProcCtl, batch.
  void bound_beside_scan1() {
    create(true);
    ASSERT_EQ(form_->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{60, 10, 88, 38}), S_OK);
    ASSERT_EQ(on("Scan1", u"DeviceAlias", text_value("Desk")), 0);
    ASSERT_EQ(on("Scan1", u"Action", short_value(1)), 0);
    ASSERT_EQ(on("Scan1", u"FormProcCtl", long_value(get(u"Dispatch"))), 0);
    ASSERT_EQ(on("Scan1", u"DeviceMethod", short_value(1)), 0) << "batch";
  }

  std::vector<std::string> chain_ = {"ZTFORMS.ZPM"};
  HMODULE scan_library_ = 0;
  std::map<std::string, std::function<void()>> handlers_;
};

}  // namespace zformtest
