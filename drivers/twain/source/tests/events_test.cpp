// Notifications through MSG_PROCESSEVENT, DSM_Msg's checks and the entry's
// catch-all.

#include <filesystem>
#include <string>

#include "source_fixture.h"
#include "test_files.h"
#include "win/testing.h"
#include "zdb310.h"

namespace {

using twaintest::SourceTest;

// Each case sends MSG_PROCESSEVENT twice: the first call hands over the pending message, the
// second finds MSG_NULL. Only MSG_CLOSEDSREQ also sets the close-delivered flag.
TEST_F(SourceTest, ProcessEventDeliversTheNotificationOnce) {
  struct Case {
    TW_UINT16 pending;
    bool close_delivered;
  } cases[] = {{MSG_NULL, false}, {MSG_XFERREADY, false}, {MSG_CLOSEDSREQ, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    // The reset comes before the open so that a flag or notification from the previous case cannot
    // satisfy this one.
    hooks_->Reset();
    open_as_app(5);
    hooks_->SetPendingEvent(c.pending);
    MSG window_message{};
    // 0xEEEE is none of the expected messages, so the MSG_NULL case passes only if the handler
    // really writes the field.
    TW_EVENT event{&window_message, 0xEEEE};
    // The return code is TWRC_NOTDSEVENT even when a notification is handed over; the application
    // learns of it from TWMessage alone.
    EXPECT_EQ(from_app(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(+event.TWMessage, c.pending);
    EXPECT_EQ(hooks_->CloseDelivered(), c.close_delivered);
    event.TWMessage = 0xEEEE;
    EXPECT_EQ(from_app(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(+event.TWMessage, MSG_NULL) << "delivered once";
  }
}

TEST_F(SourceTest, ProcessEventIsTakenWhateverTheGroupAndStateAre) {
  open_as_app(7);
  hooks_->SetPendingEvent(MSG_XFERREADY);
  TW_EVENT event{nullptr, 0xEEEE};
  // DAT_IMAGEINFO in state 7 with an event structure as data: the message alone decides where the
  // call goes, before any route or state is considered. The null pEvent inside the structure does
  // not matter either.
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEINFO, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(+event.TWMessage, MSG_XFERREADY);
}

TEST_F(SourceTest, ProcessEventWithoutAnEventKeepsTheNotification) {
  open_as_app(5);
  hooks_->SetPendingEvent(MSG_XFERREADY);
  // With no structure there is nowhere to put the message, so it must stay pending. The return
  // code is the same as for a delivery, and the next call with a structure gets it.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr), TWRC_NOTDSEVENT);
  EXPECT_EQ(hooks_->PendingEvent(), MSG_XFERREADY);
  TW_EVENT event{nullptr, 0};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(+event.TWMessage, MSG_XFERREADY);
}

TEST_F(SourceTest, DsmMsgTakesOnlyPageAndCancelMessages) {
  EXPECT_EQ(dsm_msg_(259, u"x"), 20023);
  EXPECT_EQ(dsm_msg_(0, nullptr), 20023);
  // 0x10000 + 259 keeps 259 in its low 16 bits and is refused; 0x10000 + 257 below keeps 257 and
  // is accepted.
  EXPECT_EQ(dsm_msg_(0x10000u + 259, nullptr), 20023);
  for (TW_UINT16 state : {3, 4}) {
    SCOPED_TRACE(state);
    hooks_->Reset();
    // State 3 is what the reset leaves, so only the second pass needs an open.
    if (state == 4) open_as_app(4);
    EXPECT_EQ(dsm_msg_(257, u"ZIVRAXXX"), 0);
    EXPECT_EQ(dsm_msg_(258, nullptr), 0);
    EXPECT_EQ(dsm_msg_(0x10000u + 257, nullptr), 0) << "compared in its low 16 bits";
    // Nothing else happens: no state change, nothing to deliver.
    EXPECT_EQ(hooks_->State(), state);
    EXPECT_EQ(hooks_->PendingEvent(), MSG_NULL);
    EXPECT_EQ(hooks_->ConditionCode(), TWCC_SUCCESS);
  }
}

// The debug library's log file, opened for the test.
class SourceFaultTest : public SourceTest {
 protected:
  // GetModuleHandleA finds a module only if it is already loaded, so the base SetUp has to run
  // first. Logging starts last, once both functions are known to exist.
  void SetUp() override {
    SourceTest::SetUp();
    HMODULE zdb = GetModuleHandleA("ZDB310.dll");
    ASSERT_NE(zdb, 0u) << "zivra.ds links the debug library";
    start_ = reinterpret_cast<decltype(&ZDB_start_logging)>(
        reinterpret_cast<void*>(GetProcAddress(zdb, "ZDB_start_logging")));
    stop_ = reinterpret_cast<decltype(&ZDB_stop_logging)>(
        reinterpret_cast<void*>(GetProcAddress(zdb, "ZDB_stop_logging")));
    ASSERT_NE(start_, nullptr);
    ASSERT_NE(stop_, nullptr);
    start_("C:\\twain.log");
  }
  void TearDown() override {
    // TearDown runs even when an assertion ended SetUp early, and stop_ is then still null. It
    // points into the debug library, so it is called before the base class tears down.
    if (stop_ != nullptr) stop_();
    SourceTest::TearDown();
  }
  std::string log() { return ztest::read_file("C:\\twain.log"); }

  decltype(&ZDB_start_logging) start_ = nullptr;
  decltype(&ZDB_stop_logging) stop_ = nullptr;
};

TEST_F(SourceFaultTest, AnUnexpectedExceptionIsReportedAndAnsweredAsAFailure) {
  open_as_app(4);
  // Armed after the open, so that the fault meets the triplet under test and not the open.
  hooks_->ArmHandlerFault();
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
  stop_();
  const std::string text = log();
  // The two searches leave out what stands between the brackets, so the test does not depend on
  // it.
  EXPECT_NE(text.find("ASSERT FAIL: twxentry["), std::string::npos) << text;
  EXPECT_NE(text.find("]: <!\"Unhandled exception!\">"), std::string::npos) << text;
  EXPECT_EQ(status(), TWCC_BUMMER);
  EXPECT_EQ(hooks_->State(), 4);
  // The fault was planted once: the same triplet answers again.
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_SUCCESS);
}

// A report that asks to break into a debugger (Retry) is taken as Ignore:
// the call ends with the failure and nothing stops the process.
TEST_F(SourceFaultTest, ARequestToBreakIntoADebuggerIsTakenAsIgnore) {
  HMODULE zdb = GetModuleHandleA("ZDB310.dll");
  auto route = reinterpret_cast<decltype(&ZDBSetDebugRoute)>(
      reinterpret_cast<void*>(GetProcAddress(zdb, "ZDBSetDebugRoute")));
  auto get_route = reinterpret_cast<decltype(&ZDBGetDebugRoute)>(
      reinterpret_cast<void*>(GetProcAddress(zdb, "ZDBGetDebugRoute")));
  ASSERT_TRUE(route != nullptr && get_route != nullptr);
  const UINT before = get_route();
  // The flag is added to the routes already set, and the saved value is put back below so that
  // later tests do not get message boxes.
  route(before | ZDB_ROUTE_ASSERT);
  int boxes = 0;
  // The callback is a plain function pointer and cannot capture, so the count travels through the
  // context pointer.
  zwin_test_message_box_policy(
      [](const char*, const char* caption, UINT, void* context) {
        ++*static_cast<int*>(context);
        EXPECT_STREQ(caption, "ASSERTION FAILED!");
        return IDRETRY;
      },
      &boxes);
  open_as_app(5);
  hooks_->ArmHandlerFault();
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &groups), TWRC_FAILURE);
  // Removed before the test ends, because the policy holds the address of the local counter.
  zwin_test_message_box_policy(nullptr, nullptr);
  route(before);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(status(), TWCC_BUMMER);
  EXPECT_EQ(hooks_->State(), 5);
}

}  // namespace
