// The settings INI section, the container's property bag, the property
// browser's list and the dialogs.

#include "form_fixture.h"
#include "zctl/ocx_base.h"

namespace zformtest {
namespace {

// Follows the control's settings out of the control and back: action 7 writes them to an INI
// section, action 6 reads them, and the form's own saved text carries them too. Each test calls
// bound first because the recognition settings live in the lent session, and the INI tests then
// call use_ini so that both actions work on kIni. The last two tests go past the dispatch
// interface: object() gives them the C++ control, whose property browser answers and dialog
// service they use directly.
constexpr const char* kIni = "C:\\FORMS\\zform.ini";

class Persistence : public FormControl {
 protected:
  void SetUp() override {
    FormControl::SetUp();
    // Something is now in C:\FORMS but no zform.ini, which AMissingSectionOrFile needs for its
    // error 53.
    ztest::write_file("C:\\FORMS\\keep", "");
  }
  void use_ini() { ASSERT_EQ(put(u"IniFileName", text_value(kIni)), 0); }
  // No reference is kept, so the result is good only while the form holds the control.
  CZivraOcx& object() {
    Held c = control();
    IUnknown* unknown = nullptr;
    static_cast<IDispatch*>(c)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    auto* o = static_cast<CZivraOcx*>(COleControl::FromUnknown(unknown));
    unknown->Release();
    return *o;
  }
};

TEST_F(Persistence, WriteIniGolden) {
  bound();
  use_ini();
  ASSERT_EQ(put(u"Recognize", bool_value(true)), 0);
  ASSERT_EQ(put(u"TopCandidates", short_value(3)), 0);
  ASSERT_EQ(put(u"RecognizeQuality", long_value(6)), 0);
  ASSERT_EQ(put(u"DialogTitle", text_value("Forms")), 0);
  ASSERT_EQ(action(7), 0);
  // The whole text is compared, so key order, line ends and the untouched defaults count as well
  // as the changed values.
  EXPECT_EQ(ztest::read_file(kIni),
            "[ZFORM]\r\nActiveDialog=0\r\nDialogTitle=Forms\r\nIniFileName=C:\\FORMS\\zform.ini\r\nIniSectionName=ZFORM\r\n"
            "IniTemplateFileName=zform.ini\r\nRecognize=1\r\nTopCandidates=3\r\nRecognizeBack=0\r\n"
            "RecognizeHorzRegistration=0\r\nScaleCompensate=0\r\nRecognizeQuality=6\r\nRecognizeAlgorithm=0\r\n");
}

// A refused value is dropped on its own; the other keys are taken.
TEST_F(Persistence, ReadIniTakesEveryKeyItCan) {
  bound();
  use_ini();
  ztest::write_file(kIni,
                    "[ZFORM]\r\nDialogTitle=Read\r\nRecognize=1\r\nRecognizeQuality=9\r\nTopCandidates=4\r\n"
                    "ScaleCompensate=1\r\n");
  ASSERT_EQ(action(6), 0);
  EXPECT_EQ(text(u"DialogTitle"), "Read");
  EXPECT_EQ(get(u"Recognize"), 1);
  // 9 is refused and the quality stays at 2, yet TopCandidates, the next key in the file, is taken
  // as 4.
  EXPECT_EQ(get(u"RecognizeQuality"), 2);
  EXPECT_EQ(get(u"TopCandidates"), 4);
  EXPECT_EQ(get(u"ScaleCompensate"), 1);
  EXPECT_EQ(get(u"RecognizeHorzRegistration"), 0) << "a missing key gives its default";
  EXPECT_EQ(error_log(), "") << "no message";
}

// A capability that cannot be read leaves the recognition keys out; the
// reading action raises its error, the writing one does not.
TEST_F(Persistence, AFailingCapabilityLeavesTheRecognitionKeysOut) {
  bound();
  use_ini();
  ASSERT_EQ(put(u"Recognize", bool_value(true)), 0);
  ASSERT_EQ(tell(ZTF_SET_CAP_FAILURE, static_cast<DWORD>(ZERR_BAD_HANDLE)), 0);
  ASSERT_EQ(action(7), 0);
  const std::string written = ztest::read_file(kIni);
  // The shared prefix also rules out RecognizeBack, RecognizeHorzRegistration, RecognizeQuality
  // and RecognizeAlgorithm.
  EXPECT_EQ(written.find("Recognize"), std::string::npos) << written;
  EXPECT_NE(written.find("IniTemplateFileName=zform.ini"), std::string::npos);
  // Recognize=0 differs from the 1 set before, so the final read shows whether the key was taken.
  ztest::write_file(kIni, "[ZFORM]\r\nDialogTitle=Kept\r\nRecognize=0\r\n");
  const LONG error = action(6);
  EXPECT_NE(error, 0);
  EXPECT_EQ(text(u"DialogTitle"), "Kept");
  ASSERT_EQ(tell(ZTF_SET_CAP_FAILURE, 0), 0);
  EXPECT_EQ(get(u"Recognize"), 1) << "not read";
  // In design mode the capability cannot be read at all (394).
  form_->set_user_mode(FALSE);
  // Emptied so that a match could only come from the action 7 that follows.
  ztest::write_file(kIni, "");
  ASSERT_EQ(action(7), 0);
  EXPECT_EQ(ztest::read_file(kIni).find("Recognize"), std::string::npos);
  EXPECT_EQ(action(6), 394);
}

TEST_F(Persistence, AMissingSectionOrFile) {
  bound();
  use_ini();
  EXPECT_EQ(action(6), 53);
  ASSERT_EQ(put(u"IniSectionName", text_value("")), 0);
  EXPECT_EQ(action(7), 20121);
}

// The container keeps the members and the recognition settings.
TEST_F(Persistence, ContainerBag) {
  bound();
  ASSERT_EQ(put(u"RecognizeQuality", long_value(4)), 0);
  ASSERT_EQ(put(u"IniTemplateFileName", text_value("forms.ini")), 0);
  ASSERT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  const std::string saved = form_->save_text();
  // The quality is looked for only in the text, because no session is lent after the load to read
  // it from.
  EXPECT_NE(saved.find("RecognizeQuality"), std::string::npos) << saved;
  EXPECT_NE(saved.find("forms.ini"), std::string::npos) << saved;
  std::string error;
  ASSERT_EQ(form_->load_text(saved, &error), S_OK) << error;
  EXPECT_EQ(text(u"IniTemplateFileName"), "forms.ini");
  EXPECT_EQ(get(u"ActiveDialog"), 1);
  EXPECT_EQ(get(u"PrivateEngine"), 0) << "the session is lent anew";
}

TEST_F(Persistence, QualityListOfThePropertyBrowser) {
  bound();
  COleControl& c = object();
  std::string shown;
  ASSERT_TRUE(c.OnGetDisplayString(23, shown));
  EXPECT_EQ(shown, "Standard");
  ASSERT_EQ(put(u"RecognizeQuality", long_value(6)), 0);
  ASSERT_TRUE(c.OnGetDisplayString(23, shown));
  // 6 is 4 + 2, the cookies of High and Standard below; 0 has neither bit and shows as
  // "(default)".
  EXPECT_EQ(shown, "High, Standard");
  ASSERT_EQ(put(u"RecognizeQuality", long_value(0)), 0);
  ASSERT_TRUE(c.OnGetDisplayString(23, shown));
  EXPECT_EQ(shown, "(default)");
  std::vector<std::string> strings;
  std::vector<DWORD> cookies;
  ASSERT_TRUE(c.OnGetPredefinedStrings(23, strings, cookies));
  EXPECT_EQ(strings, (std::vector<std::string>{"High", "Standard", "Rough"}));
  EXPECT_EQ(cookies, (std::vector<DWORD>{4, 2, 1}));
  VARIANT value{};
  ASSERT_TRUE(c.OnGetPredefinedValue(23, 2, &value));
  EXPECT_EQ(value.vt, VT_I2);
  EXPECT_EQ(value.iVal, 2);
}

// Stands in for the dialog: numbers 2 and 27 give -52, which the control is expected to take as a
// cancel, and another number gives -1.
ZERR WINAPI cancelled(HWND, HANDLE, LONG number, LPARAM, LPCSTR, LPCSTR, LPCSTR, DWORD) {
  return number == 2 || number == 27 ? -52 : -1;
}

TEST_F(Persistence, ACancelledDialog) {
  bound();
  ZivraOcxServices& services = object().GetServices();
  const auto saved = services.present_dialog;
  services.present_dialog = &cancelled;
  // A cancel is no error: the action gives 0 and DialogResponse tells of it.
  EXPECT_EQ(action(5), 0);
  EXPECT_EQ(get(u"DialogResponse"), 1);
  ASSERT_EQ(put(u"ActiveDialog", short_value(1)), 0);
  EXPECT_EQ(action(5), 0);
  EXPECT_EQ(get(u"DialogResponse"), 1);
  services.present_dialog = saved;
}

}  // namespace
}  // namespace zformtest
