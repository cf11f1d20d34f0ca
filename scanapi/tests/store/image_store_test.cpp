// The image store: a page side from the board's page output into the
// caller's descriptor with its results in the session's settings; the poll
// throttle and the time-out on the test clock; how pages are described;
// duplex sides split across calls.

#include "store/image_store.h"
#include "ipl/formats.h"
#include "stored_page.h"
#include "task_board_fixture.h"
#include "zrq/disk_jobs.h"
#include "zrq/image_store.h"
#include "zrq/storage.h"
#include "filterhub.h"

namespace zrqtest {
namespace {

// A page side as the board hands it over: its record and data in board memory.
struct BoardPage {
  uint32_t width = 64;
  uint32_t height = 8;
  uint32_t bits = 1;
  uint32_t samples = 1;
  uint32_t format = 0;
  uint32_t side = 0;
  uint32_t flags = 0;
  int32_t skew = 0;
  uint32_t listCount = 0;
  uint32_t list = 0;
  uint16_t kind = 0x203;  // 0x203 ends the page side
  uint32_t dataBytes() const { return width * bits * samples / 8 * height; }

  std::vector<uint8_t> record(uint32_t data) const {
    std::vector<uint8_t> r(229, 0);
    be32(r, 0, dataBytes());
    be32(r, 4, data);
    be16(r, 8, width);
    be16(r, 10, width);
    be16(r, 12, height);
    be16(r, 24, format);
    be16(r, 26, kind);
    be16(r, 28, 1);
    be32(r, 32, flags);
    be16(r, 36, 300);
    be16(r, 38, 200);
    be16(r, 44, side);
    be16(r, 48, bits);
    be16(r, 50, samples);
    be16(r, 52, static_cast<uint16_t>(skew));
    be16(r, 54, listCount);
    be32(r, 56, list);
    be32(r, 72, 4711);
    be32(r, 76, 12);
    std::memcpy(r.data() + 80, "ENDORSED", 8);
    std::memcpy(r.data() + 160, "ADDR-1", 6);
    return r;
  }
};

class ImageStoreTest : public TaskBoardTest {
 protected:
  void SetUp() override {
    TaskBoardTest::SetUp();
    storage_filters_in_main_ini();
    zwin_test_clock_set(1000000);
  }
  HANDLE store_session() {
    HANDLE s = task_session();
    EXPECT_EQ(ZVStorageOpen(&record(s).hStorage), ZERR_OK);
    return s;
  }
  ImageDesc caller_image(HANDLE s) {
    ImageDesc image = 0;
    EXPECT_EQ(ZVStorageImageCreate(record(s).hStorage, nullptr, "MEM", FALSE, &image), ZERR_OK);
    images_.push_back({s, image});
    return image;
  }
  void TearDown() override {
    for (auto [s, image] : images_) {
      if (ZVSessionResolve(s) != nullptr) ZVStorageImageClose(record(s).hStorage, image);
    }
    TaskBoardTest::TearDown();
  }
  // Puts the page in board memory and its message in the page output's
  // queue; a block without data names no data address. The record's address.
  uint32_t deliver(const BoardPage& page, bool withData = true) {
    const uint32_t at = next_;
    next_ += 0x100000;
    std::vector<uint8_t> data(page.dataBytes());
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    if (withData) poke(at + 0x1000, data);
    poke(at, page.record(withData ? at + 0x1000 : 0));
    post(handle_of(5), 0x402, 0, at);
    return at;
  }
  std::vector<uint32_t> released() {
    std::vector<uint32_t> addresses;
    for (const TracedBlock& b : traced()) {
      if (b.code == "2") addresses.push_back(b.parameters[0]);
    }
    return addresses;
  }
  static DWORD attr(ImageDesc image, DWORD id) {
    ZERR status = ZERR_OK;
    const DWORD v = GetImageAttr(image, id, &status);
    EXPECT_EQ(status, ZERR_OK) << id;
    return v;
  }
  // How often the board's page output was asked since the last look.
  int polls() {
    int n = 0;
    for (const TracedBlock& b : traced()) n += b.code == "26" ? 1 : 0;
    return n;
  }

