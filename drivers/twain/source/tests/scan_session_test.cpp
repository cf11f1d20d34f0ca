// Enabling and disabling a scan, resetting the transfers, the waits for the
// server's next page (which block on the thread's queue and end when the
// server's process is gone), and the image layout.

#include "transfer_fixture.h"

namespace {

using twaintest::Page;
using twaintest::TransferTest;
using twaintest::thread_cpu_seconds;

class ScanSessionTest;
// The test whose timer procedures act as the server.
ScanSessionTest* g_test = nullptr;

class ScanSessionTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    g_test = this;
  }
  void TearDown() override {
    g_test = nullptr;
    TransferTest::TearDown();
  }
  // Runs `proc` once, `milliseconds` from now, from the thread's queue.
  static void after(UINT milliseconds, TIMERPROC proc) { ASSERT_NE(SetTimer(0, 0, milliseconds, proc), 0u); }
  static void kill(UINT_PTR id) { KillTimer(0, id); }
  static void deliver_late_page(HWND, UINT, UINT_PTR id, DWORD) {
    kill(id);
    g_test->deliver("ZIVRALATE", twaintest::make_page(64, 8, 9));
  }
  static void end_server(HWND, UINT, UINT_PTR id, DWORD) {
    kill(id);
    g_test->server_.alive = false;
  }
};

TEST_F(ScanSessionTest, EnablingStartsTheScanWithOrWithoutTheWindow) {
  for (TW_UINT16 show : {0, 1}) {
    SCOPED_TRACE(show);
    fresh_open_as_app(4);
    hooks_->SetServerCalls(&server_);
    server_.calls.clear();
    TW_USERINTERFACE ui{show, 0, 0};
    EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(hooks_->State(), 5);
    const std::vector<std::string> want = {"IOWriteMode 0", "IOStgFlt BMP", "SetPageCount -1",
                                           show ? "ShowUI " : "ScanWithoutUI  0"};
    EXPECT_EQ(server_.calls, want);
  }
}

// Disabling during a batch: the scan stopped, every queued page dropped
// (the sanitizers see no DIB left behind), the scan control polled every
// 50 ms until it is idle, the window hidden.
TEST_F(ScanSessionTest, DisablingDuringABatchStopsTheScanAndDropsThePages) {
  zwin_test_clock_set(5000);
  open_as_app(5);
  deliver("ZIVRA1", twaintest::make_page(1728, 2200, 1));
  deliver("ZIVRA2", twaintest::make_page(1728, 2200, 2));
  // From state 6 the application resets first: the queue stays.
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  ASSERT_EQ(hooks_->QueuedPages(), 2);
  server_.busy_asked = 0;
  server_.busy_answers = 4;  // busy when asked to stop, then for three polls
  server_.calls.clear();
  const DWORD before = GetTickCount();
  EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(GetTickCount() - before, 150u);
  EXPECT_EQ(server_.busy_asked, 5);
  EXPECT_EQ(hooks_->State(), 4);
  EXPECT_EQ(hooks_->QueuedPages(), 0);
  EXPECT_EQ(server_.calls, (std::vector<std::string>{"Action 13", "HideUI"}));
  zwin_test_clock_release();
}

