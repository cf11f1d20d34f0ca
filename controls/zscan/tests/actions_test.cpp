// The actions on the simulated board's sample installation: Reserve and
// Unreserve, the settings transfers of Actions 10 and 11 as a recorder in
// front of the control's scanning-API entries sees them, the custom
// command, the paper status, and the option families of a scanner without
// them.

#include "board_form.h"
#include "engine_recorder.h"

namespace zscantest {
namespace {

constexpr DWORD kCustomCommand = 0x1001002C;
constexpr DWORD kCustomResult = 0x1001002D;
constexpr DWORD kCustomDevice = 0x10010046;

class Actions : public BoardForm {
 protected:
  // "0A1B" and 156 zeros.
  static std::string command_text() { return "0A1B" + std::string(156, '0'); }
  static std::vector<BYTE> command_bytes() {
    std::vector<BYTE> bytes(80, 0);
    bytes[0] = 0x0A;
    bytes[1] = 0x1B;
    return bytes;
  }
};

TEST_F(Actions, ReserveAndUnreserve) {
  start({}, "Desk");
  EXPECT_EQ(action(2), 20013);
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(number(u"DeviceReserved"), 1);
  EXPECT_EQ(action(1), 20012);
  EXPECT_EQ(number(u"Action"), 1) << "the value is stored before its handler runs";
  EXPECT_EQ(action(14), 20022);
  EXPECT_EQ(number(u"Action"), 14);
  EXPECT_EQ(action(-1), 20022);
  // The capabilities are the scanner's while it is reserved, and all
  // capable again once it is not.
  EXPECT_NE(number(u"ScanDpiCap"), 0x1FFF);
  EXPECT_EQ(action(2), 0);
  EXPECT_EQ(number(u"DeviceReserved"), 0);
  EXPECT_EQ(number(u"ScanDpiCap"), 0x1FFF);
  EXPECT_EQ(action(2), 20013);
  EXPECT_EQ(action(0), 0);
}

TEST_F(Actions, ReserveOpensBoardScannerAndTasksThenReadsTheSettings) {
  start({}, "Desk");
  EngineRecorder recorder(control());
  ASSERT_EQ(action(1), 0);
  const std::vector<std::string> entries = recorder.entries();
  auto at = [&](const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) - entries.begin();
  };
  ASSERT_LT(at("board_open"), at("scanner_open"));
  ASSERT_LT(at("scanner_open"), at("tasks_open"));
  ASSERT_LT(at("tasks_open"), at("scanner_set"));
  ASSERT_LT(at("scanner_set"), at("scanner_get")) << "settings written first, then read back";
  EXPECT_EQ(recorder.of("disk_open").size(), 0u);
  EXPECT_EQ(recorder.of("board_close").size(), 0u);
}

TEST_F(Actions, ADestroyedControlUnreservesItsDevice) {
  start({}, "Desk");
  ASSERT_EQ(action(1), 0);
  EngineRecorder recorder(control());
  form_.reset();
  EXPECT_EQ(recorder.of("board_close").size(), 1u);
}

// Action 10 on a reserved scanner: the orders and widths of the geometry
// and scan transfers, and the values that stand in for 0.
TEST_F(Actions, SetDeviceSettingsOnAScanner) {
  start({}, "Desk");
  ASSERT_EQ(action(1), 0);
  // 0 is a value only at design time.
  form_->set_user_mode(FALSE);
  for (const char16_t* zero : {u"ScanDpi", u"ScanSize"}) ASSERT_EQ(put("Scan1", zero, long_value(0)), 0);
  for (const char16_t* zero : {u"ScanDirection", u"ScanSource", u"ScanDestination", u"ScanDensity", u"ScanContrast"})
    ASSERT_EQ(put("Scan1", zero, short_value(0)), 0) << zwin::wide_to_ansi(zero);
  ASSERT_EQ(put("Scan1", u"ScanMode", short_value(1)), 0);
  form_->set_user_mode(TRUE);
  ASSERT_EQ(put("Scan1", u"DeviceTimeout", short_value(40)), 0);

  EngineRecorder recorder(control());
  ASSERT_EQ(action(10), 0) << recorder.failures();
  struct Written {
    DWORD id, width;
  };
  const Written expected[] = {
      {2, 4},  // the storage session's filter
      // Geometry.
      {0x1001002F, 4}, {0x10010043, 4}, {0x1001002E, 20}, {0x10010044, 20}, {0x100100CF, 4}, {0x10010064, 4},
      {0x10010065, 4}, {0x10010035, 4}, {0x100100DD, 4}, {0x10010022, 4}, {0x10010020, 4}, {0x10010021, 4},
      {0x10010025, 4}, {0x10010023, 4}, {0x10010024, 4}, {0x100E000A, 4}, {0x100E0009, 2}, {0x10010015, 2},
      {0x10010042, 4},
      // Scan values: no source, destination, density or contrast.
      {0x100E0001, 4}, {0x1001000C, 4}, {0x1001000E, 4}, {0x1001000B, 4}, {0x1001007A, 4}, {0x1001000D, 4},
      {0x100E000D, 4}, {0x100E000E, 4}, {0x100E000F, 4}, {0x100E0006, 4}, {0x10010010, 2}, {0x100E0002, 4},
      {0x100E0003, 4}, {0x1001013C, 4}, {0x1001013E, 0},
      // The custom command with the scan values, then again to send it.
      {kCustomDevice, 4}, {kCustomCommand, 80}, {kCustomResult, 80}, {kCustomDevice, 4}, {kCustomCommand, 80},
      {kCustomResult, 80}};
  const std::vector<EngineCall> sets = recorder.of("set");
  ASSERT_EQ(sets.size(), std::size(expected));
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].id, expected[i].id) << i;
    EXPECT_EQ(sets[i].width, expected[i].width) << i;
  }
  struct Value {
    DWORD id, value;
  };
  for (const Value& v : {Value{0x100E0002, 8}, Value{0x100E0003, 128}, Value{0x100E0006, 1}, Value{0x1001000D, 0x8000},
                         Value{0x10010015, 40}, Value{0x10010035, 8}, Value{0x100100DD, 4}, Value{0x100E000D, 1},
                         Value{0x100E000E, 1}, Value{0x100E000F, 0}}) {
    ASSERT_NE(recorder.set_of(v.id), nullptr);
    EXPECT_EQ(recorder.set_of(v.id)->value, v.value) << std::hex << v.id;
  }
  EXPECT_EQ(recorder.of("links").size(), 1u);
  EXPECT_EQ(recorder.of("scanner_set").size(), 1u);
  EXPECT_EQ(recorder.of("special").size(), 1u) << "the board's scanner gets the command";

  // Action 11 reads the values back.
  ASSERT_EQ(action(11), 0);
  EXPECT_EQ(number(u"ScanMode"), 1);
  EXPECT_EQ(number(u"ScanDpi"), 8);
  EXPECT_EQ(number(u"DeviceTimeout"), 40);
}

