// The put rules of the scanner option families: value ranges, the enable
// switches against the family's capability once a device is reserved, the
// zoom factors against the range the scanner gave, and the Kodak choices
// against the live capabilities and range of their settings.

#include "board_form.h"
#include "engine_recorder.h"

namespace zscantest {
namespace {

class OptionRules : public BoardForm {
 protected:
  // The sample's scanner with the make and model of the database.
  void start_model(const char* make, const char* model, const std::string& items = "") {
    zdtest::SessionOptions options;
    options.slot = {{"ScannerMake", make}, {"ScannerModel", model}};
    if (!items.empty()) options.slot["ScannerItems"] = items;
    start(options, "Desk");
  }
  LONG put_short(const char16_t* property, SHORT value) { return put("Scan1", property, short_value(value)); }
};

TEST_F(OptionRules, RangesOfTheEnumeratedValues) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  struct Case {
    const char16_t* property;
    SHORT good, bad;
  };
  const Case cases[] = {
      {u"RicohIPGamma", 31, 11},         {u"RicohIPGamma", 10, 30},        {u"RicohIPBackTrack", 12, 8},
      {u"RicohIPBackTrack", 15, 16},     {u"RicohIPBackTrack", 7, -1},     {u"RicohIPMatrixSelect", 7, 8},
      {u"RicohIPSPPixel", 3, 4},         {u"RicohIPChangeRateSense", 3, 4}, {u"RicohIPChangeRateAlgo", 1, 2},
      {u"RicohIPLowContrast", 100, 101}, {u"RicohIPHighContrast", 0, -1},  {u"FujitsuIPCDTCMode", 2, 3},
      {u"FujitsuIPCEmphasis", 4, 5},     {u"FujitsuIPCVariance", 7, 8},    {u"FujitsuIPCPreset", 6, 7},
      {u"FujitsuIPCGamma", 2, 3},        {u"FujitsuIPCDTCCurve", 7, 8},    {u"BHACEFunction", 4, 5},
      {u"BHACESensitivity", 7, 8},
  };
  for (const Case& c : cases) {
    const std::string name = zwin::wide_to_ansi(c.property);
    ASSERT_EQ(put_short(c.property, c.good), 0) << name;
    EXPECT_EQ(put_short(c.property, c.bad), 380) << name << " " << c.bad;
    EXPECT_EQ(number(c.property), c.good) << name << ": a refused value leaves the stored one";
  }
}

TEST_F(OptionRules, ObsoleteOptions) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  for (const char16_t* property : {u"FujitsuIPCPanel", u"KodakATPAdaptiveThreshold"})
    EXPECT_EQ(put("Scan1", property, bool_value(false)), 20233) << zwin::wide_to_ansi(property);
}

// Before a reservation any enable value is stored; a reserved scanner
// without the option refuses TRUE.
TEST_F(OptionRules, EnableNeedsTheCapabilityOnlyWhileReserved) {
  start({}, "Desk");
  const char16_t* switches[] = {u"FujitsuIPCEnable", u"RicohIPEnable", u"BHACEEnable", u"KodakATPEnable"};
  for (const char16_t* s : switches) {
    ASSERT_EQ(put("Scan1", s, bool_value(true)), 0) << zwin::wide_to_ansi(s);
    EXPECT_EQ(number(s), 1);
  }
  ASSERT_EQ(action(1), 0);
  for (const char16_t* s : switches) {
    EXPECT_EQ(put("Scan1", s, bool_value(true)), 20027) << zwin::wide_to_ansi(s);
    EXPECT_EQ(put("Scan1", s, bool_value(false)), 0);
  }
}

// The zoom factors start in 100 to 100; the Fujitsu scanner's range comes
// with Action 11.
TEST_F(OptionRules, ZoomFactorsWithinTheScannersRange) {
  start_model("Fujitsu", "M3096G");
  EXPECT_EQ(put_short(u"FujitsuIPCZoomHFactor", 150), 380);
  EXPECT_EQ(put_short(u"FujitsuIPCZoomVFactor", 99), 380);
  ASSERT_EQ(put_short(u"FujitsuIPCZoomHFactor", 100), 0);
  ASSERT_EQ(action(1), 0);
  ASSERT_EQ(action(11), 0);
  ASSERT_EQ(number(u"FujitsuIPCCap"), 1);
  EXPECT_EQ(put_short(u"FujitsuIPCZoomHFactor", 150), 0);
  EXPECT_EQ(number(u"FujitsuIPCZoomHFactor"), 150);
  const SHORT max = static_cast<SHORT>(number(u"FujitsuIPCZoomFactorMax"));
  EXPECT_EQ(put_short(u"FujitsuIPCZoomVFactor", static_cast<SHORT>(max + 1)), 380);
  EXPECT_EQ(put("Scan1", u"FujitsuIPCEnable", bool_value(true)), 0);
}

