// Leaving a scan whatever the server did: a page that could not be read, a
// server whose process ends inside MSG_ENABLEDS or before MSG_DISABLEDS,
// a cancel just before the application disables. The source always ends
// where the protocol puts the application. (A wait that never ended would
// fail by the suite's timeout.)

#include "transfer_fixture.h"
#include "win/ui/testing.h"

namespace {

using twaintest::TransferTest;

class ScanExitTest;
// The test whose timer procedures act as the server.
ScanExitTest* g_test = nullptr;

class ScanExitTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    g_test = this;
  }
  void TearDown() override {
    zwin_test_clock_release();
    g_test = nullptr;
    TransferTest::TearDown();
  }
  // The server's answer to a page the source could not take: it stops and
  // cancels the batch, from the thread's queue.
  static void cancel_batch(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(0, id);
    g_test->cancelled();
  }
  TW_UINT16 user_interface(TW_UINT16 msg, TW_UINT16 show = 0) {
    TW_USERINTERFACE ui{show, 0, 0};
    return from_app(DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
  }
  // Nothing is announced, now or by a timer later.
  void expect_nothing_announced() {
    zwin_test_clock_advance(1000);
    pump();
    EXPECT_FALSE(hooks_->ClosePosted());
    EXPECT_EQ(process_event(), MSG_NULL);
  }
};

// After a page that could not be read the application leads out of the
// scan as after any page: by ending the transfer while the server cancels
// the batch, or by disabling after the failed transfer.
TEST_F(ScanExitTest, AnUnreadablePageLeadsOutOfTheScan) {
  for (bool disable : {false, true}) {
    SCOPED_TRACE(disable ? "disabling after the failed transfer" : "ending the transfer");
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    EXPECT_EQ(page_ready(disable ? "ZIVRAGONE1" : "ZIVRAGONE0"), 53);
    EXPECT_EQ(hooks_->State(), 6);
    EXPECT_EQ(process_event(), MSG_XFERREADY);
    if (disable) {
      TW_UINT32 handle = 0;
      EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    } else {
      ASSERT_NE(SetTimer(0, 0, 0, cancel_batch), 0u);
      TW_UINT16 count = 0xEEEE;
      EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(hooks_->State(), 5);
    }
    EXPECT_EQ(user_interface(MSG_DISABLEDS), TWRC_SUCCESS);
    EXPECT_EQ(hooks_->State(), 4);
    EXPECT_EQ(hooks_->QueuedPages(), 0);
  }
}

// The server's process ends inside MSG_ENABLEDS, after it announced a page
// or cancelled: the enable fails, and the source stays where the
// application is: state 4, nothing queued, announced or due; a page the
// server still announces is not taken; the application closes the source.
TEST_F(ScanExitTest, AServerEndingDuringEnableLeavesTheSourceInState4) {
  struct Case {
    const char* name;
    TW_UINT16 show;
    bool page;  // else a cancel
  };
  const Case cases[] = {
      {"a page, without the window", 0, true},
      {"a page, with the window", 1, true},
      {"a cancel", 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zwin_test_clock_set(1000);
    fresh_open_as_app(4);
    hooks_->SetServerCalls(&server_);
    server_.gone = false;
    const std::string name = "ZIVRADYING" + std::to_string(n++);
    server_.during_scan = [&] {
      if (c.page) {
        deliver(name, twaintest::make_page(64, 8, 1));
      } else {
        cancelled();
      }
      server_.gone = true;
    };
    EXPECT_EQ(user_interface(MSG_ENABLEDS, c.show), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_BUMMER);
    EXPECT_EQ(hooks_->State(), 4);
    EXPECT_EQ(hooks_->QueuedPages(), 0);
    EXPECT_EQ(hooks_->ExtraPages(), 0);
    expect_nothing_announced();
    EXPECT_EQ(hooks_->State(), 4);
    EXPECT_EQ(page_ready(name), 0);
    EXPECT_EQ(hooks_->QueuedPages(), 0);
    EXPECT_EQ(hooks_->State(), 4);
    EXPECT_EQ(user_interface(MSG_DISABLEDS), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_SEQERROR);
    EXPECT_EQ(close_source(), TWRC_SUCCESS);
    EXPECT_EQ(hooks_->State(), 3);
    server_.during_scan = nullptr;
    zwin_test_clock_release();
  }
}

// Disabling leads out of the scan whatever the server answers: a server
// that is gone cannot hold the application in state 5, and a cancel just
// before brings no close request after it.
TEST_F(ScanExitTest, DisablingLeadsOutWhateverTheServerDid) {
  struct Case {
    const char* name;
    bool gone, cancel;
  };
  const Case cases[] = {
      {"the server gone", true, false},
      {"a cancel just before", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zwin_test_clock_set(1000);
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    if (c.cancel) {
      EXPECT_EQ(cancelled(), 0);
    }
    server_.gone = c.gone;
    EXPECT_EQ(user_interface(MSG_DISABLEDS), TWRC_SUCCESS);
    EXPECT_EQ(hooks_->State(), 4);
    expect_nothing_announced();
    EXPECT_EQ(hooks_->State(), 4);
    EXPECT_EQ(close_source(), TWRC_SUCCESS);
    server_.gone = false;
    zwin_test_clock_release();
  }
}

}  // namespace
