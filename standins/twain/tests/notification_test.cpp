// Notifications of a source reach its application: posted to the
// application's window, or given to its callback; each recorded.

#include <vector>

#include "manager_fixture.h"
#include "probe_source.h"

namespace {

using twaintest::ManagerTest;

struct Called {
  int count = 0;
  TW_UINT32 source = 0;
  TW_UINT32 application = 0;
  TW_UINT16 msg = 0;
} called;

TW_UINT16 callback(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  ++called.count;
  called.source = origin->Id;
  called.application = dest->Id;
  EXPECT_EQ(dg, DG_CONTROL);
  EXPECT_EQ(dat, DAT_NULL);
  called.msg = msg;
  return TWRC_SUCCESS;
}

std::vector<ZwinTwainNotification> recorded(ZwinTwainNotificationsProc notifications) {
  std::vector<ZwinTwainNotification> out(notifications(nullptr, 0));
  notifications(out.data(), static_cast<UINT>(out.size()));
  return out;
}

class NotificationTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    install("probe.ds", "PROBE\\probe.ds");
    ASSERT_EQ(open_manager(), TWRC_SUCCESS);
    source_ = twaintest::named("Probe Source");
    ASSERT_EQ(open_source(&source_), TWRC_SUCCESS);
  }
  // The probe sends `msg` to the application while it handles this triplet.
  TW_UINT16 source_sends(TW_UINT16 msg) { return dsm(&source_, DG_CONTROL, DAT_CUSTOMBASE, msg, nullptr); }

  TW_IDENTITY source_{};
};

TEST_F(NotificationTest, ANotificationIsPostedToTheApplicationsWindow) {
  for (TW_UINT16 msg : {MSG_XFERREADY, MSG_CLOSEDSREQ}) {
    SCOPED_TRACE(msg);
    EXPECT_EQ(source_sends(msg), TWRC_SUCCESS);
    MSG posted{};
    ASSERT_TRUE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(posted.hwnd, window_);
    EXPECT_EQ(posted.message, static_cast<UINT>(ZWIN_TWAIN_NOTIFY_MESSAGE));
    EXPECT_EQ(posted.wParam, msg);
    EXPECT_EQ(static_cast<TW_UINT32>(posted.lParam), source_.Id);
    EXPECT_FALSE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE)) << "posted once";
  }
  const std::vector<ZwinTwainNotification> notes = recorded(notifications_);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].message, MSG_XFERREADY);
  EXPECT_EQ(notes[0].source_id, source_.Id);
  EXPECT_EQ(notes[0].application_id, app_.Id);
  EXPECT_EQ(notes[0].delivery, ZWIN_TWAIN_POSTED);
  EXPECT_EQ(notes[1].message, MSG_CLOSEDSREQ);
}

// A source that dispatches the thread's messages after it notified, still
// inside the application's call, does not swallow the notification: it is
// posted once the call has returned.
TEST_F(NotificationTest, ANotificationSentInsideACallThatPumpsReachesTheLoopAfterIt) {
  EXPECT_EQ(dsm(&source_, DG_CONTROL, DAT_CUSTOMBASE + 1, MSG_XFERREADY, nullptr), TWRC_SUCCESS);
  MSG posted{};
  ASSERT_TRUE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(posted.hwnd, window_);
  EXPECT_EQ(posted.message, static_cast<UINT>(ZWIN_TWAIN_NOTIFY_MESSAGE));
  EXPECT_EQ(posted.wParam, MSG_XFERREADY);
  EXPECT_EQ(static_cast<TW_UINT32>(posted.lParam), source_.Id);
  EXPECT_FALSE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE)) << "posted once";
  const std::vector<ZwinTwainNotification> notes = recorded(notifications_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].delivery, ZWIN_TWAIN_POSTED);
}

// A notification held during the call is recorded when it is posted, as
// what became of it then: posted to a window still there, undelivered to
// one closed meanwhile.
TEST_F(NotificationTest, ANotificationHeldDuringACallIsRecordedWhenPosted) {
  struct Case {
    const char* name;
    bool window_closed_in_call;
    TW_UINT16 delivery;
  };
  for (const Case& c : {Case{"window kept", false, ZWIN_TWAIN_POSTED},
                        Case{"window closed in the call", true, ZWIN_TWAIN_UNDELIVERED}}) {
    SCOPED_TRACE(c.name);
    ProbeInsideCall probe{c.window_closed_in_call ? window_ : 0, 0xEEEE};
    EXPECT_EQ(dsm(&source_, DG_CONTROL, DAT_CUSTOMBASE + 2, MSG_XFERREADY, &probe), TWRC_SUCCESS);
    EXPECT_EQ(probe.recorded_inside, 0u) << "not recorded before it is posted";
    const std::vector<ZwinTwainNotification> notes = recorded(notifications_);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, MSG_XFERREADY);
    EXPECT_EQ(notes[0].source_id, source_.Id);
    EXPECT_EQ(notes[0].application_id, app_.Id);
    EXPECT_EQ(notes[0].delivery, c.delivery);
    MSG posted{};
    EXPECT_EQ(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE) != FALSE, !c.window_closed_in_call);
    reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(manager_, "zwin_twain_clear_notifications")))();
  }
  window_ = 0;
}

