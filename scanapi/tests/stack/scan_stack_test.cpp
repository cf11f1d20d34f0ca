// A scan through the whole board stack: the real board access library, the
// driver, the board with its OS, its tasks and the scanner stand-in with
// paper in its feeder. The pages the scanner delivered arrive in the
// caller's descriptors through the board tasks and the image store.

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "acbboard/page_coding.h"
#include "acbboard/page_stack.h"
#include "acbboard/tasks.h"
#include "board_stack_fixture.h"
#include "filterhub.h"
#include "stored_page.h"
#include "zrq/disk_jobs.h"
#include "zrq/image_store.h"
#include "zrq/scan_jobs.h"
#include "zrq/storage.h"
#include "zrq/tasks.h"

namespace zrqtest {
namespace {

// The board of the stack with its tasks serving the pipeline, and the
// storage filters the image store's images use.
class ScanStackTest : public BoardStackTest {
 protected:
  void SetUp() override {
    const std::string filters = ztest::output_dir();
    BoardStackTest::SetUp();
    std::string text = ini();
    // Raw bitonal pages from the scanner, coded by the board's compression task.
    text.insert(text.find("\r\n") + 2, "FilterPath=" + filters + "\r\n" + (raw_ ? "TorrentScanRaw=True\r\n" : ""));
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", text + "[WIN32 Storage Filters]\r\n[WIN32 Document Filters]\r\n");
  }
  void TearDown() override {
    for (auto [s, image] : images_) ZVStorageImageClose(record(s).hStorage, image);
    images_.clear();
    for (HANDLE s : sessions_) ZVClose(s);
    sessions_.clear();
    BoardStackTest::TearDown();
  }
  void tasked_board() {
    board(3, "Corvid", "CV-20", acbboard::ScannerKind::kBlock);
    if (HasFatalFailure()) return;
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    tasks_ = std::make_unique<acbboard::BoardTasks>(b, *os_, scanner_.get(), stack_);
  }

  // A session on the board's scanner, or on the source `open_source` opens.
  HANDLE scanning_session(ZERR(WINAPI* open_source)(HANDLE) = ZVScannerOpen) {
    HANDLE s = open();
    ZVSession& r = record(s);
    std::strcpy(r.board[0].szName, "engine1");
    std::strcpy(r.szMakeToken, "Corvid");
    std::strcpy(r.szModelToken, "CV-20");
    EXPECT_EQ(ZVBoardOpen(s), ZERR_OK);
    EXPECT_EQ(open_source(s), ZERR_OK);
    EXPECT_EQ(ZVStorageOpen(&r.hStorage), ZERR_OK);
    EXPECT_EQ(ZVTasksOpen(s), ZERR_OK);
    return s;
  }

  // Bitonal sides, neither turned nor read for skew, barcodes or patches:
  // the default pipeline of such a scan.
  ZERR bitonal_pipeline(HANDLE s, BOOL diskSource = FALSE) {
    ZVSession& r = record(s);
    r.uRotationFront = r.uRotationBack = 1;
    r.bSkewDetection = r.bBarEnable = r.bPatchEnable = FALSE;
    r.dwScanSampPerPixel = r.dwScanBitsPerSamp = 1;
    return ZVTaskSetDefaultLinks(s, diskSource, FALSE);
  }

  ImageDesc caller_image(HANDLE s) {
    ImageDesc image = 0;
    EXPECT_EQ(ZVStorageImageCreate(record(s).hStorage, nullptr, "MEM", FALSE, &image), ZERR_OK);
    images_.push_back({s, image});
    return image;
  }

  // Calls the image store as a poll timer would, the clock moving 10 ms
  // between calls, until a page side is there or it fails.
  ZERR poll_page(HANDLE s, ImageDesc image) {
    BOOL done = FALSE;
    for (int i = 0; i < 1000; ++i) {
      const ZERR status = ZRQ_ImageStore(s, image, &done);
      if (status != ZRQ_NO_MESSAGE) return status;
      zwin_test_clock_advance(10);
    }
    return ZRQ_NO_MESSAGE;
  }

  static DWORD attr(ImageDesc image, DWORD id) {
    ZERR status = ZERR_OK;
    const DWORD v = GetImageAttr(image, id, &status);
    EXPECT_EQ(status, ZERR_OK) << id;
    return v;
  }

