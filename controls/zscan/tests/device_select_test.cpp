// The device selection against the sample installation of the simulated
// board (its main INI file with the sources "Desk" and "Disk", and its
// scanner database): sources, engines, makes and models with "(none)" and
// "(default)", the lock while a source is active, ActiveDevice, and the
// values read from a reserved scanner.

#include <cmath>

#include "object/scan_ctrl.h"
#include "session.h"
#include "zscan_fixture.h"

namespace zscantest {
namespace {

class DeviceSelect : public ZScanForm {
 protected:
  void SetUp() override {
    ZScanForm::SetUp();
    zdtest::write_simulated_root(zdtest::output_dir(), zdtest::sample_dir(), {}, false, {}, true);
    main_ini_ = ztest::read_file(kMainIni);
  }
  // Adds lines to a section of the main INI file (the section made when missing).
  void add_to_section(const std::string& section, const std::string& lines) {
    const std::string header = "[" + section + "]\r\n";
    const size_t at = main_ini_.find(header);
    if (at == std::string::npos) {
      main_ini_ += "\r\n" + header + lines;
    } else {
      main_ini_.insert(at + header.size(), lines);
    }
    ztest::write_file(kMainIni, main_ini_);
  }
  void remove_line(const std::string& line) {
    const size_t at = main_ini_.find(line + "\r\n");
    ASSERT_NE(at, std::string::npos) << line;
    main_ini_.erase(at, line.size() + 2);
    ztest::write_file(kMainIni, main_ini_);
  }
  void scan_control(bool run_mode) {
    create("Scan1", "ZSCAN.ZscanCtrl.1");
    form_->set_user_mode(run_mode);
  }
  LONG put_text(const char16_t* property, const char* text) { return put("Scan1", property, text_value(text)); }
  std::string text(const char16_t* property) { return text_of("Scan1", property); }
  std::string text_at(const char16_t* list, SHORT index) {
    Held c = get("Scan1");
    Answer a;
    invoke(a, c, list, DISPATCH_PROPERTYGET, {short_value(index)});
    EXPECT_EQ(a.hr, S_OK);
    return a.str();
  }
  SHORT active_device() { return static_cast<SHORT>(long_of("Scan1", u"ActiveDevice") & 0xFFFF); }

  static constexpr const char* kMainIni = "C:\\WINDOWS\\Zivra200.ini";
  std::string main_ini_;
};

TEST_F(DeviceSelect, SourceNoneAndDefault) {
  scan_control(false);
  EXPECT_EQ(put_text(u"DeviceAlias", "(none)"), 0);
  EXPECT_EQ(text(u"DeviceAlias"), "(none)");
  form_->set_user_mode(TRUE);
  EXPECT_EQ(text(u"DeviceAlias"), "");
  EXPECT_EQ(put_text(u"DeviceAlias", "(DEFAULT)"), 0);
  EXPECT_EQ(text(u"DeviceAlias"), "Disk");
  // Design time keeps "(default)" as typed; run time shows the source.
  form_->set_user_mode(FALSE);
  EXPECT_EQ(put_text(u"DeviceAlias", "(default)"), 0);
  EXPECT_EQ(text(u"DeviceAlias"), "(default)");
  form_->set_user_mode(TRUE);
  EXPECT_EQ(text(u"DeviceAlias"), "Disk");
}

TEST_F(DeviceSelect, NoDefaultSourceStoresNoneSilently) {
  remove_line("DefaultSource32=Disk");
  scan_control(true);
  EXPECT_EQ(put_text(u"DeviceAlias", "Desk"), 0);
  EXPECT_EQ(put_text(u"DeviceAlias", "(default)"), 0);
  EXPECT_EQ(text(u"DeviceAlias"), "");
}

TEST_F(DeviceSelect, TheSourceTypeChoosesTheActiveDevice) {
  scan_control(true);
  EXPECT_EQ(put_text(u"DeviceAlias", "Desk"), 0);
  EXPECT_EQ(active_device(), 0);
  EXPECT_EQ(put_text(u"DeviceAlias", "Disk"), 0);
  EXPECT_EQ(active_device(), 1);
  EXPECT_EQ(put_text(u"DeviceAlias", "(none)"), 0);
  EXPECT_EQ(active_device(), 1) << "no source type leaves it";
}

// The sample's board, loaded, has the engine ENGINE1; the session takes no
// other board name.
TEST_F(DeviceSelect, EnginesFromTheInstallationDefaults) {
  zdtest::SessionOptions loaded;
  loaded.diskSource = true;
  loaded.open = false;
  loaded.reserve = false;
  zdtest::SimulatedSession board(loaded);
  ASSERT_EQ(board.open(), 0) << board.failed_step();
  main_ini_ = ztest::read_file(kMainIni);
  struct Case {
    const char* board1_line;  // nullptr: no key
    LONG error;
    const char* stored;
  };
  const Case cases[] = {{"Board1=ENGINE1\r\n", 0, "ENGINE1"}, {nullptr, 380, "ENGINE1"}, {"Board1=\r\n", 0, ""}};
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "(none)"), 0) << "engines are chosen with no source active";
  const std::string plain = main_ini_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board1_line != nullptr ? c.board1_line : "(no key)");
    main_ini_ = plain;
    ztest::write_file(kMainIni, main_ini_);
    if (c.board1_line != nullptr) add_to_section("Defaults", c.board1_line);
    EXPECT_EQ(put_text(u"DeviceEngineMaster", "(default)"), c.error);
    EXPECT_EQ(text(u"DeviceEngineMaster"), c.stored);
  }
  // The lists of engine records.
  EXPECT_EQ(text_at(u"DeviceEngineCap", 1), "ENGINE1");
  EXPECT_EQ(text_at(u"DeviceEngineTypes", 1), "TX3100");
  EXPECT_EQ(text_at(u"DeviceEngineCap", 2), "") << "no engine record gives the empty text";
  EXPECT_EQ(text_at(u"DeviceEngineTypes", 2), "");
  EXPECT_EQ(put_text(u"DeviceEngineSlave", "ENGINE1"), 0);
  EXPECT_EQ(text(u"DeviceEngineSlave"), "ENGINE1");
  EXPECT_EQ(put_text(u"DeviceEngineSlave", "(none)"), 0);
  EXPECT_EQ(text(u"DeviceEngineSlave"), "");
  form_->set_user_mode(FALSE);
  EXPECT_EQ(text(u"DeviceEngineSlave"), "(none)");
  EXPECT_NE(put_text(u"DeviceEngineSlave", "ENGINE7"), 0) << "no such engine";
  EXPECT_EQ(text(u"DeviceEngineSlave"), "(none)");
}

