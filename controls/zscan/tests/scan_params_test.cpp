// The scan parameters as a host puts and reads them: the put rules of the
// stored values, the device sides with the picking rectangle and its
// units, the storage filter and the lists.

#include <cmath>

#include "zscan_fixture.h"

namespace zscantest {
namespace {

// The tag and the member written must agree, since whoever reads a VARIANT picks the union member
// by vt. A float left under another tag would be read as unrelated bits.
VARIANT float_value(float v) {
  VARIANT a{};
  a.vt = VT_R4;
  a.fltVal = v;
  return a;
}
// VARIANT_TRUE is -1, not 1. That is why a true property reads back as -1 through number(), as the
// ScanDuplex row and the IODocCap check expect.
VARIANT bool_value(bool v) {
  VARIANT a{};
  a.vt = VT_BOOL;
  a.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}

// Every test starts with a new form carrying one control, Scan1, in run mode. A test that wants
// design mode switches the form itself, and the reads that follow are then subject to the
// design-time guards.
class ScanParams : public ZScanForm {
 protected:
  void SetUp() override {
    ZScanForm::SetUp();
    create("Scan1", "ZSCAN.ZscanCtrl.1");
    form_->set_user_mode(TRUE);
  }
  // A number of any of the widths the entries carry.
  LONG number(const char16_t* property) {
    // A failed read is reported by a non-fatal check and the function still returns what the
    // result holds, so a failure here can bring a second, misleading one at the caller. Tags other
    // than the two 16-bit ones are read as a LONG.
    Held c = get("Scan1");
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, S_OK) << zwin::wide_to_ansi(property);
    switch (a.result.vt) {
      case VT_I2:
        return a.result.iVal;
      case VT_BOOL:
        return a.result.boolVal;
      default:
        return a.result.lVal;
    }
  }
  // The tag is not checked, so this is only for properties that answer VT_R4, such as the picking
  // values.
  float float_of(const char16_t* property) {
    Held c = get("Scan1");
    Answer a;
    invoke(a, c, property, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, S_OK) << zwin::wide_to_ansi(property);
    return a.result.fltVal;
  }
  // The list index travels as the argument of the property get. A refused index is not a failure
  // here: the caller passes `error` to look at the number, and without it the refusal goes
  // unnoticed except through the text.
  std::string item(const char16_t* list, SHORT index, LONG* error = nullptr) {
    Held c = get("Scan1");
    Answer a;
    invoke(a, c, list, DISPATCH_PROPERTYGET, {short_value(index)});
    if (error != nullptr) *error = a.number();
    return a.str();
  }
};

// stored_read counts only where error is 0. For a refused row the expectation is the value read
// just before the put, so its 0 there says nothing.
struct PutCase {
  const char16_t* name;
  bool run_mode;
  VARIANT value;
  LONG error;        // 0: stored
  LONG stored_read;  // the value read back after a put that is stored
};

// All rows run on the same control, so their order matters. ScanDpi 8 is stored by the third row,
// and the refused 12 and 0x2000 after it must each still read 8.
TEST_F(ScanParams, PutRulesOfTheStoredValues) {
  // Values with the top bit set are cast to SHORT on both sides because number() sign-extends
  // them: 0x8032 comes back as -32718. The low byte decides these two contrast rows: 0x32 (50) is
  // stored, 0x65 (101) is refused.
  const PutCase cases[] = {
      {u"ScanDpi", false, long_value(0), 0, 0},
      {u"ScanDpi", true, long_value(0), 380, 0},
      {u"ScanDpi", true, long_value(8), 0, 8},
      {u"ScanDpi", true, long_value(12), 380, 0},
      {u"ScanDpi", true, long_value(0x2000), 380, 0},  // outside ScanDpiCap
      {u"ScanColorMode", true, long_value(4), 0, 4},
      {u"ScanColorMode", true, long_value(32), 380, 0},
      {u"ScanMode", true, short_value(3), 380, 0},
      {u"ScanSource", true, short_value(2), 0, 2},
      {u"ScanContrast", true, short_value(static_cast<SHORT>(0x8032)), 0, static_cast<SHORT>(0x8032)},
      {u"ScanContrast", true, short_value(static_cast<SHORT>(0x8065)), 380, 0},
      {u"ScanDensity", true, short_value(0x0101), 380, 0},  // two bits
      {u"ScanDensity", true, short_value(0x0100), 0, 0x0100},
      {u"ScanDither", true, short_value(0), 0, 0},
      {u"ScanDither", true, short_value(0x800), 20027, 0},  // outside ScanDitherCap 0x7FF
      {u"ScanDither", true, short_value(3), 20027, 0},
      {u"ScanDither", true, short_value(0x400), 0, 0x400},
      {u"ScanDuplex", true, bool_value(true), 0, -1},
      {u"ScanContinuous", true, bool_value(true), 20027, 0},  // no capability until a device tells
      {u"ScanContinuous", true, bool_value(false), 0, 0},
      {u"ActionResetMode", true, short_value(4), 380, 0},
      {u"ActiveDialog", true, short_value(5), 0, 5},
      {u"ActiveDialog", true, short_value(6), 380, 0},
      {u"AsyncInterval", true, short_value(20000), 0, 20000},
      {u"AsyncInterval", true, short_value(-1), 380, 0},
      {u"DeviceMethod", true, short_value(2), 380, 0},
      {u"DeviceCache", true, short_value(7), 380, 0},
      {u"DeviceTimeout", true, short_value(180), 0, 180},
      {u"DeviceTimeout", true, short_value(181), 380, 0},
      {u"ScanSideMode", true, short_value(2), 380, 0},
      {u"ActiveDevice", true, short_value(1), 0, 1},
      {u"ActiveDevice", true, short_value(2), 380, 0},
      {u"ScanCustomDevice", true, short_value(1), 380, 0},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(c.name) + (c.run_mode ? " run " : " design ") + std::to_string(c.error));
    // The mode belongs to the put: ScanDpi 0 is stored in design mode and refused with 380 in run
    // mode. The read after the put is made in run mode again, which also leaves that mode set for
    // the checks below the loop.
    form_->set_user_mode(c.run_mode);
    const LONG before = number(c.name);
    EXPECT_EQ(put("Scan1", c.name, c.value), c.error);
    form_->set_user_mode(TRUE);
    const LONG after = number(c.name);
    if (c.error == 0) {
      EXPECT_EQ(after, c.stored_read);
    } else {
      EXPECT_EQ(after, before) << "a refused value is not stored";
    }
  }
  // The custom command: at most 160 hexadecimal digits.
  EXPECT_EQ(put("Scan1", u"ScanCustomCmd", text_value(std::string(160, 'F').c_str())), 0);
  // The refused text is made of zeros so that storing it, whole or cut to 160 digits, would show
  // against the F digits read next.
  EXPECT_EQ(put("Scan1", u"ScanCustomCmd", text_value(std::string(161, '0').c_str())), 93);
  EXPECT_EQ(text_of("Scan1", u"ScanCustomCmd"), std::string(160, 'F'));
}