  static std::vector<uint8_t> coded_bytes(ImageDesc image) {
    LONG x = 0, y = 0;
    EXPECT_EQ(ImageDataSeek(image, &x, &y, FALSE, 1), ZERR_OK);
    std::vector<uint8_t> bytes;
    uint8_t block[8192];
    for (;;) {
      DWORD read = 0;
      const ZERR status = ImageDataRetrieve(image, block, sizeof block, &read);
      bytes.insert(bytes.end(), block, block + read);
      if (status != ZERR_OK || read == 0) break;
    }
    return bytes;
  }

  bool raw_ = true;
  acbboard::PageStack stack_;
  std::unique_ptr<acbboard::BoardTasks> tasks_;
  std::vector<std::pair<HANDLE, ImageDesc>> images_;
};

TEST_F(ScanStackTest, PagesFromTheFeederArriveInTheCallersDescriptors) {
  tasked_board();
  if (HasFatalFailure()) return;
  for (uint32_t n = 1; n <= 2; ++n) stack_.add({acbboard::generated_page(n, 2550, 3300, 1, 1), std::nullopt});
  HANDLE s = scanning_session();
  if (HasFailure()) return;
  ZVSession& r = record(s);
  ASSERT_EQ(bitonal_pipeline(s), ZERR_OK);
  ASSERT_EQ(ZVScanJob(s, 2), ZERR_OK);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
    ImageDesc image = caller_image(s);
    ASSERT_EQ(poll_page(s, image), ZERR_OK);
    EXPECT_EQ(attr(image, 10), 2550u);
    EXPECT_EQ(attr(image, 11), 3300u);
    EXPECT_EQ(attr(image, 26), 1u);
    EXPECT_EQ(attr(image, 143), 0x8u) << "coded by the board's compression task";
    EXPECT_EQ(r.wHDpiPageEnd, 300);
    // The coded bytes, in the bit order the descriptor's flags name, are
    // the page the scanner delivered.
    std::vector<uint8_t> coded = coded_bytes(image);
    if ((attr(image, 144) & 0x8) == 0) acbboard::reverse_bit_order(&coded);
    std::optional<acbboard::PageImage> side = acbboard::decode_g4(coded, 2550, 3300);
    ASSERT_TRUE(side);
    EXPECT_TRUE(side->data == acbboard::generated_page(page + 1, 2550, 3300, 1, 1).data);
  }
  EXPECT_EQ(tasks_->sides_delivered(), 2u);
  EXPECT_EQ(ZVScanAbort(s), ZERR_OK);
}

// The feeder's end and a jam come back as the board's status through the
// image store, after every page before them.
TEST_F(ScanStackTest, PaperOutAndJamsEndTheJobAfterThePagesBeforeThem) {
  tasked_board();
  if (HasFatalFailure()) return;
  for (uint32_t n = 1; n <= 3; ++n) stack_.add({acbboard::generated_page(n, 2550, 3300, 1, 1), std::nullopt});
  stack_.jam_at_sheet(2, true);  // the third sheet jams in the middle of the page
  HANDLE s = scanning_session();
  if (HasFailure()) return;
  ZVSession& r = record(s);
  ASSERT_EQ(bitonal_pipeline(s), ZERR_OK);
  ASSERT_EQ(ZVScanJob(s, -1), ZERR_OK);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
    ImageDesc image = caller_image(s);
    ASSERT_EQ(poll_page(s, image), ZERR_OK) << page;
    EXPECT_EQ(attr(image, 11), 3300u);
  }
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  const ZERR jammed = poll_page(s, caller_image(s));
  EXPECT_EQ(jammed, ZRQStatusXlate(acbboard::kScannerJam, 0)) << "the jam's status";
  EXPECT_EQ(tasks_->sides_delivered(), 2u);
  // The feeder is empty after the jam: the next page is paper out.
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  EXPECT_EQ(poll_page(s, caller_image(s)), ZRQStatusXlate(acbboard::kScannerPaperOut, 0));
  EXPECT_EQ(ZVScanAbort(s), ZERR_OK);
  EXPECT_FALSE(r.bScanJobActive);
}

