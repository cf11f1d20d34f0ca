#pragma once
// The scan control on a form over the simulated board's sample
// installation: the board loaded, the control's source chosen by name, and
// the control object and its scanner reached from a test.

#include <memory>

#include "acbboard/board.h"
#include "acbboard/scanner.h"
#include "object/scan_ctrl.h"
#include "session.h"
#include "win/kernel/host.h"
#include "zscan_fixture.h"

namespace zscantest {


class BoardForm : public ZScanForm {
 protected:
  void TearDown() override {
    form_.reset();
    board_.reset();
    ZScanForm::TearDown();
  }
  // The sample board loaded; the control's source chosen by name.
  void start(zdtest::SessionOptions options, const char* source, const std::string& form = "") {
    options.open = false;
    options.reserve = false;
    board_ = std::make_unique<zdtest::SimulatedSession>(options);
    ASSERT_EQ(board_->open(), 0) << board_->failed_step();
    if (form.empty()) {
      create("Scan1", "ZSCAN.ZscanCtrl.1");
    } else {
      std::string error;
      ASSERT_EQ(form_->load_text(form, &error), S_OK) << error;
    }
    form_->set_user_mode(TRUE);
    ASSERT_EQ(put("Scan1", u"DeviceAlias", text_value(source)), 0);
  }
  CZScanCtrl& control() {
    Held scan = get("Scan1");
    IUnknown* unknown = nullptr;
    scan->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    CZScanCtrl* c = static_cast<CZScanCtrl*>(COleControl::FromUnknown(unknown));
    unknown->Release();
    return *c;
  }
  LONG action(SHORT value) { return put("Scan1", u"Action", short_value(value)); }
  // A number of any of the widths the entries carry.
  LONG number(const char16_t* property) {
    Held c = get("Scan1");
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, S_OK) << zwin::wide_to_ansi(property);
    switch (a.result.vt) {
      case VT_I2:
        return a.result.iVal;
      case VT_BOOL:
        return a.result.boolVal != 0 ? 1 : 0;
      default:
        return a.result.lVal;
    }
  }
  static acbboard::ScannerStandIn& scanner() {
    auto& board = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    return *acbboard::slot_scanner(static_cast<acbboard::StandInOs&>(*board.os()));
  }
  std::unique_ptr<zdtest::SimulatedSession> board_;
};

}  // namespace zscantest
