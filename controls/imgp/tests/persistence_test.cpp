// The exchange routine through the INI actions and the container, the
// action checks and the dialogs.

#include "imgp_fixture.h"
#include "zcl/units.h"

namespace zimgptest {
namespace {

constexpr const char* kIni = "C:\\PRESETS\\zimgp.ini";
constexpr DWORD kBarcode = 0x100A0001;
constexpr DWORD kBarType = 0x100A0003;
constexpr DWORD kBarHorzMax = 0x100A000A;
constexpr DWORD kFontFile = 0x10010029;

class Persistence : public ImgpForm {
 protected:
  void SetUp() override {
    ImgpForm::SetUp();
    ztest::write_file("C:\\PRESETS\\keep", "");
  }
  void use_ini() { ASSERT_EQ(put(u"IniFileName", text_value(kIni)), 0); }
  // The keys of the INI file's section, in order.
  static std::vector<std::string> keys() {
    std::vector<std::string> out;
    const std::string file = ztest::read_file(kIni);
    size_t at = 0;
    while (at < file.size()) {
      const size_t end = file.find("\r\n", at);
      const std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (const size_t eq = line.find('='); eq != std::string::npos) out.push_back(line.substr(0, eq));
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return out;
  }
  static bool has_key_starting(const std::vector<std::string>& list, const std::string& prefix) {
    for (const std::string& k : list) {
      if (k.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

// With every family capable the INI write holds every group, the late ones
// included, each key in its place and form.
TEST_F(Persistence, WriteIniWithEveryFamilyCapable) {
  create();
  use_ini();
  ASSERT_EQ(put(u"DialogTitle", text_value("Presets")), 0);
  ASSERT_EQ(put(u"FontDpi", short_value(1)), 0);
  ASSERT_EQ(put(u"Barcode", bool_value(true)), 0);
  ASSERT_EQ(put(u"BarType", short_value(5)), 0);
  ASSERT_EQ(put(u"SkewMaxAngle", float_value(2.3f)), 0);
  ASSERT_EQ(put(u"AutoEATextPrefix", text_value("BATCH")), 0);
  session().settings[0x100E096F].value = 3;  // CounterIncOnPage
  // Every length a pixel measure, as a module keeps it.
  const DWORD lengths[] = {0x10040009, 0x1004000A, 0x10060012, 0x10060013, 0x10060018, 0x10060019,
                           0x1007001E, 0x1007001F, 0x10070020, 0x10070021, 0x10070022, 0x10070027,
                           0x10070028, 0x10070029, 0x1007002A, 0x1007002B};
  for (DWORD id : lengths) {
    Funit f = 0;
    ASSERT_EQ(ZCLFunitCreate(4, 12.0, &f), 0);
    session().settings[id].value = static_cast<LONG>(f);
  }
  ASSERT_EQ(action(3), 0);
  EXPECT_EQ(ztest::read_file(kIni), ztest::read_file(std::string(ZV_GOLDEN_DIR) + "/every_family.ini"));
}

// A family that is not capable leaves its keys out of a write, and a read
// of a section that holds them leaves its settings alone.
TEST_F(Persistence, AnIncapableFamilyIsPassedOver) {
  create();
  use_ini();
  session().incapable({kBarcode});
  ASSERT_EQ(action(3), 0);
  const std::vector<std::string> written = keys();
  EXPECT_FALSE(has_key_starting(written, "Bar")) << ztest::read_file(kIni);
  EXPECT_TRUE(has_key_starting(written, "SkewCorrect"));

  ztest::write_file(kIni, "[Current]\r\nBarcode=1\r\nBarType=7\r\nSkewCorrect=1\r\n");
  session().writes.clear();
  ASSERT_EQ(action(2), 0);
  EXPECT_EQ(session().written(kBarcode), -999);
  EXPECT_EQ(session().written(kBarType), -999);
  EXPECT_EQ(session().written(0x10080002), 1);
}

TEST_F(Persistence, AMissingKeyLoadsItsDefault) {
  create();
  use_ini();
  ztest::write_file(kIni, "[Current]\r\nBarcode=1\r\nBarMax=3\r\n");
  ASSERT_EQ(action(2), 0);
  EXPECT_EQ(session().written(kBarHorzMax), 64);
  EXPECT_EQ(session().written(0x100A0009), 3);
  EXPECT_EQ(session().written(kBarcode), 1);
  EXPECT_EQ(text(u"IniSectionName"), "Current");
}

// The container's stream (version 3.0) holds the crop switch but none of
// the late groups; the INI write holds them.
TEST_F(Persistence, ContainerSaveLeavesTheLateGroupsOut) {
  create();
  use_ini();
  ASSERT_EQ(put(u"ScannerBarcode", bool_value(true)), 0);
  ASSERT_EQ(put(u"AutoEAAnnotate", bool_value(true)), 0);
  const std::string saved = form_->save_text();
  EXPECT_NE(saved.find("BlackBorderCropImage"), std::string::npos) << saved;
  for (const char* late : {"ScannerBarcode", "ScannerPatchCode", "AutoEA", "Counter"})
    EXPECT_EQ(saved.find(late), std::string::npos) << late;
  ASSERT_EQ(action(3), 0);
  const std::vector<std::string> written = keys();
  for (const char* late : {"ScannerBarcode", "ScannerPatchCode", "AutoEAEndorse", "AutoEAAnnotate", "CounterResetOnPatch"})
    EXPECT_TRUE(has_key_starting(written, late)) << late;
}

// Loading the saved form again: the members come back, the engine entries
// of that first exchange reach no module.
TEST_F(Persistence, TheFirstLoadSetsOnlyTheMembers) {
  create();
  ASSERT_EQ(put(u"IniSectionName", text_value("Group 2 ZImgp")), 0);
  ASSERT_EQ(put(u"ActiveDialog", short_value(5)), 0);
  ASSERT_EQ(put(u"FontSize", short_value(1)), 0);
  session().settings[0x10080002].value = 1;
  const std::string saved = form_->save_text();
  session_.reset();
  form_->remove_all();
  std::string error;
  ASSERT_EQ(form_->load_text(saved, &error), S_OK) << error;
  session_ = std::make_unique<FakeSession>(object());
  EXPECT_EQ(text(u"IniSectionName"), "Group 2 ZImgp");
  EXPECT_EQ(number(u"ActiveDialog"), 5);
  EXPECT_EQ(number(u"FontSize"), 1);
  EXPECT_TRUE(session().writes.empty());
}

TEST_F(Persistence, ActionChecks) {
  struct Case {
    const char* what;
    bool bound;
    LONG reserved;
    SHORT action;
    LONG error;
  } cases[] = {
      {"read without a session", false, 1, 2, 20048},  {"write without a session", false, 1, 3, 20048},
      {"dialog without a session", false, 1, 1, 20048}, {"read, not reserved", true, 0, 2, 20013},
      {"write, not reserved", true, 0, 3, 20013},       {"read of a missing file", true, 1, 2, 53},
      {"an unknown action", true, 1, 4, 20022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_->remove_all();
    session_.reset();
    create(true, nullptr, c.bound);
    ASSERT_EQ(put(u"IniFileName", text_value("C:\\PRESETS\\none.ini")), 0);
    session().settings[0x10010032].value = c.reserved;
    EXPECT_EQ(action(c.action), c.error);
    EXPECT_EQ(number(u"Action"), 0);
  }
}

TEST_F(Persistence, ActiveDialogAcceptsItsTable) {
  create();
  ASSERT_EQ(put(u"ActiveDialog", short_value(12)), 0);
  EXPECT_EQ(put(u"ActiveDialog", short_value(13)), 380);
  EXPECT_EQ(number(u"ActiveDialog"), 12);
  ASSERT_EQ(action(1), 0);
  ASSERT_EQ(put(u"ActiveDialog", short_value(5)), 0);
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(session().dialogs, (std::vector<LONG>{37, 8}));
}

// A dialog that changes the session's font as a person's choice would, then
// is cancelled.
FakeSession* dialog_session = nullptr;
ZERR choose_a_font_and_cancel(HWND, HANDLE, LONG number, LPARAM, LPCSTR, LPCSTR, LPCSTR, DWORD) {
  dialog_session->dialogs.push_back(number);
  dialog_session->settings[kFontFile].text = "TMRM2P10.BFF";
  dialog_session->settings[0x1001002B].value = 1;
  dialog_session->settings[0x1001002A].value = 8;
  return -52;
}

// A cancelled dialog raises nothing; the font is still read back.
TEST_F(Persistence, ACancelledDialogReadsTheFontBack) {
  create();
  ASSERT_EQ(put(u"ActiveDialog", short_value(2)), 0);
  session().incapable({0x100E0962});
  dialog_session = &session();
  CZivraOcx& base = object();  // the services through the base's virtual
  base.GetServices().present_dialog = &choose_a_font_and_cancel;
  EXPECT_EQ(action(1), 0);
  EXPECT_EQ(session().dialogs, (std::vector<LONG>{6}));
  EXPECT_EQ(number(u"DialogResponse"), 1);
  EXPECT_EQ(number(u"FontName"), 1) << "the font the dialog left";
  EXPECT_EQ(number(u"FontSize"), 1);
  EXPECT_EQ(number(u"FontOrientation"), 1);
}

TEST_F(Persistence, InDesignModeOnlyAboutOpens) {
  create(false);
  ASSERT_EQ(action(1), 0) << "About";
  EXPECT_EQ(session().dialogs, (std::vector<LONG>{2}));
  ASSERT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  EXPECT_EQ(action(1), 394);
  EXPECT_EQ(session().dialogs.size(), 1u) << "nothing more shown";
}

// After an INI read the session's annotation font is the loaded choice.
TEST_F(Persistence, ReadIniAppliesTheFontChoice) {
  create();
  use_ini();
  session().incapable({0x100E0962});
  ztest::write_file(kIni, "[Current]\r\nFontName=0\r\nFontSize=0\r\nFontDpi=1\r\n");
  ASSERT_EQ(action(2), 0);
  EXPECT_EQ(number(u"FontDpi"), 1);
  EXPECT_EQ(session().settings[kFontFile].text, "HELV3P08.BFF");
}

}  // namespace
}  // namespace zimgptest