TEST_F(DeviceSelect, MakesAndModels) {
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "(none)"), 0);
  EXPECT_EQ(put_text(u"ScanMake", "Fujitsu"), 0);
  EXPECT_EQ(text(u"ScanMake"), "Fujitsu");
  EXPECT_EQ(text(u"ScanModel"), "M3096G Duplex") << "the make's first model";
  EXPECT_EQ(put_text(u"ScanModel", "CV-20 Desktop"), 380) << "a model of another make";
  EXPECT_EQ(text(u"ScanModel"), "M3096G Duplex");
  EXPECT_EQ(put_text(u"ScanMake", "Corvid Document Systems"), 0);
  EXPECT_EQ(put_text(u"ScanModel", "CV-90 Production"), 0);
  EXPECT_EQ(text(u"ScanModel"), "CV-90 Production");
  EXPECT_NE(put_text(u"ScanMake", "No Such Make"), 0);
  EXPECT_EQ(text(u"ScanMake"), "Corvid Document Systems");
}

// The lists a host picks from: the scanner database's makes, the models
// of the current make, and the sources by kind.
TEST_F(DeviceSelect, Lists) {
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "(none)"), 0);
  ASSERT_EQ(put_text(u"ScanMake", "Corvid Document Systems"), 0);
  EXPECT_EQ(text_at(u"ScanMakeCap", 1), "Corvid Document Systems");
  EXPECT_EQ(text_at(u"ScanMakeCap", 2), "Fujitsu");
  EXPECT_EQ(text_at(u"ScanModelCap", 1), "CV-20 Desktop");
  EXPECT_EQ(text_at(u"ScanModelCap", 2), "CV-90 Production");
  EXPECT_EQ(text_at(u"DeviceScanCap", 1), "Desk");
  EXPECT_EQ(text_at(u"DeviceDiskCap", 1), "Disk");
  Held scan = get("Scan1");
  for (const char16_t* list : {u"DeviceScanCap", u"DeviceDiskCap"}) {
    Answer a;
    invoke(a, scan, list, DISPATCH_PROPERTYGET, {short_value(3)});
    EXPECT_EQ(a.number(), 381) << zwin::wide_to_ansi(list);
  }
  Answer model;
  invoke(model, scan, u"ScanModelCap", DISPATCH_PROPERTYGET, {short_value(5)});
  EXPECT_NE(model.number(), 0) << "beyond the make's models";
}