// The zoom switch asks the session at each put: a scanner without the
// option keeps it FALSE.
TEST_F(OptionRules, ZoomSwitchWithoutTheOption) {
  start({}, "Desk");
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(put("Scan1", u"FujitsuIPCZoomEnable", bool_value(true)), 20027);
  EXPECT_EQ(number(u"FujitsuIPCZoomEnable"), 0);
  EXPECT_EQ(put("Scan1", u"FujitsuIPCZoomEnable", bool_value(false)), 0);
}

TEST_F(OptionRules, ZoomSwitchOfAFujitsuScanner) {
  start_model("Fujitsu", "M3096G");
  ASSERT_EQ(action(1), 0);
  EngineRecorder recorder(control());
  EXPECT_EQ(put("Scan1", u"FujitsuIPCZoomEnable", bool_value(true)), 0);
  EXPECT_EQ(number(u"FujitsuIPCZoomEnable"), 1);
  ASSERT_EQ(recorder.of("cap").size(), 1u);
  EXPECT_EQ(recorder.of("cap")[0].id, 0x100E0A98u);
}

// The stand-in's preset item has the range 1 to 10 unless a test widens it.
TEST_F(OptionRules, KodakPresetAgainstTheLiveRange) {
  start_model("Kodak", "IL Scanner 900");
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(put_short(u"KodakATPPreset", 18), 380);
  EXPECT_EQ(put_short(u"KodakATPPreset", -1), 380);
  ASSERT_EQ(put_short(u"KodakATPPreset", 9), 0);
  EXPECT_EQ(put_short(u"KodakATPPreset", 10), 20027) << "engine value 11 is outside 1 to 10";
  EXPECT_EQ(number(u"KodakATPPreset"), 9);
}

TEST_F(OptionRules, KodakPresetGoesToTheScannerAsValuePlusOne) {
  start_model("Kodak", "IL Scanner 900", "171=1/0xFF/1/18");
  ASSERT_EQ(action(1), 0);
  EngineRecorder recorder(control());
  ASSERT_EQ(put_short(u"KodakATPPreset", 17), 0) << recorder.failures();
  ASSERT_EQ(recorder.of("rget").size(), 2u);
  EXPECT_EQ(recorder.of("rget")[0].index, -3);
  EXPECT_EQ(recorder.of("rget")[1].index, -4);
  EXPECT_EQ(recorder.of("rget")[1].width, 2u);
  recorder.calls.clear();
  ASSERT_EQ(action(10), 0) << recorder.failures();
  ASSERT_NE(recorder.set_of(0x100E0AF2), nullptr);
  EXPECT_EQ(recorder.set_of(0x100E0AF2)->value, 18u);
}

// The Kodak choices are checked against their settings' capabilities: the
// stand-in's halftone item with and without the flag of "3 Level Screen".
struct HalftoneCase {
  const char* items;
  LONG screening_1;
};
class KodakChoices : public OptionRules, public testing::WithParamInterface<HalftoneCase> {};

TEST_P(KodakChoices, AgainstTheLiveCapabilities) {
  start_model("Kodak", "IL Scanner 900", GetParam().items);
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(put_short(u"KodakATPScreening", 1), GetParam().screening_1);
  EXPECT_EQ(number(u"KodakATPScreening"), GetParam().screening_1 == 0 ? 1 : 0);
  EXPECT_EQ(put_short(u"KodakATPScreening", 10), 380);
  EXPECT_EQ(put_short(u"KodakATPImageFilter", 4), 380);
  EXPECT_EQ(put_short(u"KodakATPNoiseFilter", 3), 380);
}

INSTANTIATE_TEST_SUITE_P(Halftone, KodakChoices,
                         testing::Values(HalftoneCase{"173=1/0x11", 0}, HalftoneCase{"173=1/0xEF", 20027}));

}  // namespace
}  // namespace zscantest
