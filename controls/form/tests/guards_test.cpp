// The engine-access rules: the loaded flag, the session and reservation
// checks, the capability check, and the receiving side of the connection.

#include "form_fixture.h"

namespace zformtest {
namespace {

class Guards : public FormControl {};

// A control made by its class factory and not yet initialised has had no
// exchange: its gets give 0 and its puts reach no module.
TEST_F(Guards, BeforeTheFirstExchangeGetsGiveZeroAndPutsReachNoModule) {
  open_session();
  IDispatch* d = nullptr;
  ASSERT_EQ(CoCreateInstance(zctl::CLSID_ZForm, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)),
            S_OK);
  Answer bind;
  invoke(bind, d, u"PrivateEngine", DISPATCH_PROPERTYPUT, {long_value(static_cast<LONG>(session_->handle()))});
  ASSERT_EQ(bind.number(), 0);
  for (const char16_t* name : {u"Recognize", u"TopCandidates", u"RecognizeQuality", u"TemplateCount"}) {
    Answer a;
    invoke(a, d, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.result.lVal & 0xFFFF, 0) << zwin::wide_to_ansi(name);
  }
  Answer put;
  invoke(put, d, u"RecognizeQuality", DISPATCH_PROPERTYPUT, {long_value(4)});
  EXPECT_EQ(put.number(), 0);
  LONG quality = 0;
  ASSERT_EQ(ZRQ_Get(session_->handle(), 0x100D0002, 0, sizeof quality, &quality), 0);
  EXPECT_EQ(quality, 2) << "the module keeps its own value";
  d->Release();
}

// After the first exchange: no session gives 20048 at run time and 0 in
// design mode; an unreserved device 20013; an incapable family 20027.
TEST_F(Guards, AfterTheFirstExchange) {
  create(true);
  EXPECT_EQ(get(u"Recognize"), -20048);
  EXPECT_EQ(put(u"Recognize", bool_value(true)), 20048);
  EXPECT_EQ(action(1), 20048);
  EXPECT_EQ(action(5), 20048);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(get(u"Recognize"), 0);
  EXPECT_EQ(get(u"TemplateCount"), 0);
  EXPECT_EQ(put(u"Recognize", bool_value(true)), 20048) << "puts raise in any mode";
}

TEST_F(Guards, AnUnreservedDeviceGives20013) {
  open_session(false);
  create(true);
  ASSERT_EQ(put(u"PrivateEngine", long_value(static_cast<LONG>(session_->handle()))), 0);
  EXPECT_EQ(get(u"TopCandidates"), -20013);
  EXPECT_EQ(put(u"TopCandidates", short_value(2)), 20013);
  EXPECT_EQ(action(1), 20013);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(get(u"TopCandidates"), 0);
}

TEST_F(Guards, AnIncapableFamilyGives20027) {
  bound();
  ASSERT_EQ(tell(ZTF_SET_CAPABLE, 0), 0);
  EXPECT_EQ(get(u"RecognizeCap"), 0);
  EXPECT_EQ(get(u"Recognize"), -20027);
  EXPECT_EQ(put(u"ScaleCompensate", bool_value(true)), 20027);
  EXPECT_EQ(get(u"TemplateCount"), -20027);
  EXPECT_EQ(action(1), 20027);
  // The back side has a capability of its own.
  EXPECT_EQ(put(u"RecognizeBack", bool_value(true)), 0);
  ASSERT_EQ(tell(ZTF_SET_BACK_CAPABLE, 0), 0);
  EXPECT_EQ(get(u"RecognizeBack"), -20027);
}

// Each recognition setting reaches its setting of the session and reads
// back from it; the module's refusal comes back as its mapped error.
TEST_F(Guards, RecognitionSettingsAreTheSessions) {
  bound();
  struct Case {
    const char16_t* name;
    DWORD setting;
    VARIANT value;
    LONG stored;
  };
  const Case cases[] = {
      {u"Recognize", 0x100D0001, bool_value(true), 1},
      {u"RecognizeBack", 0x100D001D, bool_value(true), 1},
      {u"RecognizeHorzRegistration", 0x100D0005, bool_value(true), 1},
      {u"ScaleCompensate", 0x100D0004, bool_value(true), 1},
      {u"RecognizeQuality", 0x100D0002, long_value(6), 6},
      {u"TopCandidates", 0x100D0012, short_value(3), 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(zwin::wide_to_ansi(k.name));
    ASSERT_EQ(put(k.name, k.value), 0);
    LONG value = 0;
    ASSERT_EQ(ZRQ_Get(session_->handle(), k.setting, 0, sizeof value, &value), 0);
    EXPECT_EQ(value, k.stored);
    EXPECT_EQ(get(k.name), k.stored);
  }
  EXPECT_NE(put(u"RecognizeQuality", long_value(8)), 0);
  EXPECT_EQ(get(u"RecognizeQuality"), 6);
  EXPECT_NE(put(u"TopCandidates", short_value(101)), 0);
  EXPECT_EQ(get(u"TopCandidates"), 3);
  // The algorithm takes 0 only and stores nothing; the front side is gone.
  EXPECT_EQ(put(u"RecognizeAlgorithm", short_value(1)), 380);
  EXPECT_EQ(put(u"RecognizeAlgorithm", short_value(0)), 0);
  EXPECT_EQ(get(u"RecognizeFront"), -20233);
  EXPECT_EQ(get(u"RecognizeCap"), 1);
}

TEST_F(Guards, ReceivingSide) {
  create(true);
  EXPECT_EQ(put(u"PrivateAction", short_value(1)), 20022);
  EXPECT_EQ(put(u"PrivateAction", short_value(0)), 0);
  EXPECT_EQ(get(u"PrivateScanCtl"), -20233);
  EXPECT_EQ(put(u"PrivateScanHwndProp", short_value(1)), 20233);
  EXPECT_EQ(get(u"PrivateScanDispatch"), -394);
  EXPECT_EQ(put(u"PrivateUnit", short_value(7)), 0);
  EXPECT_EQ(get(u"PrivateUnit"), 7);
  EXPECT_EQ(text(u"PrivateControlName"), "Form1");
  EXPECT_EQ(put(u"Err", long_value(20109)), 0);
  EXPECT_EQ(text(u"Error"), "Invalid active template");
  EXPECT_EQ(put(u"Error", text_value("x")), 383);
  form_->set_user_mode(FALSE);
  EXPECT_EQ(get(u"PrivateScanCtl"), -394);
  EXPECT_EQ(get(u"RecognizeFront"), -20233);
}

TEST_F(Guards, ResetValues) {
  create(false);
  EXPECT_EQ(text(u"IniFileName"), "zform.ini");
  EXPECT_EQ(text(u"IniSectionName"), "ZFORM");
  EXPECT_EQ(text(u"IniTemplateFileName"), "zform.ini");
  EXPECT_EQ(get(u"TemplateActive"), 0);
  EXPECT_EQ(text(u"DialogTitle"), "");
  EXPECT_EQ(get(u"ActiveDialog"), 0);
  EXPECT_EQ(put(u"ActiveDialog", short_value(2)), 380);
  EXPECT_EQ(get(u"ActiveDialog"), 0);
  EXPECT_EQ(put(u"Action", short_value(12)), 380);
  EXPECT_EQ(get(u"Action"), 0);
}

}  // namespace
}  // namespace zformtest