// Stored pages through a disk job: the board takes each page's record and
// lines, runs them down the decompression task's links, and the page comes
// back whole, also one wider than a signed 16-bit field holds.
TEST_F(ScanStackTest, StoredPagesRoundTripThroughTheBoardsDecompression) {
  tasked_board();
  if (HasFatalFailure()) return;
  HANDLE s = scanning_session(ZVDiskOpen);
  if (HasFailure()) return;
  ZVSession& r = record(s);
  ASSERT_EQ(bitonal_pipeline(s, TRUE), ZERR_OK);
  r.board[0].bFontLoaded = TRUE;  // no annotation font to put on the board
  std::strcpy(r.szFontLoaded, r.szFont);
  ASSERT_EQ(ZVDiskJob(s, 1), ZERR_OK);
  struct Case {
    DWORD width;
    DWORD format;  // 0: raw lines; 6: a format the board cannot take, sent as a G4 copy (at most 32000 wide)
  };
  for (const Case& c : {Case{1728, 0}, Case{40000, 0}, Case{32000, 6}}) {
    SCOPED_TRACE(testing::Message() << c.width << " format " << c.format);
    const DWORD width = c.width;
    g_page = StoredPage{};
    g_page.width = width;
    g_page.format = c.format;
    g_page.height = 40;
    g_page.flags = ZGFMT_REVERSE_LINES;  // the first pixel in the top bit, as the board's pages have it
    ZERR status = ZERR_OK;
    const ImageDesc stored = CreateImageDesc(stored_page, &status);
    ASSERT_EQ(status, ZERR_OK);
    ASSERT_EQ(OpenImage(stored), ZERR_OK);
    ASSERT_EQ(ZVDiskStart(s, stored, nullptr), ZERR_OK);
    DeleteImageDesc(stored);
    ImageDesc image = caller_image(s);
    ASSERT_EQ(poll_page(s, image), ZERR_OK);
    EXPECT_EQ(attr(image, 10), width);
    EXPECT_EQ(attr(image, 11), 40u);
    std::vector<uint8_t> coded = coded_bytes(image);
    if ((attr(image, 144) & 0x8) == 0) acbboard::reverse_bit_order(&coded);
    std::optional<acbboard::PageImage> page = acbboard::decode_g4(coded, width, 40);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->data == stored_lines()) << "every line as it was stored";
  }
  EXPECT_EQ(ZVDiskAbort(s), ZERR_OK);
}

// The scanner's own coding offered and nothing to do on the board: the scan
// task hands its lines straight to the page output, and they arrive as the
// scanner delivered them.
class RawScanStackTest : public ScanStackTest {
 protected:
  void SetUp() override {
    raw_ = false;
    ScanStackTest::SetUp();
  }
};

TEST_F(RawScanStackTest, LinesArriveAsTheScannerDeliveredThem) {
  tasked_board();
  if (HasFatalFailure()) return;
  const acbboard::PageImage sent = acbboard::generated_page(7, 2550, 3300, 1, 1);
  stack_.add({sent, std::nullopt});
  HANDLE s = scanning_session();
  if (HasFailure()) return;
  ASSERT_EQ(bitonal_pipeline(s), ZERR_OK);
  ASSERT_EQ(ZVScanJob(s, 1), ZERR_OK);
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  ImageDesc image = caller_image(s);
  ASSERT_EQ(poll_page(s, image), ZERR_OK);
  ASSERT_EQ(attr(image, 143), 0x10u);
  const DWORD stride = sent.stride;
  LONG x = 0, y = 0;
  ASSERT_EQ(ImageDataSeek(image, &x, &y, TRUE, stride), ZERR_OK);
  std::vector<uint8_t> lines(sent.data.size());
  DWORD read = 0;
  const ZERR status = ImageDataRetrieve(image, lines.data(), static_cast<DWORD>(lines.size()), &read);
  EXPECT_TRUE(status == ZERR_OK || status == ZERR_END_OF_IMAGE) << status;
  ASSERT_EQ(read, lines.size());
  EXPECT_TRUE(lines == sent.data) << "every line as the scanner delivered it";
}

}  // namespace
}  // namespace zrqtest