// The disk source: the filter, the geometry, the image-processing
// control's own settings and the custom command; no scan value.
TEST_F(Actions, SetDeviceSettingsOnTheDiskSource) {
  zdtest::SessionOptions disk;
  disk.diskSource = true;
  start(disk, "Disk");
  create("Imgp1", "ZIMGP.ZimgpCtrl.1");
  ASSERT_EQ(put("Scan1", u"ImageProcCtl", long_value(long_of("Imgp1", u"Dispatch"))), 0);
  EXPECT_EQ(number(u"ActiveDevice"), 1);
  {
    EngineRecorder reserve(control());
    ASSERT_EQ(action(1), 0) << reserve.failures();
  }
  EXPECT_EQ(number(u"ScanDuplexCap"), 0);

  EngineRecorder recorder(control());
  ASSERT_EQ(action(10), 0) << recorder.failures();
  for (DWORD scan_value : {0x100E0001u, 0x1001000Bu, 0x1001007Au, 0x1001000Du, 0x100E000Du, 0x100E0006u, 0x10010010u,
                            0x100E0002u, 0x100E0003u, 0x1001013Cu})
    EXPECT_EQ(recorder.set_of(scan_value), nullptr) << std::hex << scan_value;
  EXPECT_EQ(recorder.of("scanner_set").size(), 0u);
  EXPECT_EQ(recorder.of("links").size(), 0u);
  ASSERT_NE(recorder.set_of(0x1001002E), nullptr) << "the geometry";
  ASSERT_NE(recorder.set_of(kCustomCommand), nullptr);
  EXPECT_EQ(recorder.of("special").size(), 1u);
  EXPECT_NE(text_of("Imgp1", u"Received").find("PrivateAction=1;"), std::string::npos);
}

// A software source has the command written and read back, not sent.
TEST_F(Actions, SendCustomCommandOnASoftwareSource) {
  zdtest::SessionOptions soft;
  soft.softwareSource = true;
  start(soft, "Soft");
  EXPECT_EQ(action(12), 20013);
  // The software engine has no scanner settings: Reserve opens the source
  // and then fails reading them back.
  EXPECT_EQ(action(1), 20167);
  ASSERT_EQ(number(u"DeviceReserved"), 1);
  ASSERT_EQ(put("Scan1", u"ScanCustomCmd", text_value("0A1b")), 0);
  EngineRecorder recorder(control());
  ASSERT_EQ(action(12), 0);
  EXPECT_EQ(recorder.of("special").size(), 0u);
  ASSERT_NE(recorder.set_of(kCustomCommand), nullptr);
  EXPECT_EQ(recorder.set_of(kCustomCommand)->bytes, command_bytes());
  EXPECT_EQ(text_of("Scan1", u"ScanCustomCmd"), command_text());
}

