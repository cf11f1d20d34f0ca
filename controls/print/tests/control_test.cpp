// The print control as a form holds it: a new control, a control without a
// printer, the identity and the persisted property list.

#include "print_fixture.h"

namespace zprinttest {
namespace {

// Checks the control through its named properties and numbered actions, the way a host reaches it.
// The helpers get, put and action give back an error number, with 0 for success, while text and
// number give the value read. Each test sets up its printers first, if it wants any, and then
// creates the control, with false for design mode and true for run time. The tests cover starting
// values, refused reads and writes, and two ways of keeping properties: the container's saved text
// and an ini file.
class PrintControl : public PrintForm {};

TEST_F(PrintControl, NewControlInDesignMode) {
  install_printers({printer("Office Laser"), printer("Back Room")}, "Office Laser");
  create(false);
  EXPECT_EQ(text(u"IniFileName"), "ZPrint.ini");
  EXPECT_EQ(text(u"IniSectionName"), "Current");
  EXPECT_EQ(number(u"AsyncInterval"), 500);
  EXPECT_EQ(text(u"PrinterName"), "(default)");
  // These two refuse to be read in design mode, while Copies on the next lines can be read.
  EXPECT_EQ(get(u"Busy", nullptr), 394);
  EXPECT_EQ(get(u"PrintDC", nullptr), 394);
  EXPECT_EQ(get(u"Copies", nullptr), 0);
  EXPECT_EQ(put(u"CopiesMax", short_value(2)), 383);
  EXPECT_EQ(put(u"PaperHeight", float_value(2)), 383);
  EXPECT_EQ(put(u"Error", text_value("x")), 383);
  // Error cannot be written itself, but its text follows the number put into Err. 20016 gives a
  // known text, and 12345 gives a general text with the number in it.
  EXPECT_EQ(put(u"Err", long_value(20016)), 0);
  EXPECT_EQ(text(u"Error"), "Device Busy");
  EXPECT_EQ(put(u"Err", long_value(12345)), 0);
  EXPECT_EQ(text(u"Error"), "Unknown Standard VB Error #12345");
  EXPECT_EQ(number(u"Err"), 12345);
  // Run time shows the printer's own name.
  form_->set_user_mode(TRUE);
  EXPECT_EQ(text(u"PrinterName"), "Office Laser");
}

TEST_F(PrintControl, WithoutAPrinter) {
  // The container's bag holds every persisted key.
  const std::vector<zv::container::Property> bag = {
      {"PrinterName", std::string("Office Laser")}, {"ActiveDialog", int32_t{2}},
      {"DialogTitle", std::string("Pages")},       {"IniFileName", std::string("my.ini")},
      {"IniSectionName", std::string("Mine")},      {"PrintToFile", true},
      {"hDCCreate", true},                          {"Copies", int32_t{3}},
      {"Orientation", int32_t{2}}};
  // No printers are installed before this call. Creation still has to succeed and load the bag's
  // values that do not depend on a printer.
  create(true, &bag);
  EXPECT_EQ(number(u"ActiveDialog"), 2);
  EXPECT_EQ(text(u"DialogTitle"), "Pages");
  EXPECT_EQ(text(u"IniFileName"), "my.ini");
  EXPECT_EQ(text(u"IniSectionName"), "Mine");
  EXPECT_EQ(number(u"PrintToFile"), 1);
  EXPECT_EQ(number(u"hDCCreate"), 1);
  for (const char16_t* name : {u"Copies", u"Orientation", u"PrinterName", u"SourceCap", u"PrintableAreaWidth",
                               u"PaperHeight", u"Rotation", u"DocumentName"}) {
    // Copies, Orientation and PrinterName were in the bag, yet reading them fails with the same
    // number as the properties that were not.
    EXPECT_EQ(get(name, nullptr), 20236) << zwin::wide_to_ansi(name);
  }
  EXPECT_EQ(put(u"Copies", short_value(2)), 20236);
  // PaperSize takes 0 without a printer; only a real value such as 128 is refused.
  EXPECT_EQ(put(u"PaperSize", long_value(0)), 0);
  EXPECT_EQ(put(u"PaperSize", long_value(128)), 20236);
  EXPECT_EQ(action(1), 20236);
  // The drawing settings and the rectangles need no printer.
  EXPECT_EQ(put(u"FitWidth", bool_value(true)), 0);
  EXPECT_EQ(number(u"FitWidth"), 1);
  EXPECT_EQ(put(u"DestRectLeft", float_value(1)), 0);
}

TEST_F(PrintControl, SavesAndLoadsItsPropertiesThroughTheContainer) {
  install_printers({printer("Office Laser"), printer("Back Room")}, "Office Laser");
  create(true);
  // Written in lower case on purpose. The saved text and the later read must show the printer's
  // own spelling, so the name is matched without regard to case.
  EXPECT_EQ(put(u"PrinterName", text_value("back room")), 0);
  EXPECT_EQ(put(u"Copies", short_value(4)), 0);
  EXPECT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  EXPECT_EQ(put(u"Source", short_value(1)), 0);
  const std::string saved = form_->save_text();
  EXPECT_NE(saved.find("Back Room"), std::string::npos) << saved;
  std::string error;
  ASSERT_EQ(form_->load_text(saved, &error), S_OK) << error;
  EXPECT_EQ(text(u"PrinterName"), "Back Room");
  EXPECT_EQ(number(u"Copies"), 4);
  EXPECT_EQ(number(u"ActiveDialog"), 1);
}

TEST_F(PrintControl, IniActionsRunTheSameList) {
  install_printers({printer("Office Laser"), printer("Back Room")}, "Office Laser");
  create(true);
  EXPECT_EQ(put(u"IniFileName", text_value("C:\\ZIVRA\\print.ini")), 0);
  EXPECT_EQ(put(u"Copies", short_value(3)), 0);
  EXPECT_EQ(put(u"PrinterName", text_value("Back Room")), 0);
  // Action 6 writes the ini file and action 5 reads it back, both using the file and section named
  // by the properties.
  EXPECT_EQ(action(6), 0);
  const std::string ini = ztest::read_file("C:\\ZIVRA\\print.ini");
  EXPECT_NE(ini.find("[Current]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Copies=3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PrinterName=Back Room"), std::string::npos) << ini;
  // Both values are changed after the write, so the checks below pass only if action 5 really
  // reads the file: Copies goes 3, 1, then 3 again.
  EXPECT_EQ(put(u"Copies", short_value(1)), 0);
  EXPECT_EQ(put(u"PrinterName", text_value("Office Laser")), 0);
  EXPECT_EQ(action(5), 0);
  EXPECT_EQ(number(u"Copies"), 3);
  EXPECT_EQ(text(u"PrinterName"), "Back Room");
  // A file that does not exist is the host's error, not a silent no-op.
  EXPECT_EQ(put(u"IniFileName", text_value("C:\\ZIVRA\\none.ini")), 0);
  EXPECT_EQ(action(5), 53);
}

TEST_F(PrintControl, ActionValues) {
  install_printers({printer("Office Laser")}, "Office Laser");
  create(true);
  EXPECT_EQ(action(0), 0);
  // 7 and -1 lie just outside the accepted actions, 6 being used above. A refused number is not
  // kept, so Action still reads 0 afterwards.
  EXPECT_EQ(action(7), 20022);
  EXPECT_EQ(action(-1), 20022);
  EXPECT_EQ(number(u"Action"), 0);
  // The three values are each one above the highest these tests use successfully or expect to be
  // valid, and each put must report the error at once.
  EXPECT_EQ(put(u"ActiveDialog", short_value(3)), 380);
  EXPECT_EQ(put(u"DeviceMethod", short_value(2)), 380);
  EXPECT_EQ(put(u"IOWriteMode", short_value(3)), 380);
}

}  // namespace
}  // namespace zprinttest
