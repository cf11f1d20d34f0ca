// The printer settings as a host puts and reads them: the rules of the
// setting families, the printer selection and list, the rectangles and the
// printable area.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "print_fixture.h"

namespace zprinttest {
namespace {

// Three printers, whose order here is the order the name list is expected to have. Only "Fine
// Laser" differs from the defaults: 300 dpi, duplex, and a landscape turned by 270 degrees.
class PrintSettings : public PrintForm {
 protected:
  void SetUp() override {
    PrintForm::SetUp();
    zwin::spool::PrinterConfig fine = printer("Fine Laser", 300);
    fine.landscape = 270;
    fine.duplex = true;
    install_printers({printer("Office Laser"), printer("Back Room"), fine}, "Office Laser");
    create(true);
  }
};

// One put with the error it should raise, and a read that shows what the control holds afterwards.
struct SettingCase {
  const char* what;
  const char16_t* name;
  VARIANT value;  // VT_EMPTY: a read only
  LONG error;
  const char16_t* read;  // read afterwards (null: none)
  LONG expected;
};

// The rows run in order on one control, so an expected value may come from an earlier row: 20001
// is refused as an interval, and the read still gives the 20000 put two rows before the negative
// one. Moving or removing a row can change what later rows should read.
TEST_F(PrintSettings, PutsAndReads) {
  const SettingCase cases[] = {
      {"orientation outside 1 and 2", u"Orientation", short_value(4), 20082, u"Orientation", 1},
      {"landscape", u"Orientation", short_value(2), 0, u"Orientation", 2},
      {"copies beyond the printer", u"Copies", short_value(9), 380, u"Copies", 1},
      {"copies", u"Copies", short_value(5), 0, u"Copies", 5},
      {"copies max is read only", u"CopiesMax", short_value(1), 383, u"CopiesMax", 5},
      {"interval at its top", u"AsyncInterval", short_value(20000), 0, u"AsyncInterval", 20000},
      {"interval above", u"AsyncInterval", short_value(20001), 380, u"AsyncInterval", 20000},
      {"negative interval", u"AsyncInterval", short_value(-1), 380, u"AsyncInterval", 20000},
      {"rotation outside the table", u"Rotation", short_value(4), 380, u"Rotation", 0},
      {"rotation", u"Rotation", short_value(3), 0, u"Rotation", 3},
      {"scale", u"ScaleHorzM", short_value(3), 0, u"ScaleHorzM", 3},
      {"units outside the table", u"DestUnits", short_value(3), 380, u"DestUnits", 0},
      {"bit sex outside PageEnd", u"PEBitSex", short_value(1), 70, nullptr, 0},
  };
  for (const SettingCase& c : cases) {
    EXPECT_EQ(put(c.name, c.value), c.error) << c.what;
    // A property that can't be read outside its event has no name to read here, and only its put
    // is checked.
    if (c.read != nullptr) {
      EXPECT_EQ(number(c.read), c.expected) << c.what;
    }
  }
}

TEST_F(PrintSettings, OrientationOfALandscape270Printer) {
  EXPECT_EQ(put(u"PrinterName", text_value("Fine Laser")), 0);
  EXPECT_EQ(number(u"OrientationCap"), 3);
  // The printer's own landscape is 270 degrees: the setting holds 4.
  Held c = control();
  Answer a;
  // Sets the engine's value directly, past the Orientation property, so the read below tests the
  // way back: the engine's 4 must appear to a host as 2, the one landscape value it knows.
  invoke(a, c, u"EngineSetSetting", DISPATCH_METHOD, {long_value(0x10030028), long_value(0), long_value(4)});
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(number(u"Orientation"), 2);
}

// An empty name and an unknown one fail with different numbers, and neither moves the selection. A
// name matches in any case and reads back in the printer's own spelling, so "back room" gives
// "Back Room".
TEST_F(PrintSettings, PrinterSelection) {
  EXPECT_EQ(put(u"PrinterName", text_value("")), 20023);
  EXPECT_EQ(put(u"PrinterName", text_value("Nowhere Printer")), 380);
  EXPECT_EQ(text(u"PrinterName"), "Office Laser");
  EXPECT_EQ(put(u"PrinterName", text_value("back room")), 0);
  EXPECT_EQ(text(u"PrinterName"), "Back Room");
  EXPECT_EQ(put(u"PrinterName", text_value("(DEFAULT)")), 0);
  EXPECT_EQ(text(u"PrinterName"), "Office Laser");
  // In run mode the default entry reads as the printer it stands for; in design mode the
  // placeholder itself is shown, so a saved form isn't tied to one machine's printer.
  form_->set_user_mode(FALSE);
  EXPECT_EQ(text(u"PrinterName"), "(default)");
}

// The list counts from 1. With three printers, 4 reads as an empty text that marks the end, and 0,
// -1 and 5 fail with 381, so a host can loop until the text is empty.
TEST_F(PrintSettings, PrinterNameList) {
  EXPECT_EQ(get(u"PrinterNameCap", nullptr, {short_value(0)}), 381);
  EXPECT_EQ(get(u"PrinterNameCap", nullptr, {short_value(-1)}), 381);
  EXPECT_EQ(text(u"PrinterNameCap", {short_value(1)}), "Office Laser");
  EXPECT_EQ(text(u"PrinterNameCap", {short_value(3)}), "Fine Laser");
  // Read through get first, because text would also return an empty string for a failed read.
  EXPECT_EQ(get(u"PrinterNameCap", nullptr, {short_value(4)}), 0);
  EXPECT_EQ(text(u"PrinterNameCap", {short_value(4)}), "");
  EXPECT_EQ(get(u"PrinterNameCap", nullptr, {short_value(5)}), 381);
  Held c = control();
  Answer a;
  // The index comes before the new value in the arguments. The list can't be written, even at an
  // index that exists.
  invoke(a, c, u"PrinterNameCap", DISPATCH_PROPERTYPUT, {short_value(1), text_value("x")});
  EXPECT_EQ(a.number(), 383);
}

// Changing the units converts the reading rather than keeping the number: 1.5 under units 0
// becomes 150 under units 2. The source rectangle refuses negative values and stays as it was,
// while the destination may start at -0.5 but can't have a negative width.
TEST_F(PrintSettings, RectanglesInUnits) {
  EXPECT_EQ(put(u"DestRectLeft", float_value(1.5f)), 0);
  EXPECT_FLOAT_EQ(real(u"DestRectLeft"), 1.5f);
  EXPECT_EQ(put(u"DestUnits", short_value(2)), 0);
  EXPECT_FLOAT_EQ(real(u"DestRectLeft"), 150.0f);
  EXPECT_EQ(put(u"DestUnits", short_value(0)), 0);
  EXPECT_EQ(put(u"SourceRectTop", float_value(-0.5f)), 20112);
  EXPECT_FLOAT_EQ(real(u"SourceRectTop"), 0.0f);
  // NaN compares false with everything, so a plain test for less than zero would let it through;
  // this pins that it is refused.
  EXPECT_EQ(put(u"SourceRectWidth", float_value(NAN)), 20112);
  EXPECT_EQ(put(u"DestRectWidth", float_value(-1)), 20113);
  EXPECT_EQ(put(u"DestRectTop", float_value(-0.5f)), 0);
  EXPECT_FLOAT_EQ(real(u"DestRectTop"), -0.5f);
  // 1.15 inch is 115 hundredths, not 114.
  EXPECT_EQ(put(u"SourceRectHeight", float_value(1.15f)), 0);
  // The nearest float to 1.15 lies slightly below it, so cutting the hundredfold value instead of
  // rounding it could lose a hundredth.
  EXPECT_FLOAT_EQ(real(u"SourceRectHeight"), 1.15f);
  EXPECT_EQ(put(u"SourceUnits", short_value(1)), 0);
  // 1.15 inches are 2.921 cm; the tolerance leaves room for a step of one hundredth.
  EXPECT_NEAR(real(u"SourceRectHeight"), 2.92f, 0.011f);
}

// Letter is 850 by 1100 pixels at 100 dpi. A margin of 25 on each side leaves 800 by 1050,
// starting at 25, 25.
TEST_F(PrintSettings, PrintableAreaAndPaper) {
  // Letter at 100 dpi with quarter-inch margins.
  EXPECT_EQ(number(u"PrintableAreaWidth"), 800);
  EXPECT_EQ(number(u"PrintableAreaHeight"), 1050);
  EXPECT_EQ(number(u"PrintableAreaLeft"), 25);
  EXPECT_EQ(number(u"PrintableAreaTop"), 25);
  EXPECT_FLOAT_EQ(real(u"PaperWidth"), 8.5f);
  EXPECT_FLOAT_EQ(real(u"PaperHeight"), 11.0f);
  EXPECT_EQ(put(u"PaperSizeUnits", short_value(2)), 0);
  EXPECT_FLOAT_EQ(real(u"PaperWidth"), 850.0f);
}

// Values no spooler driver gives, reported for "Back Room": the short
// settings read them as they are, and the reported capabilities bound what
// a host may put.
TEST_F(PrintSettings, ReportedBinDestinationAndDuplex) {
  ZRQTestPrinterReport words{};
  // These flags name the words filled in below; a word set without its flag, or a flag without its
  // word, would make the report say something else than the test expects.
  words.fields = ZRQ_TEST_SRC_CAP | ZRQ_TEST_DST | ZRQ_TEST_DST_CAP | ZRQ_TEST_DUPLEX | ZRQ_TEST_DUPLEX_CAP;
  words.ufSrcCap = 0x9;
  words.ufDst = 0;
  words.ufDstCap = 0x300;
  words.ufDuplex = 0x6;
  words.ufDuplexCap = 0x6;
  report("Back Room", words);
  ASSERT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
  EXPECT_EQ(number(u"SourceCap"), 9);
  // Zero lies outside the reported capability 0x300 and is still read as it is; the bounds apply
  // to puts.
  EXPECT_EQ(number(u"Destination"), 0);
  EXPECT_EQ(number(u"DestinationCap"), 0x300);
  EXPECT_EQ(number(u"Duplex"), 6);
  EXPECT_EQ(number(u"DuplexCap"), 6);
  // A value outside the capability is the scanning API's "not capable".
  const SettingCase cases[] = {
      {"auto feed", u"Source", short_value(8), 0, u"Source", 8},
      {"a tray the printer lacks", u"Source", short_value(2), 20027, u"Source", 8},
      {"stacker 2", u"Destination", short_value(0x200), 0, u"Destination", 0x200},
      {"stacker 3, which it lacks", u"Destination", short_value(0x400), 20027, u"Destination", 0x200},
      {"no destination", u"Destination", short_value(0), 20027, u"Destination", 0x200},
      {"two duplex modes at once", u"Duplex", short_value(6), 20027, u"Duplex", 6},
      {"single side, which it lacks", u"Duplex", short_value(1), 20027, u"Duplex", 6},
      {"one duplex mode", u"Duplex", short_value(2), 0, u"Duplex", 2},
  };
  // A put must be one single bit of the capability. Source 0x9 is 8 and 1, so 8 passes and 2
  // fails; Duplex 0x6 is 4 and 2, so 2 passes, but 6 fails although it was just read from the
  // printer.
  for (const SettingCase& c : cases) {
    EXPECT_EQ(put(c.name, c.value), c.error) << c.what;
    EXPECT_EQ(number(c.read), c.expected) << c.what;
  }
}

// The printable area in a short: a width or height beyond 32,767 pixels
// (or below 0) fails rather than being cut to 16 bits.
TEST_F(PrintSettings, PrintableAreaBeyondAShort) {
  // The value is compared only when the expected error is 0; beside an error it is a filler.
  struct Read {
    LONG error, value;
  };
  struct Case {
    LONG rect[4];  // left, top, right, bottom
    Read width, height, left, top;
  };
  // Each of the four reads is judged by itself. A width that doesn't fit gives 20179, the other
  // three give 380. The fourth row misses by one: 0 - (-32768) is 32768, while the left edge of
  // -32768 still fits a short. In the last row the left edge of 100000 fails, yet the width of 100
  // is fine.
  const Case cases[] = {
      {{0, 0, 32767, 32767}, {0, 32767}, {0, 32767}, {0, 0}, {0, 0}},
      {{10, 20, 40010, 50020}, {20179, 0}, {380, 0}, {0, 10}, {0, 20}},
      // 66,336 cut to 16 bits would be 800.
      {{0, 0, 66336, 1050}, {20179, 0}, {0, 1050}, {0, 0}, {0, 0}},
      {{-32768, -32769, 0, 100}, {20179, 0}, {380, 0}, {0, -32768}, {380, 0}},
      {{50, 60, 40, 50}, {20179, 0}, {380, 0}, {0, 50}, {0, 60}},
      {{100000, 0, 100100, 10}, {0, 100}, {0, 10}, {380, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    ZRQTestPrinterReport words{};
    words.fields = ZRQ_TEST_PRINTABLE;
    // Copied side by side, so the order of the sides in Case must stay that of rcPrintable.
    std::copy(std::begin(c.rect), std::end(c.rect), words.rcPrintable);
    report("Back Room", words);
    // Choosing the printer again reserves it again.
    ASSERT_EQ(put(u"PrinterName", text_value("Office Laser")), 0);
    ASSERT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
    std::string rect;
    for (LONG side : c.rect) {
      if (!rect.empty()) rect += ',';
      rect += std::to_string(side);
    }
    // std::pair turns the literals into plain pointers, so names of different lengths have one
    // type and fit in one list.
    for (auto [name, expected] :
         {std::pair{u"PrintableAreaWidth", c.width}, std::pair{u"PrintableAreaHeight", c.height},
          std::pair{u"PrintableAreaLeft", c.left}, std::pair{u"PrintableAreaTop", c.top}}) {
      VARIANT v{};
      EXPECT_EQ(get(name, &v), expected.error) << zwin::wide_to_ansi(name) << " of " << rect;
      if (expected.error == 0) {
        // The type is pinned too, since a value widened to a long would pass the comparison of
        // numbers.
        EXPECT_EQ(v.vt, VT_I2) << zwin::wide_to_ansi(name) << " of " << rect;
        EXPECT_EQ(v.iVal, expected.value) << zwin::wide_to_ansi(name) << " of " << rect;
      }
      VariantClear(&v);
    }
  }
}

// The print control's YSaturate is the horizontal emphasis, the reverse of
// the view control; forms written for it rely on that.
TEST_F(PrintSettings, YSaturateIsTheHorizontalEmphasis) {
  EXPECT_EQ(put(u"YSaturate", bool_value(true)), 0);
  Held c = control();
  // Looks past the property at the engine's two settings: putting YSaturate must turn on the first
  // and leave the second off. The reads further down can't show this, as they go through the same
  // crossing.
  for (auto [id, expected] : {std::pair{0x10030001, 1}, std::pair{0x10030002, 0}}) {
    Answer a;
    invoke(a, c, u"EngineGetSetting", DISPATCH_METHOD, {long_value(id), long_value(0)});
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.result.lVal != 0 ? 1 : 0, expected) << std::hex << id;
  }
  EXPECT_EQ(number(u"YSaturate"), 1);
  EXPECT_EQ(number(u"XSaturate"), 0);
}

}  // namespace
}  // namespace zprinttest
