// The value maps between properties and session settings, the Funit
// lengths and unit switches, angles, the page results and the browser's
// display strings, as one table where a property maps one value to one.

#include <cmath>

#include "imgp_fixture.h"
#include "zcl/units.h"

namespace zimgptest {
namespace {

// Checks how property values turn into the settings a session holds, and back. A test calls
// create(), seeds session() entries by numeric id, then goes through a property by name: put and
// get return an error number, 0 for success, while number, real and text give the value read.
// Settings last for the whole test, so later expectations often rest on earlier steps and the
// order matters. googletest builds a fresh Values object for each test.
class Values : public ImgpForm {};

// Packs a length for seeding a setting. The tests pass unit 4 for pixels and unit 1 for inches, so
// funit(4, 300) is 300 pixels.
Funit funit(INT unit, double value) {
  Funit out = 0;
  ZCLFunitCreate(unit, value, &out);
  return out;
}
// Settings hold a Funit in a LONG, so the cast restores its type before it is split. The unit is
// dropped here; unit_of gives that half.
double value_of(LONG f) {
  WORD unit = 0;
  double v = 0;
  ZCLFunitCrack(static_cast<Funit>(f), &unit, &v);
  return v;
}
WORD unit_of(LONG f) {
  WORD unit = 0;
  double v = 0;
  ZCLFunitCrack(static_cast<Funit>(f), &unit, &v);
  return unit;
}

// A refused row has error 380 and stored -999, which is what written() gives here for an id with
// no write recorded.
struct PutCase {
  const char16_t* name;
  VARIANT value;
  DWORD id;
  LONG stored;  // the value the session receives
  LONG error;
};

TEST_F(Values, PutsMapOntoTheSession) {
  create();
  // The bits around the checksum bit must survive. From 0x41, true adds 0x20 to give 0x61, and
  // false takes it away to give 0x41.
  session().settings[0x100A0015].value = 0x41;
  // Several maps are not plain copies. Density 0, 1, 2 becomes 2, 4, 1; orientation swaps bits 2
  // and 4, so 2 becomes 4 while 6, having both, stays 6. Floats are scaled per property: width 0.5
  // by 1000 is 500, height 1.25 by 100 is 125. As 2.3f lies slightly below 2.3, the angle times 10
  // has to be rounded, for cutting off could leave 22.
  const PutCase cases[] = {
      {u"BarDensity", short_value(0), 0x100100C7, 2, 0},
      {u"BarDensity", short_value(1), 0x100100C7, 4, 0},
      {u"BarDensity", short_value(2), 0x100100C7, 1, 0},
      {u"BarDensity", short_value(3), 0x100100C7, -999, 380},
      {u"BarQuality", short_value(2), 0x100A0014, 3, 0},
      {u"BarOrientation", short_value(6), 0x100A0008, 6, 0},
      {u"BarOrientation", short_value(2), 0x100A0008, 4, 0},
      {u"BarOrientation", short_value(16), 0x100A0008, -999, 380},
      {u"BarOrientation", short_value(0), 0x100A0008, -999, 380},
      {u"BarSkew", short_value(0), 0x100100C6, 0, 0},
      {u"BarSkew", short_value(3), 0x100100C6, 2, 0},
      {u"BarSkew", short_value(2), 0x100100C6, 4, 0},
      {u"BarChecksum", bool_value(true), 0x100A0015, 0x61, 0},
      {u"BarChecksum", bool_value(false), 0x100A0015, 0x41, 0},
      {u"BarWidth", float_value(0.5f), 0x100A0004, 500, 0},
      {u"BarHeight", float_value(1.25f), 0x100A0005, 125, 0},
      {u"PatchLeft", float_value(0.3f), 0x10090003, 30, 0},
      {u"SkewMaxAngle", float_value(2.3f), 0x10080004, 23, 0},
      {u"SkewMinAngle", float_value(0.1f), 0x10080003, 1, 0},
      {u"PatchTriggers", short_value(64), 0x10010047, -999, 380},
      {u"PatchTriggers", short_value(9), 0x10010047, 9, 0},
      {u"BarType", short_value(5), 0x100A0003, 5, 0},
      {u"EdgeEnhancementAlgorithm", long_value(0x1FF), 0x100B0002, 0x1FF, 0},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(c.name) + " " + std::to_string(c.stored));
    // Without this, the refused BarDensity 3 would still find the 1 that the row before it wrote
    // to the same id.
    session().writes.clear();
    EXPECT_EQ(put(c.name, c.value), c.error);
    EXPECT_EQ(session().written(c.id), c.stored);
  }
}

struct GetCase {
  const char16_t* name;
  DWORD id;
  LONG stored;
  LONG read;  // what the property gives (float results times 10)
  LONG error;
};

TEST_F(Values, GetsMapFromTheSession) {
  create();
  // Stored values outside a map do not all fail: quality 7 reads as 0, and a streak width of -5
  // comes back unchanged, yet -5 in BlackBorderWhiteNoiseGap gives 380. So does 40000 in
  // BarHorzMax, being above 32767, the largest short.
  const GetCase cases[] = {
      {u"BarDensity", 0x100100C7, 4, 1, 0},
      {u"BarDensity", 0x100100C7, 1, 2, 0},
      {u"BarDensity", 0x100100C7, 2, 0, 0},
      {u"BarQuality", 0x100A0014, 3, 2, 0},
      {u"BarQuality", 0x100A0014, 7, 0, 0},
      {u"BarOrientation", 0x100A0008, 4, 2, 0},
      {u"BarSkew", 0x100100C6, 0, 0, 0},
      {u"BarSkew", 0x100100C6, 4, 2, 0},
      {u"BarChecksum", 0x100A0015, 0x61, 1, 0},
      {u"BarChecksum", 0x100A0015, 0x41, 0, 0},
      {u"StreakWidth", 0x10040007, -5, -5, 0},
      {u"BlackBorderWhiteNoiseGap", 0x10050002, -5, 0, 380},
      {u"BarHorzMax", 0x100A000A, 40000, 0, 380},
      {u"SkewMaxAngle", 0x10080004, 23, 23, 0},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(c.name) + " " + std::to_string(c.stored));
    session().settings[c.id].value = c.stored;
    VARIANT v{};
    ASSERT_EQ(get(c.name, &v), c.error);
    if (c.error != 0) continue;
    // Brings each variant type to one LONG. A VT_BOOL true is -1, hence the test against 0; a
    // float times 10 may fall just short of a whole number, hence the rounding.
    const LONG n = v.vt == VT_R4 ? std::lround(v.fltVal * 10) : v.vt == VT_BOOL ? (v.boolVal != 0) : v.vt == VT_I2 ? v.iVal : v.lVal;
    EXPECT_EQ(n, c.read);
  }
}

