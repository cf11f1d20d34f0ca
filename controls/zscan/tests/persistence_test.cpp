// The scan control's property list: Write INI and Read INI (Actions 9 and
// 8) over its INI file and section, the container's persistence, and the
// answers of the property browser.

#include <filesystem>
#include <string>
#include <vector>

#include "board_form.h"

namespace zscantest {
namespace {

constexpr const char* kIni = "C:\\WINDOWS\\zscan.ini";

std::string golden(const std::string& name) { return ztest::read_file(std::string(ZV_ZSCAN_GOLDEN) + "/" + name); }

class Persistence : public BoardForm {
 protected:
  // A new control, in run mode, with no source of the installation.
  void new_control() {
    create("Scan1", "ZSCAN.ZscanCtrl.1");
    form_->set_user_mode(TRUE);
  }
  static void write_ini(const std::string& lines) { ztest::write_file(kIni, "[ZScan]\r\n" + lines); }
  static std::string ini() { return ztest::read_file(kIni); }
  static bool has_key(const std::string& key) { return ini().find("\n" + key + "=") != std::string::npos; }
  static bool has_line(const std::string& line) { return ini().find("\n" + line + "\r\n") != std::string::npos; }
  LONG put_short(const char16_t* property, SHORT value) { return put("Scan1", property, short_value(value)); }
  LONG put_long(const char16_t* property, LONG value) { return put("Scan1", property, long_value(value)); }
  // Saves the form and loads it again: the controls are made anew.
  void reload() {
    const std::string saved = form_->save_text();
    std::string error;
    ASSERT_EQ(form_->load_text(saved, &error), S_OK) << error;
  }
};

// Every key in exchange order with its default; no option family without a
// reserved scanner that has it; floats with three decimals.
TEST_F(Persistence, WriteOfANewControlMatchesTheGoldenFile) {
  new_control();
  ASSERT_EQ(action(9), 0);
  EXPECT_EQ(ini(), golden("new_control.ini"));
  // The TRUE of its reset met a capability of 0 and was dropped.
  EXPECT_EQ(number(u"ScanContinuous"), 0);
  // What it wrote reads back without an error.
  EXPECT_EQ(action(8), 0);
}

TEST_F(Persistence, WriteReplacesItsKeysAndKeepsEveryOtherLine) {
  new_control();
  ztest::write_file(kIni, "; mine\r\n[Other]\r\nScanDpi=1\r\n[ZScan]\r\nScanDpi=4\r\nMine=yes\r\n");
  ASSERT_EQ(put_long(u"ScanDpi", 32), 0);
  ASSERT_EQ(action(9), 0);
  const std::string text = ini();
  EXPECT_EQ(text.rfind("; mine\r\n[Other]\r\nScanDpi=1\r\n[ZScan]\r\nScanDpi=32\r\nMine=yes\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nIOStgFlt=TIFF\r\n"), std::string::npos);
}

TEST_F(Persistence, TheTargetIsCheckedBeforeAnyProperty) {
  new_control();
  EXPECT_EQ(action(8), 53) << "no file";
  // A file read once and then removed is not found from its parsed copy.
  ASSERT_EQ(action(9), 0);
  ASSERT_EQ(action(8), 0);
  std::filesystem::remove(ztest::native(kIni));
  EXPECT_EQ(action(8), 53) << "removed";
  ASSERT_EQ(put("Scan1", u"IniSectionName", text_value("")), 0);
  EXPECT_EQ(action(9), 20121);
  EXPECT_FALSE(ztest::file_exists(kIni));
  ASSERT_EQ(put("Scan1", u"IniSectionName", text_value("ZScan")), 0);
  ASSERT_EQ(put("Scan1", u"IniFileName", text_value("C:\\NoSuchFolder\\zscan.ini")), 0);
  EXPECT_NE(action(9), 0);
}

// A disk source leaves the scanner group out of the file, and a read
// leaves the scan values; a key left out stays as it was.
TEST_F(Persistence, TheScannerGroupOnlyWithTheScanner) {
  new_control();
  ASSERT_EQ(put_short(u"ActiveDevice", 1), 0);
  ASSERT_EQ(action(9), 0);
  for (const char* key : {"ScanBack", "ScanMode", "ScanDpi", "ScanDither", "ScanContinuous"})
    EXPECT_FALSE(has_key(key)) << key;
  EXPECT_TRUE(has_key("IOStgFlt"));
  EXPECT_TRUE(has_key("ActiveDevice"));

  write_ini("ActiveDevice=1\r\nScanDpi=1\r\nScanMode=1\r\n");
  ASSERT_EQ(put_long(u"ScanDpi", 32), 0);
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(number(u"ScanDpi"), 32);
  EXPECT_EQ(number(u"ScanMode"), 2);
  ASSERT_EQ(action(9), 0);
  EXPECT_TRUE(has_key("ScanDpi=1\r\nScanMode")) << "the file's own scan keys stay";
}

// Loading goes through the put handlers: a refused value is dropped, and
// for contrast, density and the option families its error is raised after
// the whole list.
TEST_F(Persistence, RefusedValuesOfARead) {
  new_control();
  struct Case {
    const char* lines;
    LONG error;
  };
  const Case cases[] = {
      {"ScanDpi=3\r\nUnit=1\r\n", 0},
      {"ScanContrast=3\r\nUnit=1\r\n", 380},
      {"ScanDensity=5\r\nUnit=1\r\n", 380},
      {"ScanContrast=0\r\nScanDensity=0\r\nUnit=1\r\n", 0},
      {"IOStgFlt=NOPE\r\nUnit=1\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_EQ(put_short(u"Unit", 0), 0);
    write_ini(c.lines);
    EXPECT_EQ(action(8), c.error);
    EXPECT_EQ(number(u"ScanDpi"), 8);
    EXPECT_EQ(number(u"ScanContrast"), 0);
    EXPECT_EQ(number(u"Unit"), 1) << "the list went on";
    EXPECT_EQ(text_of("Scan1", u"IOStgFlt"), "TIFF");
  }
}

// With the Ricoh group exchanged, a refused value stays in the member and
// its error is raised once the list is done.
TEST_F(Persistence, AnOptionValueTheRuleRefusesStays) {
  new_control();
  control().props.RicohIPCap = TRUE;  // as a scanner with the option gives it
  write_ini("RicohIPGamma=11\r\nRicohIPBackTrack=12\r\nHImageFormat=1\r\n");
  EXPECT_EQ(action(8), 380);
  EXPECT_EQ(number(u"RicohIPGamma"), 11);
  EXPECT_EQ(number(u"RicohIPBackTrack"), 12);
  EXPECT_EQ(number(u"HImageFormat"), 1) << "the load went on";
  // Without the option the group is neither read nor written at run time.
  control().props.RicohIPCap = FALSE;
  write_ini("RicohIPGamma=3\r\n");
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(number(u"RicohIPGamma"), 11);
  std::filesystem::remove(ztest::native(kIni));
  ASSERT_EQ(action(9), 0);
  EXPECT_FALSE(has_key("RicohIPGamma"));
  EXPECT_TRUE(has_key("HImageFormat"));
}

// A family whose scanner has the option is exchanged at run time.
TEST_F(Persistence, AReservedScannersFamilyIsExchanged) {
  zdtest::SessionOptions options;
  options.slot = {{"ScannerMake", "Fujitsu"}, {"ScannerModel", "M3096G"}};
  start(options, "Desk");
  ASSERT_EQ(action(1), 0);
  ASSERT_EQ(action(11), 0);
  ASSERT_EQ(number(u"FujitsuIPCCap"), 1);
  ASSERT_EQ(put_short(u"FujitsuIPCPreset", 4), 0);
  ASSERT_EQ(action(9), 0);
  EXPECT_TRUE(has_key("FujitsuIPCPreset=4\r\nFujitsuIPCZoomEnable"));
  EXPECT_FALSE(has_key("RicohIPEnable"));
  EXPECT_FALSE(has_key("KodakATPEnable"));
  ASSERT_EQ(put_short(u"FujitsuIPCPreset", 0), 0);
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(number(u"FujitsuIPCPreset"), 4);
}

// A byte count of a million or more keeps every digit through the file.
TEST_F(Persistence, DeviceSidesAsFloats) {
  new_control();
  ASSERT_EQ(put_long(u"DeviceDelete", 1500000), 0);
  ASSERT_EQ(put_short(u"ScanSideMode", 1), 0);
  ASSERT_EQ(put_long(u"DeviceDelete", 2500), 0);
  ASSERT_EQ(put_short(u"ScanSideMode", 0), 0);
  ASSERT_EQ(action(9), 0);
  EXPECT_TRUE(has_line("DeviceDelete_FRONT=1500000.000"));
  EXPECT_TRUE(has_line("DeviceDelete_BACK=2500.000"));
  ASSERT_EQ(put_long(u"DeviceDelete", 0), 0);
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(number(u"DeviceDelete"), 1500000);

  // Loaded floats are truncated toward zero and held within a long.
  write_ini("DevicePickingTop_FRONT=12.999\r\nDeviceDelete_FRONT=9999999999.000\r\nDeviceDelete_BACK=-7.9\r\n");
  ASSERT_EQ(action(8), 0);
  EXPECT_EQ(control().SideSettings.top[0], 12);
  EXPECT_EQ(control().SideSettings.del[0], 2147483647);
  EXPECT_EQ(control().SideSettings.del[1], -7);
}

// With a source, engines, make and model come from it: the file's are not
// read (a text too long to read would leave its error).
TEST_F(Persistence, ASourceFixesTheSelection) {
  start({}, "Desk");
  const std::string too_long(600, 'x');
  write_ini("DeviceAlias=Desk\r\nDeviceEngineMaster=" + too_long + "\r\n");
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(text_of("Scan1", u"DeviceAlias"), "Desk");
  write_ini("DeviceAlias=(none)\r\nDeviceEngineMaster=" + too_long + "\r\n");
  EXPECT_EQ(action(8), 20087);
  EXPECT_EQ(text_of("Scan1", u"DeviceAlias"), "");
}

// Each read looks at the scanner database as it is then: one removed or put
// back between two reads is seen by the next.
TEST_F(Persistence, EachReadSeesTheScannerDatabaseOfItsTime) {
  start({}, "Desk");
  constexpr const char* kDatabase = "C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT";
  const std::string database = ztest::read_file(kDatabase);
  ASSERT_FALSE(database.empty());
  write_ini("DeviceAlias=(none)\r\nScanMake=Fujitsu\r\n");
  std::filesystem::remove(ztest::native(kDatabase));
  EXPECT_EQ(action(8), 0);
  EXPECT_NE(text_of("Scan1", u"ScanMake"), "Fujitsu") << "no database: the make was dropped";
  ztest::write_file(kDatabase, database);
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(text_of("Scan1", u"ScanMake"), "Fujitsu");
  EXPECT_EQ(text_of("Scan1", u"ScanModel"), "M3096G Duplex") << "the make's first model";
  write_ini("DeviceAlias=(none)\r\nScanMake=Fujitsu\r\nScanModel=CV-20 Desktop\r\nUnit=1\r\n");
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(text_of("Scan1", u"ScanModel"), "M3096G Duplex") << "a model of another make is dropped";
  EXPECT_EQ(number(u"Unit"), 1) << "the list went on";
  write_ini("DeviceAlias=(none)\r\nScanMake=Corvid Document Systems\r\n");
  std::filesystem::remove(ztest::native(kDatabase));
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(text_of("Scan1", u"ScanMake"), "Fujitsu") << "removed again";
  ztest::write_file(kDatabase, database);
}

// While reserved, a read leaves the device group alone.
TEST_F(Persistence, AReservedDeviceKeepsItsSelection) {
  start({}, "Desk");
  ASSERT_EQ(action(1), 0);
  write_ini("ActiveDevice=1\r\nDeviceAlias=(none)\r\n");
  EXPECT_EQ(action(8), 0);
  EXPECT_EQ(text_of("Scan1", u"DeviceAlias"), "Desk");
  EXPECT_EQ(number(u"ActiveDevice"), 0);
}

TEST_F(Persistence, ContainerRoundTrip) {
  new_control();
  ASSERT_EQ(put_long(u"ScanDpi", 32), 0);
  ASSERT_EQ(put_short(u"HImageFormat", 2), 0);
  ASSERT_EQ(put_short(u"AsyncInterval", 500), 0);
  ASSERT_EQ(put_long(u"DeviceDelete", 700), 0);
  ASSERT_EQ(put_short(u"DeviceRotate", 1), 0);
  ASSERT_EQ(put_short(u"FujitsuIPCDTCMode", 2), 0);
  control().props.KodakATPPreset = 5;  // as a Kodak scanner would have taken it
  const std::string saved = form_->save_text();
  EXPECT_EQ(saved.find("KodakATPPreset"), std::string::npos) << "no late part in a 3.0 stream";
  EXPECT_NE(saved.find("DeviceDelete_FRONT"), std::string::npos);
  reload();
  form_->set_user_mode(TRUE);
  EXPECT_EQ(number(u"ScanDpi"), 32);
  EXPECT_EQ(number(u"FujitsuIPCDTCMode"), 2);
  EXPECT_EQ(number(u"KodakATPPreset"), 0);
  EXPECT_EQ(number(u"HImageFormat"), 0);
  EXPECT_EQ(number(u"AsyncInterval"), 0);
  EXPECT_EQ(number(u"DeviceDelete"), 0);
  EXPECT_EQ(number(u"DeviceRotate"), 0);
}

// A stream of version 3.1 or later carries the late part.
TEST_F(Persistence, ContainerLatePartFromVersion31) {
  struct Case {
    const char* version;
    LONG format;
  };
  const Case cases[] = {{"196608", 0}, {"196609", 2}, {"262144", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::string error;
    ASSERT_EQ(form_->load_text(std::string("ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  _Version = ") +
                                   c.version + "\n  HImageFormat = 2\nend\n",
                               &error),
              S_OK)
        << error;
    EXPECT_EQ(number(u"HImageFormat"), c.format);
  }
}

// A slot named for a control the container does not hold stays unbound and
// the rest of the stream loads.
TEST_F(Persistence, ContainerSlotNameOfNoControl) {
  std::string error;
  ASSERT_EQ(form_->load_text("ZVFORM 1\nbegin Scan1 ZSCAN.ZscanCtrl.1 10 10 28 28\n  DisplayCtl1 = \"View1\"\n"
                             "  FujitsuIPCDTCMode = 2\nend\n",
                             &error),
            S_OK)
      << error;
  form_->set_user_mode(TRUE);
  EXPECT_EQ(number(u"DisplayCtl1"), 0);
  EXPECT_EQ(number(u"FujitsuIPCDTCMode"), 2);
  EXPECT_EQ(error_log(), "");
}

// A stored make under a source is read and dropped, raising nothing.
TEST_F(Persistence, ContainerMakeUnderASource) {
  start({}, "Desk");
  const std::string make = text_of("Scan1", u"ScanMake");
  std::string saved = form_->save_text();
  const std::string key = "ScanMake = \"" + make + "\"";
  const size_t at = saved.find(key);
  ASSERT_NE(at, std::string::npos) << saved;
  saved.replace(at, key.size(), "ScanMake = \"No Such Make\"");
  std::string error;
  ASSERT_EQ(form_->load_text(saved, &error), S_OK) << error;
  form_->set_user_mode(TRUE);
  EXPECT_EQ(text_of("Scan1", u"DeviceAlias"), "Desk");
  EXPECT_EQ(text_of("Scan1", u"ScanMake"), make);
  EXPECT_EQ(error_log(), "");
}

// --- The property browser -----------------------------------------------------------

struct Offered {
  std::vector<std::string> strings;
  std::vector<DWORD> values;
};

class Browser : public Persistence {
 protected:
  // The browser's hooks through the framework's class, as its
  // IPerPropertyBrowsing calls them.
  COleControl& browsing() { return control(); }
  Offered offered(DISPID id) {
    Offered o;
    EXPECT_TRUE(browsing().OnGetPredefinedStrings(id, o.strings, o.values));
    EXPECT_EQ(o.strings.size(), o.values.size());
    return o;
  }
  std::string shown(DISPID id) {
    std::string text;
    EXPECT_TRUE(browsing().OnGetDisplayString(id, text)) << id;
    return text;
  }
};

TEST_F(Browser, ListsOfTheCapabilityTables) {
  new_control();
  control().props.ScanDitherCap = 3;
  const Offered dither = offered(160);
  EXPECT_EQ(dither.strings, (std::vector<std::string>{"Dither None", "Dither1", "Dither2"}));
  EXPECT_EQ(dither.values, (std::vector<DWORD>{0, 1, 2}));
  control().props.ScanDpi = 0x20;
  EXPECT_EQ(shown(27), "300");
  control().props.ScanDpi = 0;
  EXPECT_EQ(shown(27), "(default)");
  const Offered none = offered(999);
  EXPECT_TRUE(none.strings.empty());
  std::string text;
  for (DISPID id : {5, 7, 161, 200}) EXPECT_FALSE(browsing().OnGetDisplayString(id, text)) << id;
}

TEST_F(Browser, PredefinedValuesByKind) {
  start({}, "Desk");
  struct Case {
    DISPID id;
    DWORD value;
    VARTYPE type;
  };
  const Case cases[] = {{27, 32, VT_I4}, {6, 1, VT_I4}, {160, 2, VT_I4}, {82, 7, VT_I4},
                        {51, 2, VT_I2},  {23, 1, VT_I2}, {25, 4, VT_I2},  {37, 2, VT_I2}};
  for (const Case& c : cases) {
    VARIANT v{};
    ASSERT_TRUE(browsing().OnGetPredefinedValue(c.id, c.value, &v)) << c.id;
    EXPECT_EQ(v.vt, c.type) << c.id;
    EXPECT_EQ(c.type == VT_I2 ? static_cast<DWORD>(v.iVal) : static_cast<DWORD>(v.lVal), c.value) << c.id;
  }
  struct TextCase {
    DISPID id;
    DWORD value;
    std::string text;
  };
  const Offered sources = offered(112);
  ASSERT_GE(sources.strings.size(), 3u);
  const TextCase texts[] = {{112, 1, "(default)"}, {112, 0, "(none)"}, {112, 2, sources.strings[2]},
                            {62, 0, "(none)"},     {63, 1, "(default)"}, {31, 0, "(default)"}};
  for (const TextCase& c : texts) {
    VARIANT v{};
    ASSERT_TRUE(browsing().OnGetPredefinedValue(c.id, c.value, &v)) << c.id;
    ASSERT_EQ(v.vt, VT_BSTR) << c.id;
    EXPECT_EQ(zwin::com::ansi_from_bstr(v.bstrVal), c.text) << c.id;
    VariantClear(&v);
  }
  VARIANT v{};
  EXPECT_FALSE(browsing().OnGetPredefinedValue(7, 1, &v));
  EXPECT_EQ(shown(112), "Desk");
}

TEST_F(Browser, SourcesMakesAndModels) {
  start({}, "Desk");
  const Offered sources = offered(112);
  ASSERT_GE(sources.strings.size(), 3u);
  EXPECT_EQ(sources.strings[0], "(none)");
  EXPECT_EQ(sources.strings[1], "(default)");
  EXPECT_NE(std::find(sources.strings.begin(), sources.strings.end(), "Desk"), sources.strings.end());
  for (size_t i = 0; i < sources.values.size(); ++i) EXPECT_EQ(sources.values[i], i);

  const Offered makes = offered(31);
  ASSERT_GE(makes.strings.size(), 2u);
  EXPECT_EQ(makes.strings[0], "(default)");
  const std::string make = text_of("Scan1", u"ScanMake");
  EXPECT_NE(std::find(makes.strings.begin(), makes.strings.end(), make), makes.strings.end()) << make;
  VARIANT v{};
  ASSERT_TRUE(browsing().OnGetPredefinedValue(31, 1, &v));
  EXPECT_EQ(zwin::com::ansi_from_bstr(v.bstrVal), makes.strings[1]);
  VariantClear(&v);

  const Offered models = offered(33);
  ASSERT_FALSE(models.strings.empty());
  EXPECT_EQ(models.values[0], 1u);
  EXPECT_NE(std::find(models.strings.begin(), models.strings.end(), text_of("Scan1", u"ScanModel")),
            models.strings.end());
  EXPECT_EQ(shown(31), make);
}

// The sample's board is listed for both roles.
TEST_F(Browser, EngineLists) {
  start({}, "Desk");
  const Offered master = offered(62);
  const Offered slave = offered(63);
  EXPECT_EQ(master.strings, (std::vector<std::string>{"(none)", "(default)", "ENGINE1"}));
  EXPECT_EQ(slave.strings, master.strings);
  EXPECT_EQ(slave.values, (std::vector<DWORD>{0, 1, 2}));
  EXPECT_EQ(shown(62), text_of("Scan1", u"DeviceEngineMaster"));
}

TEST_F(Browser, CompanionListsInFormOrder) {
  create("Scan1", "ZSCAN.ZscanCtrl.1");
  create("ViewB", "ZVIEW.ZviewCtrl.1");
  create("Imgp1", "ZIMGP.ZimgpCtrl.1");
  create("ViewA", "ZVIEW.ZviewCtrl.1");
  const Offered views = offered(82);
  EXPECT_EQ(views.strings, (std::vector<std::string>{"(none)", "ViewB", "ViewA"}));
  ASSERT_EQ(views.values.size(), 3u);
  EXPECT_EQ(views.values[1], static_cast<DWORD>(number_of("ViewB")));
  EXPECT_EQ(offered(84).strings, (std::vector<std::string>{"(none)", "Imgp1"}));
  EXPECT_EQ(offered(85).strings, (std::vector<std::string>{"(none)"}));
  EXPECT_EQ(shown(83), "(none)");
  ASSERT_EQ(put("Scan1", u"DisplayCtl2", long_value(number_of("ViewA"))), 0);
  EXPECT_EQ(shown(83), "ViewA");
}

}  // namespace
}  // namespace zscantest
