// The entry's checks: who may call, which triplets are routed in which
// states, and the condition code DAT_STATUS answers.

#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

using twaintest::SourceTest;

// A buffer big enough for any triplet's structure.
struct Data {
  // Handlers write structures straight into these bytes, so the array is aligned to 8 for the
  // fields they hold. Zero-filling matters too: a field the test does not set reaches the handler
  // as 0 or null, never as leftover stack contents.
  alignas(8) unsigned char bytes[512] = {};
  TW_MEMREF get() { return bytes; }
};

// One triplet to send. The name goes into SCOPED_TRACE, so a failure inside a loop says which row
// it came from.
struct Call {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// The refusal here is about who calls, not about the state. DAT_CAPABILITY MSG_GET in state 3
// answers TWCC_SEQERROR in the route table below, where fresh_open_as_app(3) ran first; with no
// open at all it answers TWCC_MAXCONNECTIONS.
TEST_F(SourceTest, BeforeAnOpenOnlyTheIdentityAnswers) {
  const Call calls[] = {
      {"DAT_CAPABILITY MSG_GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET},
      {"DAT_USERINTERFACE MSG_ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
      {"DAT_PENDINGXFERS MSG_GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
      {"DAT_STATUS MSG_GET", DG_CONTROL, DAT_STATUS, MSG_GET},
      {"DAT_IMAGEINFO MSG_GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
      {"MSG_PROCESSEVENT", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    Data data;
    EXPECT_EQ(from_app(c.dg, c.dat, c.msg, data.get()), TWRC_FAILURE);
    // The code is read through the hook because DAT_STATUS is itself one of the refused rows and
    // could not report it.
    EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  }
  EXPECT_EQ(hooks_->State(), 3);
}

// Runs each of the eight triplets from two wrong origins, a second application and a null one,
// sixteen refusals in all, then checks that the application holding the source lost nothing by
// them. MSG_OPENDS and DAT_IDENTITY MSG_GET are in the list as well, so an open source does not
// answer even identity requests from others.
TEST_F(SourceTest, OnlyTheApplicationThatOpenedTheSourceIsServed) {
  const Call calls[] = {
      {"DAT_CAPABILITY MSG_GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET},
      {"DAT_USERINTERFACE MSG_ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
      {"DAT_PENDINGXFERS MSG_GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
      {"DAT_STATUS MSG_GET", DG_CONTROL, DAT_STATUS, MSG_GET},
      {"DAT_IMAGEINFO MSG_GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
      {"MSG_PROCESSEVENT", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT},
      {"MSG_OPENDS", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS},
      {"DAT_IDENTITY MSG_GET", DG_CONTROL, DAT_IDENTITY, MSG_GET},
  };
  open_as_app(4);
  // Planted before the refused calls: had a refused MSG_PROCESSEVENT taken the notification, the
  // PendingEvent check at the end would find it gone.
  hooks_->SetPendingEvent(MSG_XFERREADY);
  TW_IDENTITY other = twaintest::application_identity(6);
  // The cast gives both list elements the type pTW_IDENTITY; a bare nullptr beside &other would
  // leave the loop's initializer list without a single type to deduce.
  for (pTW_IDENTITY origin : {&other, static_cast<pTW_IDENTITY>(nullptr)}) {
    for (const Call& c : calls) {
      SCOPED_TRACE(std::string(c.name) + (origin == nullptr ? " from a null origin" : " from another application"));
      Data data;
      EXPECT_EQ(entry(origin, c.dg, c.dat, c.msg, data.get()), TWRC_FAILURE);
      EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
    }
  }
  // The application that has it is undisturbed: its state, its notification
  // and its triplets.
  EXPECT_EQ(hooks_->State(), 4);
  EXPECT_EQ(hooks_->PendingEvent(), MSG_XFERREADY);
  // Starts at 0 so that the 3 checked below must have been written by the handler: DG_CONTROL (1)
  // | DG_IMAGE (2) = 3.
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_SUCCESS);
  EXPECT_EQ(groups, 3u);
}

// A triplet with the state to put the source in before it is sent and the answer expected. The
// route test also uses the state as the one expected afterwards.
struct Routed {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_UINT16 state;
  TW_UINT16 result;
  TW_UINT16 condition;  // TWCC_SUCCESS when the result is not a failure
};

// The route table and the state table, each row in the state named.
TEST_F(SourceTest, TripletsAreRoutedAndCheckedAgainstTheState) {
  // The codes show the order of the checks. A message with no route is refused before the state is
  // looked at: CAPABILITY GETFIRST in 7 is TWCC_BADPROTOCOL, while the routed CAPABILITY SET in 5
  // is TWCC_SEQERROR. IMAGEFILEXFER answers TWCC_OPERATIONERROR even in state 3, and
  // ENABLEDSUIONLY succeeds in every state from 3 to 7. When adding a row, pick a state in which
  // only the check under test can refuse it.
  const Routed rows[] = {
      {"SETUPFILEXFER GET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"SETUPFILEXFER SET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"SETUPFILEXFER GETDEFAULT", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, 6, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"IMAGEFILEXFER GET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 6, TWRC_FAILURE, TWCC_OPERATIONERROR},
      {"IMAGEFILEXFER SET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_SET, 3, TWRC_FAILURE, TWCC_OPERATIONERROR},
      {"CAPABILITY GETFIRST in 7", DG_CONTROL, DAT_CAPABILITY, MSG_GETFIRST, 7, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"CAPABILITY GETNEXT in 7", DG_CONTROL, DAT_CAPABILITY, MSG_GETNEXT, 7, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"CAPABILITY QUERYSUPPORT in 7", DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, 7, TWRC_FAILURE,
       TWCC_BADPROTOCOL},
      {"CAPABILITY SET in 5", DG_CONTROL, DAT_CAPABILITY, MSG_SET, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"CAPABILITY RESET in 6", DG_CONTROL, DAT_CAPABILITY, MSG_RESET, 6, TWRC_FAILURE, TWCC_SEQERROR},
      {"CAPABILITY GET in 3", DG_CONTROL, DAT_CAPABILITY, MSG_GET, 3, TWRC_FAILURE, TWCC_SEQERROR},
      {"PENDINGXFERS GETCURRENT", DG_CONTROL, DAT_PENDINGXFERS, MSG_GETCURRENT, 6, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"PENDINGXFERS ENDXFER in 5", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"PENDINGXFERS RESET in 7", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 7, TWRC_FAILURE, TWCC_SEQERROR},
      {"PENDINGXFERS GET in 7", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 7, TWRC_SUCCESS, TWCC_SUCCESS},
      {"SETUPMEMXFER GET in 7", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 7, TWRC_FAILURE, TWCC_SEQERROR},
      {"SETUPMEMXFER SET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"STATUS GETCURRENT", DG_CONTROL, DAT_STATUS, MSG_GETCURRENT, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"PARENT GET", DG_CONTROL, DAT_PARENT, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"NULL GET", DG_CONTROL, DAT_NULL, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"EVENT GET", DG_CONTROL, DAT_EVENT, MSG_GET, 5, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"DG 0x4", DG_AUDIO, DAT_CAPABILITY, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"DG 0x4 IDENTITY", 0x4, DAT_IDENTITY, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"IDENTITY OPENDS in 4", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 4, TWRC_FAILURE, TWCC_SEQERROR},
      {"IDENTITY CLOSEDS in 5", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"IDENTITY USERSELECT", DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"USERINTERFACE ENABLEDS in 5", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"USERINTERFACE DISABLEDS in 4", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 4, TWRC_FAILURE, TWCC_SEQERROR},
      {"USERINTERFACE ENABLEDSUIONLY in 4", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 4, TWRC_SUCCESS,
       TWCC_SUCCESS},
      {"USERINTERFACE ENABLEDSUIONLY in 3", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 3, TWRC_SUCCESS,
       TWCC_SUCCESS},
      {"USERINTERFACE ENABLEDSUIONLY in 5", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 5, TWRC_SUCCESS,
       TWCC_SUCCESS},
      {"USERINTERFACE ENABLEDSUIONLY in 6", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 6, TWRC_SUCCESS,
       TWCC_SUCCESS},
      {"USERINTERFACE ENABLEDSUIONLY in 7", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 7, TWRC_SUCCESS,
       TWCC_SUCCESS},
      {"USERINTERFACE GET in 6", DG_CONTROL, DAT_USERINTERFACE, MSG_GET, 6, TWRC_SUCCESS, TWCC_SUCCESS},
      {"XFERGROUP SET in 5", DG_CONTROL, DAT_XFERGROUP, MSG_SET, 5, TWRC_SUCCESS, TWCC_SUCCESS},
      {"XFERGROUP GET in 4", DG_CONTROL, DAT_XFERGROUP, MSG_GET, 4, TWRC_SUCCESS, TWCC_SUCCESS},
      {"XFERGROUP SET in 7", DG_CONTROL, DAT_XFERGROUP, MSG_SET, 7, TWRC_FAILURE, TWCC_SEQERROR},
      {"IMAGEINFO GET in 5", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"IMAGEINFO SET", DG_IMAGE, DAT_IMAGEINFO, MSG_SET, 6, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"IMAGELAYOUT GETCURRENT", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"IMAGELAYOUT SET in 5", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"IMAGEMEMXFER GET in 5", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 5, TWRC_FAILURE, TWCC_SEQERROR},
      {"IMAGENATIVEXFER GET in 7", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 7, TWRC_FAILURE, TWCC_SEQERROR},
      {"IMAGENATIVEXFER SET", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, 6, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"GRAYRESPONSE GET", DG_IMAGE, DAT_GRAYRESPONSE, MSG_GET, 4, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"SETUPMEMXFER GET in 4", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 4, TWRC_SUCCESS, TWCC_SUCCESS},
  };
  for (const Routed& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows jump between states 3 and 7 in no order, so each one starts from its own open and
    // cannot inherit a state or condition code from the row before.
    fresh_open_as_app(r.state);
    Data data;
    EXPECT_EQ(from_app(r.dg, r.dat, r.msg, data.get()), r.result);
    // Checked on success rows too: an accepted triplet has to leave TWCC_SUCCESS behind, not
    // merely return TWRC_SUCCESS.
    EXPECT_EQ(hooks_->ConditionCode(), r.condition);
    // This holds only for triplets that leave the state alone. One that succeeds and moves it,
    // such as an accepted MSG_DISABLEDS, needs a test of its own, like the one further down.
    EXPECT_EQ(hooks_->State(), r.state) << "no row changes the state";
  }
}

TEST_F(SourceTest, AnsweringTripletsFillTheirStructures) {
  open_as_app(5);
  TW_UINT32 groups = 0;
  // MSG_SET is sent with 0 and comes back with 3, so the handler writes the supported groups over
  // the caller's value instead of taking it.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &groups), TWRC_SUCCESS);
  EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE);
  // Both fields start with values no answer here would give, so a Count of 0 proves that the
  // handler wrote it.
  TW_PENDINGXFERS pending{0x1234, 0x55555555};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  // The unary plus makes a plain value of the field. EXPECT_EQ takes its arguments by reference,
  // and a field of a packed TWAIN structure may not be aligned for one.
  EXPECT_EQ(+pending.Count, 0);
  TW_SETUPMEMXFER setup{};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  // The smallest buffer is 32 KiB; the largest and the preferred one are both 64 KiB. An
  // application sizes its transfer buffer from these three numbers.
  EXPECT_EQ(+setup.MinBufSize, 32768u);
  EXPECT_EQ(+setup.MaxBufSize, 65536u);
  EXPECT_EQ(+setup.Preferred, 65536u);
}

// Handlers whose work is the scanning server's refuse while the source has
// no link to one (no open can succeed without it).
TEST_F(SourceTest, ServerWorkIsRefusedWithoutAServer) {
  // Each row is routed and allowed in state 4, so neither TWCC_BADPROTOCOL nor TWCC_SEQERROR can
  // hide the answer under test: TWCC_BUMMER from the handler itself.
  const Routed rows[] = {
      {"CAPABILITY GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET, 4, TWRC_FAILURE, TWCC_BUMMER},
      {"USERINTERFACE ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 4, TWRC_FAILURE, TWCC_BUMMER},
      {"IMAGELAYOUT GET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, 4, TWRC_FAILURE, TWCC_BUMMER},
  };
  for (const Routed& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_open_as_app(r.state);
    Data data;
    TW_CAPABILITY* cap = reinterpret_cast<TW_CAPABILITY*>(data.bytes);
    // Gives the capability row a container handle that is not zero. The write is made for every
    // row, so the other two handlers find the 1 in whatever field of their own structure covers
    // those bytes.
    cap->hContainer = 1;
    EXPECT_EQ(from_app(r.dg, r.dat, r.msg, data.get()), r.result);
    EXPECT_EQ(hooks_->ConditionCode(), r.condition);
  }
}

TEST_F(SourceTest, StatusAnswersTheLastFailureOnce) {
  open_as_app(5);
  TW_UINT32 groups = 0;
  // An unrouted triplet is a simple way to leave a known code behind, here TWCC_BADPROTOCOL.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &groups), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_BADPROTOCOL) << "DAT_STATUS itself does not clear the code before it reads it";
  // Reading the code also resets it, so a second DAT_STATUS in a row reports success.
  EXPECT_EQ(status(), TWCC_SUCCESS);
  // Any other triplet clears it, failing or not.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &groups), TWRC_FAILURE);
  // The MSG_SET before this left TWCC_SEQERROR, since capabilities cannot be set in state 5. The
  // successful call wipes that code, and the status below reports TWCC_SUCCESS.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_SUCCESS);
  EXPECT_EQ(status(), TWCC_SUCCESS);
}

// Three runs from state 6 differ in one condition each. After a failure the state goes 6, forced
// to 5, then 4 through the handler; from another application, or with no failure just before, it
// stays 6.
TEST_F(SourceTest, DisableAfterAFailureIsAcceptedInAnyState) {
  open_as_app(6);
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &groups), TWRC_FAILURE);
  TW_USERINTERFACE ui{};
  // The state check passes (no TWCC_SEQERROR); the handler leads to state 4
  // though it reaches no scanning server.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(hooks_->State(), 4) << "the state was forced to 5 before the handler";

  // A caller the origin check refuses does not move the state.
  open_as_app(6);
  // The failure is repeated so that the origin is the only difference from the first run. State 6
  // at the end then shows that the origin check comes before the state is forced to 5.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &groups), TWRC_FAILURE);
  TW_IDENTITY other = twaintest::application_identity(6);
  EXPECT_EQ(entry(&other, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_MAXCONNECTIONS);
  EXPECT_EQ(hooks_->State(), 6);

  // Without a failure before it, state 6 is the wrong state.
  open_as_app(6);
  // A successful triplet clears the last failure, and with it the allowance for MSG_DISABLEDS,
  // which now meets the ordinary state check.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_SUCCESS);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_SEQERROR);
  EXPECT_EQ(hooks_->State(), 6);
}

// Null pData where a handler reads or writes a structure: refused, never
// followed.
TEST_F(SourceTest, NullDataIsRefusedWithBadValue) {
  // Each state is one where the triplet is allowed, so the null pointer is the only thing left to
  // refuse. CAPABILITY GET in 4 also shows that the pointer is checked before the server link:
  // with data the same call answers TWCC_BUMMER above.
  const Routed rows[] = {
      {"IDENTITY GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, 3, TWRC_FAILURE, TWCC_BADVALUE},
      {"STATUS GET", DG_CONTROL, DAT_STATUS, MSG_GET, 4, TWRC_FAILURE, TWCC_BADVALUE},
      {"XFERGROUP GET", DG_CONTROL, DAT_XFERGROUP, MSG_GET, 4, TWRC_FAILURE, TWCC_BADVALUE},
      {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 6, TWRC_FAILURE, TWCC_BADVALUE},
      {"SETUPMEMXFER GET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 4, TWRC_FAILURE, TWCC_BADVALUE},
      {"CAPABILITY GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET, 4, TWRC_FAILURE, TWCC_BADVALUE},
      {"IMAGEINFO GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 6, TWRC_FAILURE, TWCC_BADVALUE},
      {"ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 6, TWRC_FAILURE, TWCC_BADVALUE},
  };
  for (const Routed& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_open_as_app(r.state);
    EXPECT_EQ(from_app(r.dg, r.dat, r.msg, nullptr), r.result);
    EXPECT_EQ(hooks_->ConditionCode(), r.condition);
  }
  // The state check comes first.
  open_as_app(5);
  // The same null call is made in two states: in 5 the triplet is allowed and the pointer is
  // refused, in 7 the state refuses it before the pointer counts.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_BADVALUE);
  open_as_app(7);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(hooks_->ConditionCode(), TWCC_SEQERROR);
}

}  // namespace