TEST_F(Values, MeasurementsFollowPrivateUnit) {
  create();
  session().settings[0x100A0004].value = 500;
  EXPECT_FLOAT_EQ(real(u"BarWidth"), 0.5f);
  EXPECT_EQ(put(u"PrivateUnit", short_value(1)), 0);
  // Centimetres are turned into inches first, 2.54 / 2.54 = 1, and then scaled by 100 as in the
  // table of puts.
  EXPECT_EQ(put(u"BarHeight", float_value(2.54f)), 0);
  EXPECT_EQ(session().written(0x100A0005), 100) << "2.54 cm is one inch";
  EXPECT_EQ(put(u"PrivateUnit", short_value(2)), 0);
  EXPECT_EQ(put(u"BarWidth", float_value(0.5f)), 20023);
  EXPECT_EQ(get(u"BarWidth"), 20023);
  // The conversion comes before the guard: even before loading.
  object().Loaded = FALSE;
  EXPECT_EQ(put(u"PatchLeft", float_value(1.0f)), 20023);
}

TEST_F(Values, PageResults) {
  create();
  EXPECT_EQ(put(u"PrivatePageEndFiring", bool_value(true)), 0);
  // The stored number acts as the run for a rise of 10: atan(10 / 10) is 45.0 degrees and atan(10
  // / 1) is 84.3. The sign is dropped, and 0 reads as 0 degrees.
  for (auto [stored, tenths] : {std::pair{10, 450}, {-10, 450}, {0, 0}, {1, 843}}) {
    session().settings[0x10080007].value = stored;
    EXPECT_EQ(std::lround(real(u"PEImageSkew") * 10), tenths) << stored;
  }
  // Deshade regions: the index checked against the count, converted at
  // wVDpiPageEnd (100 when it is 0).
  session().settings[0x10060009].value = 2;
  // Regions count from 1 for the caller: region 1 is the setting's value and region 2 is at[1].
  session().settings[0x10060015].at[1] = static_cast<LONG>(funit(4, 300));
  session().settings[0x10060015].value = static_cast<LONG>(funit(4, 200));
  EXPECT_EQ(get(u"PEDeshadeTop", nullptr, {short_value(0)}), 381);
  EXPECT_EQ(get(u"PEDeshadeTop", nullptr, {short_value(3)}), 381);
  EXPECT_FLOAT_EQ(real(u"PEDeshadeTop", {short_value(1)}), 200.0f);
  // The put of DeshadeUnit converts stored lengths, so these need a real Funit; a 0 makes it fail,
  // as seen further down.
  for (DWORD id : {0x10060012u, 0x10060013u, 0x10060018u, 0x10060019u}) {
    session().settings[id].value = static_cast<LONG>(funit(4, 60));
  }
  EXPECT_EQ(put(u"DeshadeUnit", short_value(0)), 0);
  EXPECT_FLOAT_EQ(real(u"PEDeshadeTop", {short_value(2)}), 3.0f);
  EXPECT_FLOAT_EQ(real(u"DeshadeMinWidth"), 0.6f);
  // The tops are converted when read, not when the unit is switched: the same 300 pixels are 3.0
  // inches at 100 dpi and 1.0 at 300.
  session().settings[0x1001011D].value = 300;
  EXPECT_FLOAT_EQ(real(u"PEDeshadeTop", {short_value(2)}), 1.0f);
  session().settings[0x10060013].value = 0;  // no Funit
  EXPECT_EQ(put(u"DeshadeUnit", short_value(1)), 20225);
  EXPECT_EQ(number(u"PEDeshadeCount"), 2);
  // Barcodes found.
  session().settings[0x100A0001].value = 1;
  session().settings[0x100A000B].value = 1;
  session().settings[0x100A0013].text = "4711";
  session().settings[0x100A0010].value = 120;
  EXPECT_EQ(number(u"PEBarCodeCount"), 1);
  EXPECT_EQ(get(u"PEBarCodeString", nullptr, {short_value(0)}), 381);
  EXPECT_EQ(text(u"PEBarCodeString", {short_value(1)}), "4711");
  EXPECT_EQ(number(u"PEBarCodeTop", {short_value(1)}), 120);
  EXPECT_EQ(get(u"PEBarCodeTop", nullptr, {short_value(2)}), 381);
  // A patch code stopped the scan only when one was read.
  session().settings[0x10010106].value = 1;
  EXPECT_EQ(number(u"PEPatchTrigger"), 0);
  session().settings[0x10090004].value = 8;
  EXPECT_EQ(number(u"PEPatchTrigger"), 1);
  EXPECT_EQ(number(u"PEPatchCode"), 8);
}