  std::vector<std::pair<HANDLE, ImageDesc>> images_;
  uint32_t next_ = 0x400000;
};

TEST_F(ImageStoreTest, APageArrivesWithItsResults) {
  HANDLE s = store_session();
  ZVSession& r = record(s);
  r.bBarEnable = TRUE;
  std::vector<uint8_t> first(104, 0), second(104, 0);
  be32(first, 4, 0x3A1000);
  be16(first, 14, 8);
  be16(first, 28, 120);
  be16(first, 30, 340);
  std::memcpy(first.data() + 40, "CODE-ONE", 8);
  be16(second, 28, 900);
  std::memcpy(second.data() + 40, "TWO", 3);
  poke(0x3A0000, first);
  poke(0x3A1000, second);
  BoardPage page;
  page.flags = 5 | 0x1000 | 0x200;
  page.skew = -12;
  page.listCount = 2;
  page.list = 0x3A0000;
  deliver(page);
  ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  ASSERT_EQ(ZRQ_ImageStore(s, image, &done), ZERR_OK);
  EXPECT_TRUE(done);
  EXPECT_EQ(attr(image, 10), 64u);
  EXPECT_EQ(attr(image, 11), 8u);
  EXPECT_EQ(attr(image, 26), 1u);
  EXPECT_EQ(attr(image, 25), 1u);
  EXPECT_EQ(attr(image, 143), 0x10u) << "raw lines";
  EXPECT_EQ(attr(image, 15), 300u);
  EXPECT_EQ(attr(image, 16), 200u);
  // The lines as the board delivered them.
  LONG x = 0, y = 0;
  ASSERT_EQ(ImageDataSeek(image, &x, &y, TRUE, 8), ZERR_OK);
  std::vector<uint8_t> lines(64);
  DWORD read = 0;
  const ZERR retrieved = ImageDataRetrieve(image, lines.data(), 64, &read);
  EXPECT_TRUE(retrieved == ZERR_OK || retrieved == ZERR_END_OF_IMAGE) << retrieved;
  EXPECT_EQ(read, 64u);
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[63], static_cast<uint8_t>(63 * 7 + 1));
  EXPECT_EQ(r.uPatchCode, 5u);
  EXPECT_TRUE(r.bSkewDetected);
  EXPECT_EQ(r.nSkewAngle, -12);
  EXPECT_EQ(r.ufPedal, 0x200u);
  EXPECT_EQ(r.dwDocumentCount, 4711u);
  EXPECT_EQ(r.dwRollNumber, 12u);
  EXPECT_STREQ(r.szAutoEAText, "ENDORSED");
  EXPECT_STREQ(r.szImageAddress, "ADDR-1");
  EXPECT_EQ(r.wHDpiPageEnd, 300);
  EXPECT_EQ(r.uBarNumFound, 2u);
  EXPECT_EQ(r.uBarcodeX[0], 120u);
  EXPECT_EQ(r.uBarcodeY[0], 340u);
  EXPECT_EQ(r.uBarcodeType[0], 8u);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.szBarcodeText[0]), "CODE-ONE");
  EXPECT_EQ(r.uBarcodeX[1], 900u);
  // The record and the page data went back to the board.
  EXPECT_EQ(released(), (std::vector<uint32_t>{0x3A0000, 0x3A1000, 0x400000, 0x401000}));
}

// A block whose record gives a data size but no data address carries no
// data: nothing of the host's buffer (the block before) is stored from it,
// a page side it ends is still completed, and its record goes back to the
// board.
TEST_F(ImageStoreTest, ABlockWithoutADataAddressStoresNothing) {
  HANDLE s = store_session();
  BoardPage first;
  first.kind = 0x201;
  BoardPage last;
  last.height = 16;
  const uint32_t withData = deliver(first);
  const uint32_t without = deliver(last, false);
  ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  for (int call = 0; call < 3 && !done; ++call) {
    zwin_test_clock_advance(10);
    const ZERR status = ZRQ_ImageStore(s, image, &done);
    ASSERT_TRUE(status == ZERR_OK || status == ZRQ_NO_MESSAGE) << status;
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(attr(image, 11), 16u);
  EXPECT_EQ(memory_lines(image, 8, 32).size(), first.dataBytes()) << "only the lines the board sent";
  EXPECT_EQ(released(), (std::vector<uint32_t>{withData, withData + 0x1000, without}));
}

// A block whose data cannot be read fails the call, and its record and
// data still go back to the board.
TEST_F(ImageStoreTest, ABlockWhoseDataFailsGoesBackToTheBoard) {
  HANDLE s = store_session();
  BoardPage page;
  const uint32_t at = deliver(page);
  std::vector<uint8_t> damaged = page.record(at + 0x1000);
  be32(damaged, 0, 0x10000000);  // more data than a block may carry
  poke(at, damaged);
  ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZERR_BAD_VALUE);
  EXPECT_FALSE(done);
  EXPECT_EQ(released(), (std::vector<uint32_t>{at, at + 0x1000}));
}

