// The engine-access guards: the loaded flag, a missing or idle session, an
// incapable family, the page windows and the receiving side's checks.

#include "imgp_fixture.h"

namespace zimgptest {
namespace {

class Guards : public ImgpForm {};

TEST_F(Guards, BeforeTheFirstExchangeGetsGiveZeroAndPutsReachNoModule) {
  create();
  // create() has already bound a working session, so clearing the flag by hand is what brings back
  // the state before the first exchange. The 1 stored next would show up in the Despeckle read if
  // a get still went through.
  object().Loaded = FALSE;
  session().settings[0x10040001].value = 1;
  // Zeroed here so that the check below counts nothing from creating and binding the control.
  session().calls = 0;
  EXPECT_EQ(number(u"Despeckle"), 0);
  EXPECT_EQ(real(u"DespeckleWidth"), 0.0f);
  EXPECT_EQ(text(u"AutoEATextPrefix"), "");
  EXPECT_EQ(put(u"Despeckle", bool_value(true)), 0);
  EXPECT_EQ(put(u"BarType", short_value(5)), 0);
  EXPECT_EQ(put(u"DeshadeUnit", short_value(0)), 0);
  EXPECT_EQ(session().calls, 0);
  EXPECT_TRUE(session().writes.empty());
  // With the flag still down this get gives 2, not zero. That is the reset value, so the put of 0
  // above raised no error and also changed nothing.
  EXPECT_EQ(number(u"DeshadeUnit"), 2) << "the unit is not switched either";
}

struct GuardCase {
  const char* what;
  bool run;
  bool bound;
  LONG reserved;
  LONG get_error;
  LONG put_error;
};

// At run time a get and a put fail alike. In design mode the get is silent while the put still
// raises, so "not reserved, design mode" expects 0 and then 20013.
TEST_F(Guards, SessionChecksAfterLoading) {
  const GuardCase cases[] = {
      {"no session, run time", true, false, 1, 20048, 20048},
      {"no session, design mode", false, false, 1, 0, 20048},
      {"not reserved, run time", true, true, 0, 20013, 20013},
      {"not reserved, design mode", false, true, 0, 0, 20013},
      {"reserved", true, true, 1, 0, 0},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    create(c.run, nullptr, c.bound);
    // This has to follow create(), because each new FakeSession sets the reservation to 1. The
    // session object exists in the unbound rows too; only the control's Engine is left unset.
    session().settings[kReserved].value = c.reserved;
    EXPECT_EQ(get(u"Despeckle"), c.get_error);
    EXPECT_EQ(get(u"BarHorzMax"), c.get_error);
    EXPECT_EQ(put(u"Despeckle", bool_value(true)), c.put_error);
    EXPECT_EQ(put(u"SkewMaxAngle", float_value(2.0f)), c.put_error);
    // The session goes first, as it puts the saved entries back into the service table it got from
    // the control. Removing the control then lets the next row create "Imgp1" afresh.
    session_.reset();
    form_->remove_all();
  }
}

TEST_F(Guards, AnIncapableFamilyRaisesNotCapableButItsCapReadsZero) {
  create();
  // The capability queries still succeed and answer 0, which the Cap properties pass on as a plain
  // zero while the other members raise 20027.
  session().incapable({0x10040001, 0x100A0001});
  EXPECT_EQ(get(u"Despeckle"), 20027);
  EXPECT_EQ(put(u"DespeckleHeight", float_value(3)), 20027);
  EXPECT_EQ(get(u"StreakWidth"), 20027) << "the streak members check the despeckle capability";
  EXPECT_EQ(number(u"DespeckleCap"), 0);
  EXPECT_EQ(get(u"BarType"), 20027);
  EXPECT_EQ(number(u"BarcodeCap"), 0);
  EXPECT_EQ(number(u"ScannerBarcode"), 0);
  EXPECT_EQ(number(u"SkewDetect"), 0) << "other families stay usable";
  EXPECT_TRUE(session().writes.empty());
  // Without a session the capabilities raise 20048.
  object().Engine = 0;
  EXPECT_EQ(get(u"DespeckleCap"), 20048);
}

TEST_F(Guards, PageWindows) {
  create();
  // The two lengths sit on either side of the limit: 80 characters are refused with 20087, 79 are
  // stored and read back whole.
  const std::string long_text(80, 'x'), fits(79, 'y');
  EXPECT_EQ(get(u"PSAnnotateText"), 70);
  EXPECT_EQ(put(u"PSAnnotateText", text_value("a")), 70);
  EXPECT_EQ(put(u"PSEndorseTop", short_value(3)), 70);
  EXPECT_EQ(put(u"PSEndorse", bool_value(true)), 70);
  EXPECT_EQ(session().written(0x10010036), -999) << "PSEndorse outside PageStart writes nothing";
  EXPECT_EQ(put(u"PSAnnotate", bool_value(true)), 0) << "PSAnnotate works outside the window";
  EXPECT_EQ(number(u"PSAnnotate"), 1);
  EXPECT_EQ(number(u"PSEndorse"), 0);
  EXPECT_EQ(get(u"PEImageSkew"), 70);
  EXPECT_EQ(get(u"PEHorzLineLength", nullptr, {short_value(1)}), 70) << "before any index check";
  // PrivateUnit follows the PageEnd window: 70 here, and 0 once PrivatePageEndFiring is set below.
  EXPECT_EQ(get(u"PrivateUnit"), 70);

  EXPECT_EQ(put(u"PrivatePageStartFiring", bool_value(true)), 0);
  EXPECT_EQ(put(u"PSAnnotateText", text_value(long_text.c_str())), 20087);
  EXPECT_EQ(put(u"PSEndorseText", text_value(long_text.c_str())), 20087);
  EXPECT_EQ(put(u"PSAnnotateText", text_value(fits.c_str())), 0);
  EXPECT_EQ(text(u"PSAnnotateText"), fits);
  EXPECT_EQ(put(u"PSEndorse", bool_value(true)), 0);
  EXPECT_EQ(session().written(0x10010036), 1) << "the endorser follows PSEndorse at once";
  EXPECT_EQ(put(u"PSAnnotateLeft", short_value(-4)), 0);
  EXPECT_EQ(number(u"PSAnnotateLeft"), -4);
  // Closing the window shuts reads as well, so the -4 just stored can no longer be fetched.
  EXPECT_EQ(put(u"PrivatePageStartFiring", bool_value(false)), 0);
  EXPECT_EQ(get(u"PSAnnotateLeft"), 70);

  EXPECT_EQ(put(u"PrivatePageEndFiring", bool_value(true)), 0);
  EXPECT_EQ(number(u"PrivateUnit"), 0);
  EXPECT_EQ(get(u"PEImageSkew"), 0);
}

struct AccessCase {
  const char16_t* name;
  bool run;
  WORD flags;
  // Passed on only for a put; the rows that get leave it empty.
  VARIANT value;
  LONG error;
};

// The numbers are Visual Basic's own where one fits: 394 for a property that cannot be read, 383
// for one that cannot be set, 380 for an invalid value. An action number outside the accepted ones
// gives 20022.
TEST_F(Guards, AccessRulesAndTheReceivingSide) {
  create();
  const AccessCase cases[] = {
      {u"BarcodeCap", false, DISPATCH_PROPERTYGET, {}, 394},
      {u"BarcodeCap", true, DISPATCH_PROPERTYPUT, bool_value(true), 383},
      {u"Error", true, DISPATCH_PROPERTYPUT, text_value("x"), 383},
      {u"PrivateControlName", true, DISPATCH_PROPERTYPUT, text_value("x"), 383},
      {u"PrivateEngine", false, DISPATCH_PROPERTYGET, {}, 394},
      {u"PrivateScanDispatch", true, DISPATCH_PROPERTYGET, {}, 394},
      {u"PrivateUnit", true, DISPATCH_PROPERTYPUT, short_value(3), 380},
      {u"PrivateAction", true, DISPATCH_PROPERTYPUT, short_value(3), 20022},
      {u"PrivateAction", true, DISPATCH_PROPERTYPUT, short_value(0), 0},
      {u"Action", true, DISPATCH_PROPERTYPUT, short_value(4), 20022},
      {u"ActiveDialog", true, DISPATCH_PROPERTYPUT, short_value(13), 380},
      {u"PEBarCodeString", true, DISPATCH_PROPERTYPUT, text_value("x"), 383},
  };
  // The rows share one control and only switch its user mode, so a put that succeeds would carry
  // over into later rows.
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(c.name));
    form_->set_user_mode(c.run);
    Held d = control();
    Answer a;
    std::vector<VARIANT> args;
    if (c.flags == DISPATCH_PROPERTYPUT) args.push_back(c.value);
    // This property takes an index, which goes before the value: the arguments become 1, "x". The
    // row expects 383 although no PageEnd window is open, so being read-only counts before the
    // window.
    if (std::u16string(c.name) == u"PEBarCodeString") args.insert(args.begin(), short_value(1));
    invoke(a, d, c.name, c.flags, std::move(args));
    EXPECT_EQ(a.number(), c.error);
  }
  // Set again so that the checks below don't depend on the mode of the table's last row.
  form_->set_user_mode(TRUE);
  // The refused 13 left the earlier value in place.
  EXPECT_EQ(number(u"ActiveDialog"), 0);
  EXPECT_EQ(put(u"Err", long_value(20048)), 0);
  EXPECT_EQ(text(u"Error"), "Control Not Connected");
  // A number without a text of its own gets a general message with the number at its end.
  EXPECT_EQ(put(u"Err", long_value(31999)), 0);
  EXPECT_EQ(text(u"Error"), "Unknown Standard VB Error #31999");
  EXPECT_EQ(put(u"PrivateScanCtl", long_value(77)), 0);
  EXPECT_EQ(number(u"PrivateScanCtl"), 77);
  // This is the name create() gave the form, so it comes from the container.
  EXPECT_EQ(text(u"PrivateControlName"), "Imgp1");
}

TEST_F(Guards, ResetValues) {
  create();
  EXPECT_EQ(text(u"IniFileName"), "zimgp.ini");
  EXPECT_EQ(text(u"IniSectionName"), "Current");
  for (const char16_t* unit : {u"DespeckleUnit", u"DeshadeUnit", u"HorzLineUnit", u"VertLineUnit"}) {
    EXPECT_EQ(number(unit), 2);
  }
  EXPECT_EQ(number(u"DialogResponse"), 2);
  EXPECT_EQ(number(u"Action"), 0);
}

}  // namespace
}  // namespace zimgptest