TEST_F(Actions, PaperJam) {
  start({}, "Desk");
  ASSERT_EQ(action(1), 0);
  scanner().set_jam(true);
  EXPECT_EQ(action(11), 20026);
  EXPECT_EQ(number(u"DeviceStatus"), 2);
  ASSERT_EQ(action(2), 0);
  // Reserve reads the same status and raises nothing.
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(number(u"DeviceStatus"), 2);
  scanner().set_jam(false);
  EXPECT_EQ(action(11), 0);
  EXPECT_EQ(number(u"DeviceStatus"), 0);
}

// The sample's scanner has none of the options: each family takes its
// defaults and is not written.
TEST_F(Actions, OptionFamiliesOfAScannerWithoutThem) {
  start({}, "Desk");
  ASSERT_EQ(put("Scan1", u"KodakATPPreset", short_value(5)), 0);
  ASSERT_EQ(put("Scan1", u"BHACESensitivity", short_value(6)), 0);
  EngineRecorder recorder(control());
  ASSERT_EQ(action(1), 0);
  for (const EngineCall& set : recorder.of("set")) EXPECT_LT(set.id, 0x100E09C5u) << std::hex << set.id;
  struct Expected {
    const char16_t* property;
    LONG value;
  };
  const Expected expected[] = {{u"KodakATPCap", 0},          {u"KodakATPEnable", 0},
                               {u"KodakATPPreset", 0},       {u"KodakATPImageFilter", 0},
                               {u"KodakATPScreening", 0},    {u"KodakATPNoiseFilter", 0},
                               {u"KodakATPReverse", 0},      {u"FujitsuIPCCap", 0},
                               {u"FujitsuIPCZoomHFactor", 100}, {u"FujitsuIPCZoomVFactor", 100},
                               {u"FujitsuIPCZoomFactorMin", 25}, {u"FujitsuIPCZoomFactorMax", 800},
                               {u"RicohIPCap", 0},           {u"BHACECap", 0},
                               {u"BHACEFunction", 2},        {u"BHACESensitivity", 3}};
  for (const Expected& e : expected) EXPECT_EQ(number(e.property), e.value) << zwin::wide_to_ansi(e.property);
}

// ScanContinuous's capability is not among the all-capable defaults: TRUE
// is refused until the scanner's capability has been read.
TEST_F(Actions, ScanContinuousNeedsTheScannersCapability) {
  start({}, "Desk");
  EXPECT_EQ(put("Scan1", u"ScanContinuous", bool_value(true)), 20027);
  EXPECT_EQ(put("Scan1", u"ScanContinuous", bool_value(false)), 0);
  ASSERT_EQ(action(1), 0);
  ASSERT_EQ(action(11), 0);
  const bool capable = number(u"ScanContinuousCap") != 0;
  EXPECT_EQ(put("Scan1", u"ScanContinuous", bool_value(true)), capable ? 0 : 20027);
}

// An image-processing control bound only by its announcement has no
// engine: it refuses to write its settings, and Action 10 raises that.
TEST_F(Actions, AnAnnouncedImageProcessingControlFailsSetDeviceSettings) {
  start({}, "Desk",
        "ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  ImageProcCtl = \"Imgp1\"\nend\n"
        "begin Imgp1 ZIMGP.ZimgpCtrl.1 60 10 28 28\nend\n");
  ASSERT_EQ(action(1), 0) << "Reserve drops the automation errors of its settings";
  EXPECT_EQ(action(10), 20048);
  EXPECT_NE(text_of("Imgp1", u"Received").find("PrivateAction=2;"), std::string::npos)
      << "after the reserve it reads its settings back";
}

TEST_F(Actions, TransfersNeedAReservedIdleDevice) {
  start({}, "Desk");
  for (SHORT a : {10, 11, 12}) EXPECT_EQ(action(a), 20013) << a;
  ASSERT_EQ(action(1), 0);
  CZScanCtrl& c = control();
  c.props.DeviceBusy = TRUE;
  for (SHORT a : {10, 11, 12}) EXPECT_EQ(action(a), 20016) << a;
  c.props.DeviceBusy = FALSE;
  EXPECT_EQ(action(11), 0);
}

}  // namespace
}  // namespace zscantest