TEST_F(ImageStoreTest, WithADeskewModuleTheSkewSettingsStay) {
  HANDLE s = store_session();
  ZVSession& r = record(s);
  BoardPage page;
  page.skew = -12;
  page.flags = 0x1000;
  deliver(page);
  r.nSkewAngle = 77;
  r.hDeskew = 1;  // the chain's deskew module: only its handle is looked at here
  BOOL done = FALSE;
  ASSERT_EQ(ZRQ_ImageStore(s, caller_image(s), &done), ZERR_OK);
  r.hDeskew = 0;
  EXPECT_EQ(r.nSkewAngle, 77);
  EXPECT_FALSE(r.bSkewDetected);
}

TEST_F(ImageStoreTest, TheBoardIsAskedAtMostEveryFiveMilliseconds) {
  HANDLE s = store_session();
  ZVSession& r = record(s);
  r.wTimeout = 30;
  r.wScanTimeout = 15;
  ImageDesc image = caller_image(s);
  BOOL done = TRUE;
  traced();
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
  EXPECT_FALSE(done);
  EXPECT_EQ(polls(), 1);
  zwin_test_clock_advance(4);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
  EXPECT_EQ(polls(), 0) << "a second call within 5 ms does not reach the board";
  zwin_test_clock_advance(1);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
  EXPECT_EQ(polls(), 1);
  // 30 whole seconds are waited; the 31st gives the time-out.
  zwin_test_clock_advance(30000);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
  zwin_test_clock_advance(1000);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_TIMEOUT);
  // The next call begins the page side again; a page then arrives.
  deliver(BoardPage{});
  zwin_test_clock_advance(10);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZERR_OK);
  EXPECT_TRUE(done);
}

TEST_F(ImageStoreTest, NoTimeOutWithoutATimeout) {
  HANDLE s = store_session();
  ZVSession& r = record(s);
  r.wTimeout = r.wScanTimeout = 0;
  ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
  zwin_test_clock_advance(100000000);
  EXPECT_EQ(ZRQ_ImageStore(s, image, &done), ZRQ_NO_MESSAGE);
}

