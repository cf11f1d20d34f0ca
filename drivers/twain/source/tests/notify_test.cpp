// The server's notifications on one timeline: pages announced once and
// counted while an announcement is out, cancels with and without transfers
// due, the close request after its timer, pages after it, and a scan that
// failed without its window.

#include "transfer_fixture.h"
#include "win/ui/testing.h"

namespace {

using twaintest::Page;
using twaintest::TransferTest;

TEST_F(TransferTest, ASecondPageBeforeTheAnnouncementIsTakenIsCountedNotAnnounced) {
  open_as_app(5);
  deliver("ZIVRA1", twaintest::make_page(64, 8, 1));
  EXPECT_EQ(hooks_->State(), 6);
  deliver("ZIVRA2", twaintest::make_page(64, 8, 2));
  EXPECT_EQ(hooks_->ExtraPages(), 1);
  EXPECT_EQ(process_event(), MSG_XFERREADY);
  EXPECT_EQ(process_event(), MSG_NULL) << "one announcement for both pages";
  TW_UINT16 count = 0;
  EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0xFFFF);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(hooks_->ExtraPages(), 0);
  EXPECT_EQ(hooks_->QueuedPages(), 1);
  // Cancelled while a page is announced: no close request; the transfers
  // end after the last page.
  EXPECT_EQ(cancelled(), 0);
  EXPECT_EQ(hooks_->State(), 6);
  EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(hooks_->State(), 5);
  pump();
  EXPECT_FALSE(hooks_->ClosePosted());
  EXPECT_EQ(process_event(), MSG_NULL);
}

TEST_F(TransferTest, ACancelWithNothingDuePostsTheCloseRequestAfter200Ms) {
  zwin_test_clock_set(1000);
  open_as_app(5);
  EXPECT_EQ(cancelled(), 0);
  EXPECT_EQ(hooks_->State(), 5);
  pump();
  EXPECT_EQ(hooks_->PendingEvent(), MSG_NULL);
  zwin_test_clock_advance(199);
  pump();
  EXPECT_FALSE(hooks_->ClosePosted());
  zwin_test_clock_advance(1);
  pump();
  EXPECT_TRUE(hooks_->ClosePosted());
  EXPECT_EQ(process_event(), MSG_CLOSEDSREQ);
  EXPECT_TRUE(hooks_->CloseDelivered());
  // A page after the close request: not read, the scan stopped at once.
  publish("ZIVRALATE", twaintest::make_page(64, 8, 1));
  EXPECT_EQ(page_ready("ZIVRALATE"), 0);
  EXPECT_EQ(hooks_->QueuedPages(), 0);
  EXPECT_EQ(server_.count("Action 13"), 1);
  zwin_test_clock_advance(1000);
  pump();
  EXPECT_EQ(process_event(), MSG_NULL) << "one close request";
  zwin_test_clock_release();
}

TEST_F(TransferTest, WithoutATimerTheCloseRequestIsPostedAtOnce) {
  open_as_app(5);
  zwin_test_fail_next_set_timer();
  EXPECT_EQ(cancelled(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Debug Message: Error setting new timer");
  EXPECT_TRUE(hooks_->ClosePosted());
  EXPECT_EQ(hooks_->PendingEvent(), MSG_CLOSEDSREQ);
}

TEST_F(TransferTest, AScanThatFailedWithoutItsWindowIsAnnouncedWithoutAPage) {
  TW_IMAGEINFO info;
  // Before any page, and after one was transferred: zeros, then its geometry.
  for (bool after_a_page : {false, true}) {
    SCOPED_TRACE(after_a_page);
    fresh_open_as_app(5);
    hooks_->SetServerCalls(&server_);
    if (after_a_page) {
      deliver("ZIVRAXXX", twaintest::make_page(1728, 2200, 1));
      TW_UINT32 handle = 0;
      ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
      GlobalFree(handle);
      EXPECT_EQ(cancelled(), 0);
      TW_UINT16 count = 0;
      EXPECT_EQ(end_xfer(&count), TWRC_SUCCESS);
      EXPECT_EQ(hooks_->State(), 5);
    }
    EXPECT_EQ(dsm_msg_(257, u"Non-UI Error"), 0);
    EXPECT_EQ(hooks_->State(), 6);
    EXPECT_EQ(hooks_->QueuedPages(), 0);
    EXPECT_EQ(process_event(), MSG_XFERREADY);
    std::memset(&info, 0xEE, sizeof info);
    EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(+info.ImageWidth, after_a_page ? 1728 : 0);
    EXPECT_EQ(+info.ImageLength, after_a_page ? 2200 : 0);
    EXPECT_EQ(+info.XResolution.Whole, after_a_page ? 300 : 0);
    // Neither transfer waits for a page the failed scan will not bring.
    std::vector<uint8_t> strip(65536);
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(strip.size()), strip.data()};
    EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
    EXPECT_EQ(hooks_->State(), 6);
    TW_UINT32 handle = 0;
    EXPECT_EQ(from_app(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(status(), TWCC_OPERATIONERROR);
  }
}

TEST_F(TransferTest, ImageInfoDescribesTheHeadPageAsOneBitBlackAndWhite) {
  open_as_app(5);
  deliver("ZIVRAXXX", twaintest::make_page(2550, 3300, 1));
  TW_IMAGEINFO info;
  std::memset(&info, 0xEE, sizeof info);
  ASSERT_EQ(from_app(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(+info.XResolution.Whole, 300);
  EXPECT_EQ(+info.XResolution.Frac, 0);
  EXPECT_EQ(+info.YResolution.Whole, 300);
  EXPECT_EQ(+info.ImageWidth, 2550);
  EXPECT_EQ(+info.ImageLength, 3300);
  EXPECT_EQ(+info.SamplesPerPixel, 1);
  const TW_INT16 bits[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(info.BitsPerSample, bits, sizeof bits), 0);
  EXPECT_EQ(+info.BitsPerPixel, 1);
  EXPECT_EQ(+info.Planar, FALSE);
  EXPECT_EQ(+info.PixelType, TWPT_BW);
  EXPECT_EQ(+info.Compression, TWCP_NONE);
}

}  // namespace