TEST_F(Values, UnitSwitchConvertsAndClamps) {
  create();
  auto& width = session().settings[0x10040009];
  auto& height = session().settings[0x1004000A];
  width.value = static_cast<LONG>(funit(4, 10));
  height.value = static_cast<LONG>(funit(4, 10));
  height.minimum = static_cast<LONG>(funit(1, 0.2));  // an inch limit: holds
  height.maximum = static_cast<LONG>(funit(4, 32));   // a pixel limit: not in inches
  EXPECT_FLOAT_EQ(real(u"DespeckleWidth"), 10.0f);
  // At 100 dpi, 10 pixels become 0.1 inch. The width keeps that, the height is raised to its
  // minimum of 0.2, and the maximum of 32 pixels plays no part because its unit differs.
  EXPECT_EQ(put(u"DespeckleUnit", short_value(0)), 0);
  EXPECT_EQ(unit_of(width.value), 1);
  EXPECT_DOUBLE_EQ(value_of(width.value), 0.1);
  EXPECT_DOUBLE_EQ(value_of(height.value), 0.2) << "clamped to the minimum given in inches";
  EXPECT_EQ(number(u"DespeckleUnit"), 0);
  EXPECT_FLOAT_EQ(real(u"DespeckleWidth"), 0.1f);
  // The despeckle unit checks the streak capability; a bad unit is 380.
  EXPECT_EQ(put(u"DespeckleUnit", short_value(3)), 380);
  session().incapable({0x10040006});
  EXPECT_EQ(put(u"DespeckleUnit", short_value(2)), 20027);
  EXPECT_EQ(number(u"DespeckleUnit"), 0);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(put(u"HorzLineUnit", short_value(1)), 394) << "through the capability's get";
}