TEST_F(ScanParams, ErrGivesErrorItsText) {
  EXPECT_EQ(put("Scan1", u"Err", long_value(20012)), 0);
  EXPECT_EQ(number(u"Err"), 20012);
  EXPECT_EQ(text_of("Scan1", u"Error"), "Device Is Already Reserved");
  EXPECT_EQ(put("Scan1", u"Error", text_value("x")), 383);
}

// One property name reaches two stored values, and ScanSideMode chooses which: 0 the front, 1 the
// back. The test writes different values to each side and returns to the front to see that 1 and
// 1200 survived.
TEST_F(ScanParams, DeviceSidesFollowScanSideMode) {
  EXPECT_EQ(put("Scan1", u"DeviceRotate", short_value(1)), 0);
  EXPECT_EQ(put("Scan1", u"DeviceDelete", long_value(1200)), 0);
  EXPECT_EQ(put("Scan1", u"ScanSideMode", short_value(1)), 0);
  EXPECT_EQ(number(u"DeviceRotate"), 0) << "the back side is its own";
  EXPECT_EQ(put("Scan1", u"DeviceRotate", short_value(3)), 0);
  EXPECT_EQ(put("Scan1", u"DeviceRotate", short_value(4)), 380);
  // Setting the flag on the back leaves that side's DeviceDelete at 0. The front's flag is read as
  // 0 at the end, so the flag is kept per side too.
  EXPECT_EQ(put("Scan1", u"DeviceDeleteChecked", bool_value(true)), 0);
  EXPECT_EQ(number(u"DeviceDelete"), 0);
  EXPECT_EQ(put("Scan1", u"ScanSideMode", short_value(0)), 0);
  EXPECT_EQ(number(u"DeviceRotate"), 1);
  EXPECT_EQ(number(u"DeviceDelete"), 1200);
  EXPECT_EQ(number(u"DeviceDeleteChecked"), 0);
}

