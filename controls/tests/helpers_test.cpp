// The base's helpers: property browser lists, range checks, units, file
// names, scaled numbers, strings, version texts and dialog presentation.

#include <string>
#include <vector>

#include "base_fixture.h"

namespace zctltest {
namespace {

// One row: the text that must replace the out argument for this kind and value.
struct CapsTextCase {
  int kind;
  DWORD value;
  const char* text;
};

TEST(Caps, DisplayStrings) {
  // A value is a bit mask, and the names of its set bits are joined by a comma and a blank: 0x8090
  // has three bits set and yields three names, 0x7FFF has fifteen and yields fifteen. Zero has a
  // text that depends on the kind, "Dither None" for 13 and "(default)" for 5.
  const CapsTextCase cases[] = {
      {13, 0, "Dither None"},
      {5, 0, "(default)"},
      {11, 0x101, "Density1, Auto"},
      {5, 0x7FFF,
       "CompRaw, CompG31D, CompTiff2, CompG32D, CompG4, CompPCX, CompPackBytes, CompLZW, CompG4Raw, CompIBMMMR, "
       "CompREE, CompRLE4, CompRLE8, CompJPEG, CompPackDIB"},
      {0, 0x8090, "A4, Letter, Legal"},
      {1, 0x1000, "0"},
      {1, 0x200, "180"},
      {12, 0x8000, "Percent"},
      {7, 0x40, "(default)"},  // no entry has the bit
  };
  for (const CapsTextCase& c : cases) {
    // The seed shows whether the call wrote anything, and that a known kind replaces the text
    // instead of appending to it.
    std::string out = "unchanged";
    CZivraOcx::GetCapsDisplayString(c.kind, c.value, out);
    EXPECT_EQ(out, c.text) << c.kind << " " << c.value;
  }
  // Kinds without display texts must leave the caller's string alone, neither clearing it nor
  // writing "(default)".
  for (int kind : {2, 3, 4, 14, -1}) {
    std::string out = "unchanged";
    CZivraOcx::GetCapsDisplayString(kind, 1, out);
    EXPECT_EQ(out, "unchanged") << kind;
  }
}

TEST(Caps, PredefinedListsAppendAndKeepTheZeroEntryRule) {
  // Both vectors start with an entry so that a call that clears them, or fills one and not the
  // other, is noticed.
  std::vector<std::string> strings{"kept"};
  std::vector<DWORD> values{99};
  // Kind 3 has no list: even with all bits set and TRUE as the last argument it returns 0 and adds
  // nothing.
  EXPECT_EQ(CZivraOcx::GetPredefinedStrings(3, 0xFFFFFFFF, strings, values, TRUE), 0);
  EXPECT_EQ(strings, std::vector<std::string>{"kept"});
  EXPECT_EQ(values, std::vector<DWORD>{99});

  // Mask 0x9 holds the bits 1 and 8, so two names are added, each with its own bit as the value.
  // "(default)" with value 0 comes before them although the last argument is FALSE.
  EXPECT_TRUE(CZivraOcx::GetPredefinedStrings(6, 0x9, strings, values, FALSE));
  EXPECT_EQ(strings, (std::vector<std::string>{"kept", "(default)", "Bitonal", "256 Gray"}));
  EXPECT_EQ(values, (std::vector<DWORD>{99, 0, 1, 8}));

  strings.clear();
  values.clear();
  // Here FALSE does keep the zero entry out, so its presence depends on the kind as well as on the
  // flag.
  EXPECT_TRUE(CZivraOcx::GetPredefinedStrings(0, 0x10, strings, values, FALSE));
  EXPECT_EQ(strings, std::vector<std::string>{"A4"});
  EXPECT_TRUE(CZivraOcx::GetPredefinedStrings(1, 0x1, strings, values, TRUE));
  EXPECT_EQ(strings, (std::vector<std::string>{"A4", "(default)", "75"}));
  EXPECT_EQ(values, (std::vector<DWORD>{0x10, 0, 1}));
}

TEST(Ranges, CheckMaxIsUnsignedAndCheckRangeSigned) {
  // Read as unsigned, -1 is 0xFFFFFFFF and lies above 100, so the one comparison with the maximum
  // refuses negative values too.
  EXPECT_EQ(raised([] { CZivraOcx::CheckMax(-1, 20053, 100); }).number, 20053);
  EXPECT_EQ(raised([] { CZivraOcx::CheckMax(101, 20053, 100); }).number, 20053);
  EXPECT_EQ(CZivraOcx::CheckMax(100, 20053, 100), 100);
  EXPECT_EQ(CZivraOcx::CheckRange(-1, 380, -5, 5), -1);
  EXPECT_EQ(CZivraOcx::CheckRangeShort(5, 380, -5, 5), 5);
  EXPECT_EQ(raised([] { CZivraOcx::CheckRange(6, 380, -5, 5); }).number, 380);
  EXPECT_EQ(raised([] { CZivraOcx::CheckRangeShort(-6, 381, -5, 5); }).number, 381);
  // The low word of 0x10000 is 0, which would pass as -5 to 5; the check has to compare the whole
  // LONG.
  EXPECT_EQ(raised([] { CZivraOcx::CheckRange(0x10000, 380, -5, 5); }).number, 380);
}

TEST(Units, EnglishAndMetricConvertOthersRaise) {
  LONG out = 0;
  CZivraOcx::UnitToEnglish(1000, ZGUNITENGLISH, &out);
  EXPECT_EQ(out, 1000);
  // 2540 hundredths of a millimetre are 25.4 mm, one inch, hence 1000 thousandths of an inch.
  CZivraOcx::UnitToEnglish(2540, ZGUNITMETRIC, &out);
  EXPECT_EQ(out, 1000);
  CZivraOcx::EnglishToUnit(1000, ZGUNITMETRIC, &out);
  EXPECT_EQ(out, 2540);
  // Pixels have no length without a resolution, so they are refused with the same number as the
  // unknown unit 7 below.
  EXPECT_EQ(raised([&] { CZivraOcx::UnitToEnglish(5, ZGUNITPIXELS, &out); }).number, 20023);
  EXPECT_EQ(raised([&] { CZivraOcx::EnglishToUnit(5, 7, &out); }).number, 20023);
  // A missing target has a number of its own, even when the unit is valid.
  EXPECT_EQ(raised([] { CZivraOcx::UnitToEnglish(5, ZGUNITENGLISH, nullptr); }).number, 20198);
  // The conversion's own failure: beyond a million thousandths of an inch.
  EXPECT_EQ(raised([&] { CZivraOcx::EnglishToUnit(1000001, ZGUNITMETRIC, &out); }).number, 20023);
}

TEST(PathNames, BadNamesRaise64AndNothingIsMade) {
  // A null name is a bad argument, 20023, and not a bad file name, 64.
  EXPECT_EQ(raised([] { CZivraOcx::CheckPathName(nullptr); }).number, 20023);
  // One character too many: the 259 at the end of the test still pass, which with the terminating
  // zero fill a buffer of MAX_PATH, 260.
  const std::string too_long(260, 'a');
  for (const std::string& bad : {std::string(), too_long, std::string("a<b"), std::string("a>b"),
                                 std::string("a\"b"), std::string("a|b"), std::string("a?b"), std::string("a*b"),
                                 std::string("a\tb")}) {
    EXPECT_EQ(raised([&] { CZivraOcx::CheckPathName(bad.c_str()); }).number, 64) << bad;
  }
  for (const char* good : {"zscan.ini", "C:\\DATA\\zscan.ini", "/tmp/x.ini"}) {
    // The number is 0 when nothing was raised; drive colons and both kinds of slash are allowed.
    EXPECT_EQ(raised([&] { CZivraOcx::CheckPathName(good); }).number, 0) << good;
  }
  EXPECT_EQ(raised([] { CZivraOcx::CheckPathName(std::string(259, 'b').c_str()); }).number, 0);
}

TEST(Numbers, ScaledFloats) {
  EXPECT_FLOAT_EQ(CZivraOcx::ScaledLongToFloat(2500, 1000), 2.5f);
  EXPECT_EQ(CZivraOcx::FloatToScaledLong(2.5f, 1000), 2500);
  EXPECT_EQ(CZivraOcx::FloatToScaledLong(0.3f, 10), 3);    // 0.3 × 10 is just below 3 without the added 0.01
  // -1.5 × 10 is -15, with 0.01 added -14.99, and dropping the fraction leaves -14.
  EXPECT_EQ(CZivraOcx::FloatToScaledLong(-1.5f, 10), -14);  // truncated toward zero after adding 0.01
}

TEST(Strings, BstrOfAnsiText) {
  // The byte 0xE9 must become the single UTF-16 unit U+00E9, so the length stays 4.
  BSTR b = CZivraOcx::StringToBSTR("Caf\xe9");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(b[3], u'\u00e9');
  SysFreeString(b);
  b = CZivraOcx::StringToBSTR("");
  // SysStringLen answers 0 for a null BSTR as well, so this accepts either form of an empty
  // string.
  EXPECT_EQ(SysStringLen(b), 0u);
  SysFreeString(b);
}

TEST(VersionTexts, FromTheModulesOwnBlock) {
  std::string out = "x";
  CZivraOcx::GetVersionString("FileVersion", out);
  EXPECT_EQ(out, "3.30.30");
  CZivraOcx::GetVersionString("ProductName", out);
  EXPECT_EQ(out, "Zivra Base Tests");
  // A key the block lacks must empty the string, or the product name from the call before would
  // pass for its value.
  CZivraOcx::GetVersionString("NoSuchKey", out);
  EXPECT_EQ(out, "");
}

// The status the dialog library answers, the response the control keeps for it, and the error
// number raised, 0 for none.
struct DialogCase {
  ZERR answer;
  SHORT response;
  LONG raised;
};

TEST(PresentDialog, OutcomeAndRaisedError) {
  // A negative answer need not be an error: -52 gives response 1 and raises nothing, while the
  // other three give response 2 and each raise a number of their own.
  const DialogCase cases[] = {{0, 0, 0}, {-52, 1, 0}, {-26, 2, 380}, {-31738, 2, 48}, {-31740, 2, 49}};
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new control and recorder for each row, so that neither the response nor the dialog count
    // carries over.
    BareHolder control;
    Recorder recorder;
    recorder.dialog_answer = c.answer;
    EXPECT_EQ(raised([&] { control->PresentDialog(0x1234, 3, 0, ZGUNITENGLISH); }).number, c.raised);
    EXPECT_EQ(control->m_nDialogResponse, c.response);
    EXPECT_EQ(recorder.dialogs.size(), 1u);
  }
}

TEST(PresentDialog, PassesTitleVersionProductAndUnits) {
  BareHolder control;
  Recorder recorder;
  control->m_strDialogTitle = "Scanner Setup";
  control->PresentDialog(0x1234, 11, 77, ZGUNITMETRIC);
  control->PresentDialog(0x1234, 11, 0, ZGUNITENGLISH);
  // Pixels are passed on as 1, the same as English units; metric is 2.
  control->PresentDialog(0x1234, 11, 0, ZGUNITPIXELS);
  ASSERT_EQ(recorder.dialogs.size(), 3u);
  const Recorder::Dialog& d = recorder.dialogs[0];
  EXPECT_EQ(d.parent, 0u) << "no site, no container window";
  EXPECT_EQ(d.handle, 0x1234u);
  EXPECT_EQ(d.number, 11);
  EXPECT_EQ(d.argument, 77);
  EXPECT_EQ(d.title, "Scanner Setup");
  EXPECT_EQ(d.version, "3.30.30");
  EXPECT_EQ(d.product, "Zivra Base Tests");
  EXPECT_EQ(d.units, 2u);
  EXPECT_EQ(recorder.dialogs[1].units, 1u);
  EXPECT_EQ(recorder.dialogs[2].units, 1u);
  EXPECT_EQ(control->m_strFileVersion, "3.30.30");
  EXPECT_EQ(control->m_strProductName, "Zivra Base Tests");
}

TEST(PresentDialog, BadHandleOrNumberRaiseBeforeAnyDialog) {
  BareHolder control;
  Recorder recorder;
  EXPECT_EQ(raised([&] { control->PresentDialog(0, 3, 0, 0); }).number, 20160);
  EXPECT_EQ(raised([&] { control->PresentDialog(0x1234, 0, 0, 0); }).number, 20023);
  // Both arguments are checked before the library is called, so no dialog is recorded and the
  // response stays 0 instead of the 2 of a failed dialog.
  EXPECT_TRUE(recorder.dialogs.empty());
  EXPECT_EQ(control->m_nDialogResponse, 0);
}

// Without a recorder the dialog library is bound at the first dialog: the
// real library refuses a number it has no dialog for (-32250, "Cannot Open
// Dialog Box").
TEST(PresentDialog, TheDialogLibraryIsBoundAtFirstUse) {
  BareHolder control;
  // The handle and the number are both nonzero and pass the control's own checks, so 20009 stems
  // from the library's refusal.
  EXPECT_EQ(raised([&] { control->PresentDialog(0x7777, 31, 0, 0); }).number, 20009);
  EXPECT_EQ(control->m_nDialogResponse, 2);
}

}  // namespace
}  // namespace zctltest