TEST_F(Values, PatchTriggers) {
  create();
  session().settings[0x10010048].cap_status = -33;
  EXPECT_EQ(number(u"PatchTriggerCap"), 0);
  session().settings[0x10010048].cap_status = 0;
  EXPECT_EQ(number(u"PatchTriggerCap"), 1);
  session().settings[0x10010048].value = 1;
  EXPECT_EQ(number(u"PatchTrigger"), 1);
  // The trigger setting still holds 1, yet both reads now give 0 without an error. The puts are
  // stricter and report 20027.
  session().settings[0x1001004A].value = 0;  // no scanner reserved on board 0
  EXPECT_EQ(number(u"PatchTrigger"), 0);
  EXPECT_EQ(number(u"PatchTriggers"), 0);
  EXPECT_EQ(put(u"PatchTrigger", bool_value(true)), 20027);
  EXPECT_EQ(put(u"PatchTriggers", short_value(3)), 20027);
  // Not reserved: the patch capabilities read FALSE.
  session().settings[kReserved].value = 0;
  EXPECT_EQ(number(u"PatchCodeCap"), 0);
  EXPECT_EQ(number(u"ScannerPatchCodeCap"), 0);
}

TEST_F(Values, BrowserLists) {
  create();
  COleControl& c = object();
  std::vector<std::string> strings;
  std::vector<DWORD> cookies;
  ASSERT_TRUE(c.OnGetPredefinedStrings(4, strings, cookies));
  EXPECT_EQ(strings, (std::vector<std::string>{"Patchcode I", "Patchcode II", "Patchcode III", "Patchcode IV",
                                               "Patchcode VI", "Patchcode T"}));
  // Cookies are the bit values themselves, not positions in the list.
  EXPECT_EQ(cookies.front(), 8u);
  VARIANT v{};
  ASSERT_TRUE(c.OnGetPredefinedValue(19, 4, &v));
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 4);
  std::string shown;
  // 5 is bits 1 and 4, so two names are shown, joined by a comma.
  session().settings[0x100A0003].value = 5;
  ASSERT_TRUE(c.OnGetDisplayString(24, shown));
  EXPECT_EQ(shown, "Code 39 (3 of 9), Code 128");
  session().settings[0x100A0003].value = 0;
  ASSERT_TRUE(c.OnGetDisplayString(24, shown));
  EXPECT_EQ(shown, "(default)");
  session().settings[0x100A0008].value = 4;  // the session's 90 degrees
  ASSERT_TRUE(c.OnGetDisplayString(19, shown));
  EXPECT_EQ(shown, "90") << "shown in the control's bits";
  object().Engine = 0;
  ASSERT_TRUE(c.OnGetDisplayString(4, shown));
  EXPECT_EQ(shown, "(default)");
  EXPECT_FALSE(c.OnGetPredefinedStrings(12, strings, cookies)) << "only the three bit fields";
}