// Rows build on each other, so a refused value must leave the last accepted one. In pixels the
// fraction is dropped: 1.5 reads 1.0. The upper limits match in count, as 600.00 is 60000
// hundredths.
TEST_F(ScanParams, PickingValuesAreHundredthsOrPixels) {
  struct Case {
    bool pixels;
    float value;
    LONG error;
    float read;
  };
  const Case cases[] = {{false, 1.5f, 0, 1.5f}, {false, 600.0f, 0, 600.0f}, {false, 600.01f, 380, 600.0f},
                        {false, -0.5f, 380, 600.0f}, {true, 1.5f, 0, 1.0f}, {true, 60000.0f, 0, 60000.0f},
                        {true, 60001.0f, 380, 60000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.pixels ? " pixels" : " English"));
    // Putting the mode it already has must not convert the stored value: 600 stays 600 across the
    // repeated false rows.
    ASSERT_EQ(put("Scan1", u"DevicePickingPixels", bool_value(c.pixels)), 0);
    EXPECT_EQ(put("Scan1", u"DevicePickingTop", float_value(c.value)), c.error);
    EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), c.read);
  }
}

// At ScanDpi 8 (200 dots per inch): one inch is 2.54 cm or 200 pixels.
TEST_F(ScanParams, UnitAndPixelsConvertTheRectangles) {
  // ScanDpi is not put in this test, so the pixel figures rest on the resolution a new control
  // starts with.
  EXPECT_EQ(put("Scan1", u"DevicePickingTop", float_value(1.0f)), 0);
  EXPECT_EQ(put("Scan1", u"DevicePickingWidth", float_value(2.0f)), 0);
  EXPECT_EQ(put("Scan1", u"ScanSideMode", short_value(1)), 0);
  EXPECT_EQ(put("Scan1", u"DevicePickingTop", float_value(1.0f)), 0);
  // Pixels on the back side convert only the back.
  EXPECT_EQ(put("Scan1", u"DevicePickingPixels", bool_value(true)), 0);
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), 200.0f);
  EXPECT_EQ(put("Scan1", u"ScanSideMode", short_value(0)), 0);
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), 1.0f);
  // Metric converts the front; the back, in pixels, stays.
  EXPECT_EQ(put("Scan1", u"Unit", short_value(1)), 0);
  // Both values of the front are converted, not just the one last put: 1 inch gives 2.54 and 2
  // inches give 5.08.
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), 2.54f);
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingWidth"), 5.08f);
  EXPECT_EQ(put("Scan1", u"ScanSideMode", short_value(1)), 0);
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), 200.0f);
  // Back out of pixels: into the current unit.
  EXPECT_EQ(put("Scan1", u"DevicePickingPixels", bool_value(false)), 0);
  // The side went into pixels from inches but comes out in centimetres: 200 pixels at 200 dots per
  // inch is 1 inch, hence 2.54.
  EXPECT_FLOAT_EQ(float_of(u"DevicePickingTop"), 2.54f);
  EXPECT_EQ(put("Scan1", u"Unit", short_value(2)), 380);
}