TEST_F(DeviceSelect, DefaultMakeAndModel) {
  add_to_section("Defaults", "Scanner Makes=Fujitsu\r\n");
  add_to_section("Scanner Makes", "Fujitsu=Fujitsu\r\n");
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "(none)"), 0);
  EXPECT_EQ(put_text(u"ScanMake", "(default)"), 0);
  EXPECT_EQ(text(u"ScanMake"), "Fujitsu");
  EXPECT_EQ(text(u"ScanModel"), "M3096G Duplex");
  // Design time keeps the marker for the make, and the model shows it too.
  form_->set_user_mode(FALSE);
  EXPECT_EQ(put_text(u"ScanMake", "(default)"), 0);
  EXPECT_EQ(text(u"ScanModel"), "(default)");
}

// With a source active the scanner is the source's: after the control's
// properties were loaded a put raises 383 and changes nothing.
TEST_F(DeviceSelect, ASourceLocksMakeModelAndEngines) {
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "Desk"), 0);
  const std::string make = text(u"ScanMake");
  for (const char16_t* locked : {u"ScanMake", u"ScanModel", u"DeviceEngineMaster", u"DeviceEngineSlave"}) {
    SCOPED_TRACE(zwin::wide_to_ansi(locked));
    EXPECT_EQ(put_text(locked, "Fujitsu"), 383);
  }
  EXPECT_EQ(text(u"ScanMake"), make);
}

// The values the control reads from the engine at each access, on a
// scanner reserved the way the Reserve action does it (board, scanner,
// tasks on the control's own session).
TEST_F(DeviceSelect, ValuesReadFromAReservedScanner) {
  zdtest::SessionOptions loaded;
  loaded.open = false;
  loaded.reserve = false;
  zdtest::SimulatedSession board(loaded);
  ASSERT_EQ(board.open(), 0) << board.failed_step();
  scan_control(true);
  ASSERT_EQ(put_text(u"DeviceAlias", "Desk"), 0);
  Held scan = get("Scan1");
  IUnknown* unknown = nullptr;
  ASSERT_EQ(scan->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  const HANDLE session = static_cast<CZScanCtrl*>(COleControl::FromUnknown(unknown))->GetEngineHandle();
  unknown->Release();
  ASSERT_EQ(ZVBoardOpen(session), 0);
  ASSERT_EQ(ZVScannerOpen(session), 0);
  ASSERT_EQ(ZVTasksOpen(session), 0);

  EXPECT_EQ(long_of("Scan1", u"DeviceReserved") & 0xFFFF, 0xFFFF);
  EXPECT_EQ(put("Scan1", u"ActiveDevice", short_value(0)), 20012);
  ASSERT_EQ(put("Scan1", u"ScanSize", long_value(0x10)), 0);  // A4
  ASSERT_EQ(put("Scan1", u"ScanDirection", short_value(1)), 0);
  EXPECT_NE(long_of("Scan1", u"DeviceRotateCap"), 0);
  EXPECT_NE(long_of("Scan1", u"ScanBackCap"), 0);
  EXPECT_EQ(put("Scan1", u"ScanBack", bool_value(true)), 0);
  EXPECT_EQ(text(u"ScanCustomRes"), "00");
  // The paper's size as the scanner gives it, in hundredths of an inch,
  // of a centimetre, or in pixels.
  auto size = [&](const char16_t* half) {
    Answer a;
    invoke(a, scan, half, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.number(), 0);
    return a.result.fltVal;
  };
  const float width = size(u"ScanSizeWidth"), length = size(u"ScanSizeLength");
  EXPECT_GT(width, 1.0f);
  EXPECT_GT(length, width) << "portrait";
  ASSERT_EQ(put("Scan1", u"Unit", short_value(1)), 0);
  EXPECT_NEAR(size(u"ScanSizeWidth"), width * 2.54f, 0.02f);
  EXPECT_NEAR(size(u"ScanSizeLength"), length * 2.54f, 0.02f);
  ASSERT_EQ(put("Scan1", u"ScanSizePixels", bool_value(true)), 0);
  const float pixels = size(u"ScanSizeWidth");
  EXPECT_EQ(pixels, std::floor(pixels)) << "whole pixels";
  EXPECT_NEAR(pixels, width * 200.0f, 2.0f) << "at ScanDpi 8, 200 dots per inch";
  EXPECT_EQ(ZVBoardClose(session), 0);
}

}  // namespace
}  // namespace zscantest