// A notification under an Id the manager never gave is refused, and the
// refusal's condition is the caller's to read.
TEST_F(NotificationTest, ANotificationFromAnUnknownSourceIsRefused) {
  EXPECT_EQ(dsm(&source_, DG_CONTROL, DAT_CUSTOMBASE + 3, MSG_XFERREADY, nullptr), TWRC_FAILURE);
  TW_IDENTITY stranger = source_;
  stranger.Id = 0xBEEF;
  TW_STATUS status{0xEEEE, 0xEEEE};
  EXPECT_EQ(dsm_(&stranger, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
  EXPECT_EQ(recorded(notifications_).size(), 0u);
  MSG posted{};
  EXPECT_FALSE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE));
}

TEST_F(NotificationTest, ARegisteredCallbackIsCalledInstead) {
  called = {};
  TW_CALLBACK registration{reinterpret_cast<TW_MEMREF>(&callback), 0, 0};
  ASSERT_EQ(dsm(&source_, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &registration), TWRC_SUCCESS);
  EXPECT_EQ(source_sends(MSG_XFERREADY), TWRC_SUCCESS);
  EXPECT_EQ(called.count, 1);
  EXPECT_EQ(called.msg, MSG_XFERREADY);
  EXPECT_EQ(called.source, source_.Id);
  EXPECT_EQ(called.application, app_.Id);
  MSG posted{};
  EXPECT_FALSE(PeekMessageA(&posted, 0, 0, 0, PM_REMOVE));
  const std::vector<ZwinTwainNotification> notes = recorded(notifications_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].delivery, ZWIN_TWAIN_CALLED);
  EXPECT_EQ(dsm(&source_, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, nullptr), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADVALUE);
}

// An application that closes the source from its callback, while the
// source is still inside the call that sent the notification: the library
// stays loaded until that call has returned (unloaded under it, the return
// into its code would fault).
struct Closer {
  DSMENTRYPROC dsm = nullptr;
  TW_IDENTITY* app = nullptr;
  TW_IDENTITY* source = nullptr;
  TW_UINT16 answer = 0xEEEE;
} closer;

TW_UINT16 close_from_callback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
  closer.answer = closer.dsm(closer.app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, closer.source);
  return TWRC_SUCCESS;
}

TEST_F(NotificationTest, ASourceClosedDuringItsOwnCallIsUnloadedAfterIt) {
  closer = {dsm_, &app_, &source_, 0xEEEE};
  TW_CALLBACK registration{reinterpret_cast<TW_MEMREF>(&close_from_callback), 0, 0};
  ASSERT_EQ(dsm(&source_, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &registration), TWRC_SUCCESS);
  EXPECT_EQ(source_sends(MSG_CLOSEDSREQ), TWRC_SUCCESS);
  EXPECT_EQ(closer.answer, TWRC_SUCCESS);
  TW_STATUS status{};
  EXPECT_EQ(dsm(&source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
  EXPECT_EQ(close_manager(), TWRC_SUCCESS);
}

TEST_F(NotificationTest, OnlyNotificationsAreTakenFromASource) {
  EXPECT_EQ(source_sends(MSG_GET), TWRC_FAILURE);
  EXPECT_EQ(recorded(notifications_).size(), 0u);
  // After the close the source can no longer reach the application.
  ASSERT_EQ(close_source(&source_), TWRC_SUCCESS);
  EXPECT_EQ(source_sends(MSG_XFERREADY), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);
}

TEST_F(NotificationTest, AWindowThatIsGoneIsReported) {
  DestroyWindow(window_);
  window_ = 0;
  EXPECT_EQ(source_sends(MSG_XFERREADY), TWRC_FAILURE);
  const std::vector<ZwinTwainNotification> notes = recorded(notifications_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].delivery, ZWIN_TWAIN_UNDELIVERED);
}

}  // namespace