TEST_F(ImageStoreTest, PagesAreDescribedByTheirKind) {
  struct Case {
    const char* name;
    uint32_t bits, format;
    DWORD storeFormatCap;  // of the scanner's attribute 377, kept at its open
    ZERR expected;
    DWORD compression, flags;
  };
  const Case cases[] = {
      {"raw bitonal", 1, 0, 0, ZERR_OK, 0x10, 0},
      {"G4 from the board", 1, 3, 0, ZERR_OK, 0x8, 0},
      {"G4 from a scanner coding the first bit on top", 1, 3, 1, ZERR_OK, 0x8, ZGFMT_CODED_MSB_FIRST},
      {"raw from that scanner", 1, 0, 1, ZERR_OK, 0x10, 0},
      {"eight-bit gray", 8, 0, 0, ZERR_OK, 0x4000, 0},
      {"unknown data format", 1, 5, 0, ZERR_UNSUPPORTED_FORMAT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE s = store_session();
    record(s).srGet.storeFormatCap = c.storeFormatCap;
    BoardPage page;
    page.bits = c.bits;
    page.format = c.format;
    deliver(page);
    ImageDesc image = caller_image(s);
    BOOL done = FALSE;
    ASSERT_EQ(ZRQ_ImageStore(s, image, &done), c.expected);
    if (c.expected == ZERR_OK) {
      EXPECT_EQ(attr(image, 143), c.compression);
      EXPECT_EQ(attr(image, 144) & ZGFMT_CODED_MSB_FIRST, c.flags);
      if (c.bits == 8) {
        EXPECT_EQ(attr(image, 211), 256u);
      }
    }
    ZVStorageImageClose(record(s).hStorage, image);
    images_.clear();
    close(s);
  }
}

TEST_F(ImageStoreTest, ChunksHoldWholeLines) {
  EXPECT_EQ(zrq::store::chunk_bytes(2550), 23u * 2550) << "2550-byte lines in 23-line chunks";
  EXPECT_EQ(zrq::store::chunk_bytes(1), 60000u);
  EXPECT_EQ(zrq::store::chunk_bytes(70000), 70000u) << "a line longer than a chunk is one chunk";
  EXPECT_EQ(zrq::store::chunk_bytes(0), 60000u);
  // A page of such lines goes through whole.
  HANDLE s = store_session();
  BoardPage page;
  page.width = 20400;
  page.height = 30;
  deliver(page);
  ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  ASSERT_EQ(ZRQ_ImageStore(s, image, &done), ZERR_OK);
  EXPECT_EQ(attr(image, 11), 30u);
  EXPECT_EQ(attr(image, 10), 20400u);
}

TEST_F(ImageStoreTest, DuplexSidesSplitAcrossCalls) {
  HANDLE s = store_session();
  ZVSession& r = record(s);
  zrq::tasks::set_capability(r, ZVS_bDuplex, 2);
  r.bDuplex = TRUE;
  BoardPage front, back;
  back.side = 1;
  back.width = 128;
  deliver(front);
  deliver(back);
  ImageDesc first = caller_image(s);
  BOOL done = FALSE;
  ASSERT_EQ(ZRQ_ImageStore(s, first, &done), ZERR_OK);
  EXPECT_TRUE(done) << "the back side's data ends the call";
  EXPECT_EQ(attr(first, 10), 64u) << "the front side is in the first descriptor";
  ImageDesc second = caller_image(s);
  ASSERT_EQ(ZRQ_ImageStore(s, second, &done), ZERR_OK);
  EXPECT_TRUE(done);
  EXPECT_EQ(attr(second, 10), 128u) << "the back side follows in the next call";
}

// The software road: the page a disk job hands to the software source comes
// out of it whole into the caller's descriptor; without a page the source
// answers "not complete" until the session's time-out runs out on the test
// clock.
TEST_F(ImageStoreTest, TheSoftwareSourcesPageArrivesInTheCallersDescriptor) {
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVDiskOpen(s), ZERR_OK);
  ASSERT_EQ(ZVDiskJob(s, 1), ZERR_OK);
  ZVSession& r = record(s);
  g_page = StoredPage{};
  g_page.width = 640;
  g_page.height = 90;
  g_page.flags = ZGFMT_REVERSE_LINES;  // the first pixel in the top bit, as an in-memory image holds it
  ZERR status = ZERR_OK;
  const ImageDesc stored = CreateImageDesc(stored_page, &status);
  ASSERT_EQ(status, ZERR_OK);
  ASSERT_EQ(OpenImage(stored), ZERR_OK);
  ASSERT_EQ(ZVDiskStart(s, stored, nullptr), ZERR_OK);
  const ImageDesc image = caller_image(s);
  BOOL done = FALSE;
  ASSERT_EQ(ZRQ_ImageStore(s, image, &done), ZERR_OK);
  EXPECT_TRUE(done);
  EXPECT_EQ(attr(image, IMGATTR_WIDTH), 640u);
  EXPECT_EQ(attr(image, IMGATTR_HEIGHT), 90u);
  EXPECT_EQ(attr(image, IMGATTR_BITSPERSAMPLE), 1u);
  EXPECT_EQ(attr(image, IMGATTR_SAMPLESPERPIXEL), 1u);
  EXPECT_EQ(memory_lines(image, g_page.pitch(), g_page.height), stored_lines());
  EXPECT_EQ(r.wHDpiPageEnd, 300);
  EXPECT_EQ(r.wVDpiPageEnd, 300);
  // No page: -28 once the time-out has run out; the next page comes again.
  r.wTimeout = 2;
  r.wScanTimeout = 0;
  done = FALSE;
  EXPECT_EQ(ZRQ_ImageStore(s, caller_image(s), &done), ZRQ_TIMEOUT);
  EXPECT_FALSE(done);
  ASSERT_EQ(ZVDiskStart(s, stored, nullptr), ZERR_OK);
  EXPECT_EQ(ZRQ_ImageStore(s, caller_image(s), &done), ZERR_OK);
  EXPECT_TRUE(done);
  DeleteImageDesc(stored);
}

TEST_F(ImageStoreTest, BadCalls) {
  HANDLE s = store_session();
  BOOL done = FALSE;
  EXPECT_EQ(ZRQ_ImageStore(HANDLE(0x999), caller_image(s), &done), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZRQ_ImageStore(s, 0, &done), -17);
  EXPECT_EQ(ZRQ_ImageStore(s, caller_image(s), nullptr), ZERR_BAD_PARAM);
  // A message that carries no block is no block.
  post(handle_of(5), 0x402, 0, 0);
  EXPECT_EQ(ZRQ_ImageStore(s, caller_image(s), &done), ZRQ_NO_MESSAGE);
  // A board status in its place ends the page side.
  post(handle_of(5), 0x404, 0, 0x50000003);
  zwin_test_clock_advance(10);
  EXPECT_EQ(ZRQ_ImageStore(s, caller_image(s), &done), -52);
}

}  // namespace
}  // namespace zrqtest