// With the automatic annotation on, its font type and orientation choose
// the font; otherwise the five font properties.
TEST_F(Values, FontChoice) {
  create();
  EXPECT_EQ(put(u"FontDpi", short_value(1)), 0);
  EXPECT_EQ(put(u"FontBackground", short_value(1)), 0);
  EXPECT_EQ(put(u"FontOrientation", short_value(4)), 380);
  EXPECT_EQ(put(u"FontName", short_value(2)), 380);
  EXPECT_EQ(put(u"FontSize", short_value(3)), 380);
  // With this capability gone the five properties decide: name 0 gives HELV, dpi 1 the 3 and size
  // 0 the 08. The refused puts above left name and size at 0.
  session().incapable({0x100E0962});
  EXPECT_EQ(put(u"PrivateAction", short_value(1)), 0);
  EXPECT_EQ(session().settings[0x10010029].text, "HELV3P08.BFF");
  EXPECT_EQ(session().written(0x1001002A), 0) << "opaque is raster operation 0";
  EXPECT_EQ(session().written(0x1001002B), 0);

  // Now the automatic annotation is present and on, so the same action gives another font file and
  // rotation although the five properties are unchanged.
  session().settings[0x100E0962].cap = 1;
  session().settings[0x100E0962].value = 1;
  session().settings[0x100E0965].value = 3;
  session().settings[0x100E0966].value = 32;
  EXPECT_EQ(put(u"PrivateAction", short_value(1)), 0);
  EXPECT_EQ(session().settings[0x10010029].text, "TMRM3912.BFF") << "face 2, size 4";
  EXPECT_EQ(session().written(0x1001002B), 2);

  // Read back: the session's font gives the five properties.
  session().settings[0x10010029].text = "TMRM2P10.BFF";
  session().settings[0x1001002B].value = 1;
  session().settings[0x1001002A].value = 8;
  // Action 2 runs the other way: TMRM is name 1, the 2 is dpi 0 and the 10 is size 1. Raster
  // operation 8 is background 0, as 0 was for background 1.
  EXPECT_EQ(put(u"PrivateAction", short_value(2)), 0);
  EXPECT_EQ(number(u"FontName"), 1);
  EXPECT_EQ(number(u"FontDpi"), 0);
  EXPECT_EQ(number(u"FontSize"), 1);
  EXPECT_EQ(number(u"FontOrientation"), 1);
  EXPECT_EQ(number(u"FontBackground"), 0);
  session().settings[0x1001002A].value = 5;  // a raster operation without a choice
  EXPECT_EQ(put(u"PrivateAction", short_value(2)), 380);
  EXPECT_EQ(number(u"FontSize"), 1) << "nothing changes";
}

TEST_F(Values, AutomaticTextPrefix) {
  create();
  // The cases fit one limit of 72 shared by prefix and counter digits: 70 + 2 is taken, while 71 +
  // 2 and 70 + 3 give 20087.
  session().settings[0x100E096D].value = 2;
  const std::string seventy(70, 'p');
  EXPECT_EQ(put(u"AutoEATextPrefix", text_value(seventy.c_str())), 0);
  EXPECT_EQ(text(u"AutoEATextPrefix"), seventy);
  EXPECT_EQ(put(u"AutoEATextPrefix", text_value((seventy + "q").c_str())), 20087);
  EXPECT_EQ(put(u"CounterStartNumDigit", long_value(3)), 20087);
  EXPECT_EQ(put(u"CounterStartNumDigit", long_value(2)), 0);
  // A counter property reports the missing capability as 20027, but a Cap property answers 0.
  session().incapable({0x100E0961, 0x100E0962});
  EXPECT_EQ(get(u"CounterIncValue"), 20027);
  EXPECT_EQ(number(u"AutoEAAnnotateCap"), 0);
  session().settings[0x100E0961].cap_status = -40;
  EXPECT_EQ(number(u"AutoEAEndorseCap"), 0) << "a failing query reads 0";
}

}  // namespace
}  // namespace zimgptest