// A DIB handed over natively is the application's: disabling after a
// failure, with the page still queued, leaves it alone.
TEST_F(ScanSessionTest, DisablingNeverFreesADibTheApplicationHolds) {
  open_as_app(5);
  deliver("ZIVRA1", twaintest::make_page(64, 8, 1));
  TW_UINT32 handle = 0;
  ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  TW_UINT32 groups = 0;
  EXPECT_EQ(from_app(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &groups), TWRC_FAILURE);
  EXPECT_EQ(from_app(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(hooks_->QueuedPages(), 0);
  EXPECT_EQ(GlobalSize(handle), 48u + 8 * 8) << "the application's DIB is still there";
  GlobalFree(handle);
}

TEST_F(ScanSessionTest, ResetDropsTheTransfersButKeepsTheQueue) {
  open_as_app(5);
  deliver("ZIVRA1", twaintest::make_page(64, 8, 1));
  deliver("ZIVRA2", twaintest::make_page(64, 8, 2));
  server_.busy_answers = 1;
  TW_PENDINGXFERS pending{0xEEEE, {0}};
  EXPECT_EQ(from_app(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 0);
  EXPECT_EQ(hooks_->State(), 5);
  EXPECT_EQ(hooks_->ExtraPages(), 0);
  EXPECT_EQ(hooks_->QueuedPages(), 2);
  EXPECT_EQ(server_.count("Action 13"), 1);
}

// The end of a transfer waits for the server's next page, which comes from
// the thread's queue; while none comes the thread sleeps.
TEST_F(ScanSessionTest, EndingATransferWaitsForTheNextPageWithoutSpinning) {
  open_as_app(5);
  deliver("ZIVRA1", twaintest::make_page(64, 8, 1));
  TW_UINT32 handle = 0;
  ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  GlobalFree(handle);
  after(2000, deliver_late_page);
  const double cpu = thread_cpu_seconds();
  const DWORD start = GetTickCount();
  TW_UINT16 count = 0;
  EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
  const DWORD waited = GetTickCount() - start;
  const double used = thread_cpu_seconds() - cpu;
  EXPECT_EQ(count, 0xFFFF);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(hooks_->ExtraPages(), 0);
  EXPECT_EQ(hooks_->QueuedPages(), 1);
  EXPECT_GE(waited, 1900u);
  EXPECT_LT(used, 0.05 * waited / 1000.0) << "under 5 % of a core while no page came";
}

TEST_F(ScanSessionTest, WaitsEndWhenTheServersProcessIsGone) {
  struct Case {
    const char* name;
    bool memory;
  } cases[] = {{"end of transfer", false}, {"memory transfer", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A page was announced and taken; the next has not come.
    fresh_open_as_app(6);
    hooks_->SetServerCalls(&server_);
    server_.alive = true;
    after(300, end_server);
    const DWORD start = GetTickCount();
    if (c.memory) {
      std::vector<uint8_t> buffer(65536);
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 65536, buffer.data()};
      EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_CANCEL);
      EXPECT_EQ(status(), TWCC_SUCCESS);
    } else {
      TW_UINT16 count = 0xEEEE;
      EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(hooks_->State(), 5);
    }
    EXPECT_LT(GetTickCount() - start, 1000u);
  }
}

TEST_F(ScanSessionTest, LayoutReportsTheSideOfThePageAndWritesBothSidesFrames) {
  open_as_app(4);
  TW_IMAGELAYOUT layout{};
  // Without duplex: the front side's frame.
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(+layout.Frame.Left.Whole, 1);
  EXPECT_EQ(server_.frame_dpi, 300);
  EXPECT_EQ(+layout.DocumentNumber, 1u);
  EXPECT_EQ(+layout.PageNumber, 0u);
  EXPECT_EQ(+layout.FrameNumber, 0u);
  // Duplex on: the back side's frame while the frame number is even.
  server_.duplex_cap = server_.duplex = true;
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(+layout.Frame.Left.Whole, 5);
  EXPECT_EQ(server_.calls.back(), "ScanSideMode 1");
  EXPECT_EQ(server_.count("ScanSideMode 1"), 1) << "the side is put once";
  // A set writes both sides; the default is the stored front frame.
  layout.Frame = TW_FRAME{{1, 0}, {2, 0}, {4, 0}, {6, 0}};
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
  ASSERT_EQ(server_.written.size(), 2u);
  EXPECT_EQ(server_.written[0].side, 0);
  EXPECT_EQ(server_.written[1].side, 1);
  EXPECT_EQ(+server_.written[1].frame.Bottom.Whole, 6);
  TW_IMAGELAYOUT defaults{};
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &defaults), TWRC_SUCCESS);
  EXPECT_EQ(+defaults.Frame.Right.Whole, 4);
  EXPECT_EQ(+defaults.DocumentNumber, 1u);
  EXPECT_EQ(+defaults.PageNumber, 1u);
  EXPECT_EQ(+defaults.FrameNumber, 1u);
  // A reset writes the stored frames again.
  EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_SUCCESS);
  ASSERT_EQ(server_.written.size(), 4u);
  EXPECT_EQ(+server_.written[2].frame.Top.Whole, 2);
  EXPECT_EQ(server_.written[3].side, 1);
}

}  // namespace