// The fixture's filters: MTIFF (a document filter), TIFF, then the
// built-in MEM (in memory), BMP and EMS (in memory).
TEST_F(ScanParams, StorageFilters) {
  EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "TIFF") << "a new control's reset gives the default";
  ASSERT_EQ(put("Scan1", u"IOStgFlt", text_value("MTIFF")), 0);
  EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "MTIFF");
  LONG error = 0;
  EXPECT_EQ(item(u"IOStgFltCap", 1), "MTIFF");
  EXPECT_EQ(item(u"IOStgFltCap", 2), "TIFF");
  // The list counts from 1 and skips the in-memory filters, so BMP, fourth among the registered
  // ones, is item 3. EMS is skipped too, which puts index 4 past the end.
  EXPECT_EQ(item(u"IOStgFltCap", 3), "BMP");
  item(u"IOStgFltCap", 4, &error);
  EXPECT_EQ(error, 381);
  item(u"IOStgFltCap", 0, &error);
  EXPECT_EQ(error, 381);
  EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "MTIFF") << "the list leaves the active filter";
  EXPECT_EQ(number(u"IODocCap"), -1);

  // The name is matched without regard to case, and the read gives the filter's own spelling
  // rather than the text put.
  EXPECT_EQ(put("Scan1", u"IOStgFlt", text_value("tiff")), 0);
  EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "TIFF");
  EXPECT_EQ(text_of("Scan1", u"IOStgFltExt"), "TIF");
  EXPECT_EQ(number(u"IODocCap"), 0);
  // MEM is refused although it is registered, because it keeps its data in memory; PNG is not
  // among the fixture's filters. A refusal must leave TIFF active.
  for (const char* refused : {"MEM", "PNG", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(put("Scan1", u"IOStgFlt", text_value(refused)), 380);
    EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "TIFF");
  }
  EXPECT_EQ(put("Scan1", u"IOStgFltExt", text_value("BMP")), 383);
  // Design mode from here on: reading the guarded properties answers 394, including IODocCap,
  // which was readable in run mode above.
  form_->set_user_mode(FALSE);
  Held scan = get("Scan1");
  for (const char16_t* guarded : {u"IODocCap", u"IOStgFltFilter", u"IOCompressionCap"}) {
    Answer a;
    invoke(a, scan, guarded, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.number(), 394) << zwin::wide_to_ansi(guarded);
  }
  EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "TIFF") << "no guard";
}

TEST_F(ScanParams, ListsWithoutDevicesOrEngines) {
  LONG error = 0;
  // (The engine records themselves: DeviceSelect, on the loaded board. The
  // board libraries bound here would keep this test's installation for the
  // rest of the process.)
  item(u"DeviceEngineCap", 0, &error);
  EXPECT_EQ(error, 381);
  item(u"DeviceScanCap", 1, &error);
  EXPECT_EQ(error, 381);
  item(u"DeviceDiskCap", 0, &error);
  EXPECT_EQ(error, 381);
  Held scan = get("Scan1");
  Answer put_item;
  // An indexed put carries the index first and the new value last. The 383 is the refusal of
  // writing to the list, unlike the 381 that the reads above get for their index.
  invoke(put_item, scan, u"DeviceEngineCap", DISPATCH_PROPERTYPUT, {short_value(1), text_value("ENGINE9")});
  EXPECT_EQ(put_item.number(), 383);
}

TEST_F(ScanParams, EngineReadsAtEachAccess) {
  EXPECT_EQ(number(u"DeviceReserved"), 0);
  EXPECT_EQ(text_of("Scan1", u"ScanCustomRes"), "00");
  EXPECT_EQ(put("Scan1", u"ScanCustomRes", text_value("01")), 383);
  EXPECT_EQ(put("Scan1", u"ScanBackCap", bool_value(true)), 383);
  EXPECT_EQ(put("Scan1", u"DeviceReserved", bool_value(true)), 383);
  // ScanBack follows the back side's capability as the engine tells it.
  const bool capable = number(u"ScanBackCap") != 0;
  // The test does not fix the capability, so it reads it first and accepts either outcome: a
  // capable engine stores the value, otherwise the put gives 20027 and ScanBack stays false.
  EXPECT_EQ(put("Scan1", u"ScanBack", bool_value(true)), capable ? 0 : 20027);
  EXPECT_EQ(number(u"ScanBack") != 0, capable);
  // DeviceReserved, ScanCustomRes and ScanBackCap were read without error in run mode above, so
  // the 394 here comes from the change of mode.
  form_->set_user_mode(FALSE);
  Held scan = get("Scan1");
  for (const char16_t* guarded : {u"DeviceReserved", u"ScanCustomRes", u"ScanBackCap", u"DeviceRotateCap",
                                  u"ScanSizeLength", u"ScanSizeWidth"}) {
    Answer a;
    invoke(a, scan, guarded, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.number(), 394) << zwin::wide_to_ansi(guarded);
  }
}

}  // namespace
}  // namespace zscantest
