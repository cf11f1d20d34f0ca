// Scans through the module on a simulated board: the routing of a page
// through the board tasks, the blocks a job writes, the image store's
// states, and the page step with its requests, drops, stops and faults.

#include <cstring>

#include "board_fixture.h"
#include "board_scanner/scanner.h"
#include "filterhub.h"
#include "ipl/context.h"
#include "ipl/storage.h"
#include "pages/image_store.h"
#include "pages/page_step.h"
#include "pipeline/pipeline.h"
#include "stgfilter.h"
#include "win/testing.h"

namespace {

using namespace trntest;

// A small bitonal page file (P4) and a gray one (P5).
std::string pbm(int number) {
  std::string text = "P4\n16 16\n";
  for (int i = 0; i < 32; ++i) text.push_back(static_cast<char>(i % 3 == number % 3 ? 0xFF : 0x00));
  return text;
}

class TrnPipelineTest : public TrnBoardTest {
 protected:
  void SetUp() override {
    TrnBoardTest::SetUp();
    // No annotation font: a job starts without one.
    // The in-memory filter is loaded from [Defaults] FilterPath.
    main_ini("[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  // Sheets in the feeder (bitonal, `count` of them).
  std::string feeder(int count) {
    for (int i = 1; i <= count; ++i) ztest::write_file("C:\\PAGES\\p" + std::to_string(i) + ".pbm", pbm(i));
    return ztest::native("C:\\PAGES");
  }
  // The board with a 75 dpi scanner and `sheets` in its feeder; command 56.
  void open(int sheets, std::map<std::string, std::string> more = {}) {
    auto keys = scanner("CV-20");
    keys["ScannerPages"] = feeder(sheets);
    keys["ScannerItems"] = "1=1";
    for (const auto& [k, v] : more) keys[k] = v;
    board(keys);
    if (HasFatalFailure()) return;
    configure(m_, "engine1;Corvid;CV-20;");
    ASSERT_EQ(command(m_, trn::kCmdOpenWithReset), ZERR_OK);
  }
  // Command 1 repeated while the page has not come.
  ZERR page() {
    for (int i = 0; i < 1000; ++i) {
      const ZERR status = command(m_, ZPM_CMD_PROCESS);
      if (status != -115) return status;
    }
    return -115;
  }
  DWORD attr(DWORD id) {
    ZERR status = ZERR_OK;
    const DWORD v = GetImageAttr(m_->hID, id, &status);
    EXPECT_EQ(status, ZERR_OK) << id;
    return v;
  }
  void TearDown() override {
    if (m_->hID != 0) DeleteImageDesc(m_->hID);
    m_->hID = 0;
    if (m_->bConnectionOpen) command(m_, trn::kCmdClose);
    TrnBoardTest::TearDown();
    IPLClose(nullptr, nullptr);
  }
  // Page requests sent to the scanner-control task since `from`.
  size_t requests_from(size_t from) {
    const DWORD control = m_->board.slots[trn::kTypeControl].handle;
    size_t n = 0;
    const auto taken = os().taken();
    for (size_t i = from; i < taken.size(); ++i) {
      if (taken[i].code == 28 && taken[i].parameter(0) == control && (taken[i].parameter(4) & 0xFFFF) == 0x0204) ++n;
    }
    return n;
  }
  // The board's free memory (command 3's first figure).
  DWORD board_free() {
    uint64_t free[3] = {};
    EXPECT_EQ(trn::free_memory(*m_, free), ZERR_OK);
    return static_cast<DWORD>(free[0]);
  }
  // A block as the board holds it (big-endian fields).
  std::vector<BYTE> block_of(int type) {
    std::vector<BYTE> bytes(trn::kTaskTable[type].blockBytes);
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    b.read_bytes(m_->board.slots[type].address, bytes.data(), bytes.size());
    return bytes;
  }
  static DWORD be16(const std::vector<BYTE>& b, size_t at) { return (DWORD{b[at]} << 8) | b[at + 1]; }
  static DWORD be32(const std::vector<BYTE>& b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
  DWORD link(int type) {
    DWORD v = 0;
    std::memcpy(&v, m_->board.slots[type].image, 4);
    return v;
  }

  MemoryInstance m_;
};

TEST_F(TrnPipelineTest, OnePagePerJob) {
  open(2);
  if (HasFatalFailure()) return;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
    ASSERT_EQ(page(), ZERR_OK);
    ASSERT_NE(m_->hID, 0u);
    EXPECT_EQ(attr(IMGATTR_WIDTH), 637u);
    EXPECT_EQ(attr(IMGATTR_HEIGHT), 825u);
    EXPECT_EQ(attr(IMGATTR_XRES), 75u);
    EXPECT_EQ(attr(IMGATTR_BITSPERSAMPLE), 1u);
    EXPECT_EQ(m_->store->lastState, trn::kPageDone);
    EXPECT_EQ(m_->dwScanPaperWidth, 637u);
    DeleteImageDesc(m_->hID);
    m_->hID = 0;
    ASSERT_EQ(command(m_, trn::kCmdJobEnd), ZERR_OK);
  }
}

// One piece: 1, 2 (until the message), 3, 4, 5, 7, and the machine is back at 1.
TEST_F(TrnPipelineTest, TheStoresStatesForAPage) {
  open(1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  ASSERT_EQ(trn::scan_start(*m_, 1), ZERR_OK);
  std::vector<LONG> states;
  BOOL done = FALSE;
  for (int i = 0; i < 20 && !done; ++i) {
    const ZERR status = trn::image_store_step(*m_, &done);
    ASSERT_TRUE(status == ZERR_OK || status == -115) << status;
    states.push_back(m_->store->lastState);
    if (states.size() == 2) {
      const trn::EndorserRecord e{};
      const trn::ImprinterRecord imprinter{};
      ASSERT_EQ(trn::scan_request(*m_, &e, &imprinter), ZERR_OK);
      zwin_test_clock_advance(5);
    }
  }
  EXPECT_EQ(states, (std::vector<LONG>{1, 2, 2, 3, 4, 5, 7}));
  EXPECT_TRUE(done);
  zwin_test_clock_release();
}

// An empty poll: the next one within 5 ms does not go to the board; after
// 10 clock seconds without a message the page fails with -28.
TEST_F(TrnPipelineTest, PollsAreThrottledAndTimedOut) {
  open(1);
  if (HasFatalFailure()) return;
  zwin_test_clock_set(100000);
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  ASSERT_EQ(trn::scan_start(*m_, 1), ZERR_OK);
  BOOL done = FALSE;
  ASSERT_EQ(trn::image_store_step(*m_, &done), ZERR_OK);
  EXPECT_EQ(trn::image_store_step(*m_, &done), -115);
  const size_t before = os().taken().size();
  EXPECT_EQ(trn::image_store_step(*m_, &done), -115);
  EXPECT_EQ(os().taken().size(), before) << "no board call within 5 ms";
  zwin_test_clock_advance(5);
  EXPECT_EQ(trn::image_store_step(*m_, &done), -115);
  EXPECT_GT(os().taken().size(), before);
  zwin_test_clock_advance(10995);
  EXPECT_EQ(trn::image_store_step(*m_, &done), -28);
  EXPECT_EQ(m_->store->lastState, trn::kPollPage);
  zwin_test_clock_release();
}

TEST(TrnPageResults, SkewInHundredthsOfADegree) {
  MemoryInstance m;
  const std::pair<SHORT, LONG> cases[] = {{410, 571}, {-410, -571}, {-32768, 0}, {0, 0}};
  for (const auto& [skew, degrees] : cases) {
    trn::take_page_skew(*m, skew);
    EXPECT_EQ(m->nWrenRotateAngleDetectedDeg, degrees) << skew;
  }
  EXPECT_EQ(m->nWrenSkewRaw, 0);
  trn::take_page_skew(*m, -32768);
  EXPECT_EQ(m->nWrenSkewRaw, 32768);
}

// "4097D_CVN" models keep six pages ahead: uPreScan 3, bitonal, batch
// issues 7 requests, 14 with duplex.
class TrnLookAhead : public TrnPipelineTest, public testing::WithParamInterface<bool> {};

TEST_P(TrnLookAhead, RequestsAheadOfTheDeliveredPage) {
  const bool two = GetParam();
  open(8, two ? std::map<std::string, std::string>{{"ScannerBackSide", "1"}} : std::map<std::string, std::string>{});
  if (HasFatalFailure()) return;
  std::strcpy(m_->szModelToken, "4097D_CVN");
  m_->bScanBatch = TRUE;
  m_->uPreScan = 3;
  if (two) {
    ASSERT_EQ(m_.set(trn::kDuplex, 1), ZERR_OK);
  }
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  const size_t before = os().taken().size();
  ASSERT_EQ(page(), ZERR_OK);
  // The requests of the job's start, then one for the page delivered.
  EXPECT_EQ(requests_from(before), two ? 15u : 8u);
  EXPECT_EQ(command(m_, trn::kCmdAbort), ZERR_OK);
}
INSTANTIATE_TEST_SUITE_P(Sides, TrnLookAhead, testing::Values(false, true));

// Dropped pages: three scanned, the last kept; the empty feeder then
// reports paper out, which halts the job.
TEST_F(TrnPipelineTest, DroppedPagesAndPaperOut) {
  open(3);
  if (HasFatalFailure()) return;
  m_->bScanBatch = TRUE;
  m_->uPreScan = 0;
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  m_->nImageDropCount = 2;
  ASSERT_EQ(command(m_, ZPM_CMD_PROCESS), ZERR_OK);
  EXPECT_EQ(m_->nImageDropCount, 0);
  ASSERT_NE(m_->hID, 0u);
  DeleteImageDesc(m_->hID);
  m_->hID = 0;
  EXPECT_EQ(page(), -37);
  EXPECT_FALSE(m_->bScanJobStarted);
}

// Gray letter pages, duplex, on a board whose free memory holds three and a
// bit of them (as 300 dpi pages on a 32 MB board): the board scans ahead
// only as far as the job's pre-scan count lets it, so every side of the
// stack comes, then paper out (scanning each request at once ran out of
// board memory on the sixth side).
TEST_F(TrnPipelineTest, GrayDuplexPagesFitTheBoard) {
  open(4, {{"ScannerItems", "1=1"}, {"ScannerMeasures", "1"}, {"ScannerBackSide", "1"},
           {"MemorySize", "0x200000"}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kDpi, 0x1), ZERR_OK);
  ASSERT_EQ(m_.set(trn::kDuplex, 1), ZERR_OK);
  ASSERT_EQ(m_.set(trn::kBitsPerSample, 4), ZERR_OK);
  m_->bScanBatch = TRUE;
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  for (int side = 0; side < 8; ++side) {
    ASSERT_EQ(page(), ZERR_OK) << "side " << side;
    EXPECT_EQ(attr(IMGATTR_HEIGHT), 825u);
    EXPECT_EQ(attr(IMGATTR_BITSPERSAMPLE), 8u);
    DeleteImageDesc(m_->hID);
    m_->hID = 0;
  }
  EXPECT_EQ(page(), -37);
}

// A job's leftovers go when the job is aborted: board memory is back at
// what it was before the job.
TEST_F(TrnPipelineTest, AnAbortGivesTheBoardMemoryBack) {
  open(6);
  if (HasFatalFailure()) return;
  m_->bScanBatch = TRUE;
  m_->uPreScan = 3;
  const DWORD baseline = board_free();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  ASSERT_EQ(page(), ZERR_OK);
  EXPECT_LT(board_free(), baseline) << "pages ahead on the board";
  EXPECT_EQ(command(m_, trn::kCmdAbort), ZERR_OK);
  EXPECT_EQ(board_free(), baseline);
}

// The blocks of a bitonal duplex job on a board of type 11, in board order.
TEST_F(TrnPipelineTest, TheBlocksOfABitonalDuplexJob) {
  open(2, {{"ScannerBackSide", "1"}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kDuplex, 1), ZERR_OK);
  m_->uPreScan = 2;
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  ASSERT_EQ(trn::scan_start(*m_, -1), ZERR_OK);
  const auto scan = block_of(trn::kTypeScan);
  const auto& slots = m_->board.slots;
  EXPECT_EQ(be32(scan, 0), slots[trn::kTypeCompress].handle) << "scan, then compression";
  EXPECT_EQ(be32(scan, 20), slots[trn::kTypeCompress].address);
  EXPECT_EQ(be32(scan, 4), 0u);
  EXPECT_EQ(be16(scan, 40), 0x0303u);
  EXPECT_EQ(be32(scan, 48), slots[trn::kTypeControl].handle);
  EXPECT_EQ(be16(scan, 54), 0xFFFFu) << "continuous";
  EXPECT_EQ(be16(scan, 58), 150u);
  EXPECT_EQ(be16(scan, 60), 3u) << "twice uPreScan, one taken off";
  EXPECT_EQ(be16(scan, 64), 1u) << "duplex";
  EXPECT_EQ(be32(scan, 84), m_->hScanner);
  EXPECT_EQ(be32(scan, 88), m_->hScannerSlave);
  const auto compress = block_of(trn::kTypeCompress);
  EXPECT_EQ(be32(compress, 0), slots[trn::kTypeOutput].handle);
  EXPECT_EQ(be16(compress, 40), 0x0302u);
  EXPECT_EQ(be32(compress, 44), 0x4000u);
  EXPECT_EQ(be16(compress, 48), 11u) << "the board's own coding";
  EXPECT_EQ(be16(compress, 52), 20u);
  const auto skew = block_of(trn::kTypeDeskew);
  EXPECT_EQ(be16(skew, 56), 2u);
  EXPECT_EQ(be16(skew, 62), 32766u);
  EXPECT_EQ(be16(skew, 64), 32766u);
}

// Routing with only the scan, compression and page-output tasks answering.
TEST_F(TrnPipelineTest, RoutingWithTheTasksThatAnswer) {
  open(1);
  if (HasFatalFailure()) return;
  for (int type : {trn::kTypeRotate, trn::kTypeScale, trn::kTypeBarcode, trn::kTypeDeskew, trn::kTypeWindow,
                   trn::kTypePatch}) {
    m_->board.slots[type].open = FALSE;
  }
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  EXPECT_EQ(link(trn::kTypeScan), m_->board.slots[trn::kTypeCompress].handle);
  EXPECT_EQ(link(trn::kTypeCompress), m_->board.slots[trn::kTypeOutput].handle);

  m_->dwfScanRotateAngle[0] = 2;
  m_->capRotation = 0;
  EXPECT_EQ(trn::route_page(*m_), -25) << "no rotation task, the scanner does not turn pages";
  m_->capRotation = 0x1;  // the code of angle flag 2
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  EXPECT_EQ(m_->rotationCodes[0], 1u);
  EXPECT_EQ(link(trn::kTypeScan), m_->board.slots[trn::kTypeCompress].handle) << "the scanner turns them";
}

// Gray pages go straight to output; whole pages or pieces by board memory.
TEST_F(TrnPipelineTest, GrayPagesBufferByFreeMemory) {
  open(1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kBitsPerSample, 4), ZERR_OK);
  m_->srGet.paperWidth = 1000;
  m_->srGet.paperHeight = 1000;
  const DWORD page = static_cast<DWORD>(trn::page_bytes(*m_, 1000, 1000));
  ASSERT_EQ(page, 32u * 32 * 128 * 8);
  struct Case {
    DWORD free[3];
    bool twoSided;
    ZERR status;
    WORD mode;
  };
  const Case cases[] = {
      {{2 * page, 0, 0}, false, ZERR_OK, 0x0303},     {{page, 300000, 300000}, false, ZERR_OK, 0x0303},
      {{page, 300000, 0}, false, ZERR_OK, 0x0302},    {{3 * page, 0, 0}, true, ZERR_OK, 0x0303},
      {{2 * page, 600000, 0}, true, ZERR_OK, 0x0303}, {{2 * page, 0, 0}, true, -50, 0},
  };
  for (const Case& c : cases) {
    os().set_command(3, [c](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      acbboard::OsAnswer a;
      a.data.assign(44, 0);
      acbboard::put_dword(a.data, 0, c.free[0]);
      acbboard::put_dword(a.data, 24, c.free[1]);
      acbboard::put_dword(a.data, 4, c.free[2]);
      return a;
    });
    m_->bDuplex = c.twoSided;
    m_->srGet.capFeed = c.twoSided ? 0x100000 : 0;
    m_->nScanMode = 0;
    EXPECT_EQ(trn::route_page(*m_), c.status) << c.free[0] << " " << c.free[1] << " " << c.free[2];
    if (c.status == ZERR_OK) {
      EXPECT_EQ(m_->nScanMode, c.mode);
    }
    if (c.mode == 0x0302) {
      EXPECT_EQ(m_->dwScanPiece, 60000u);
    }
    EXPECT_EQ(link(trn::kTypeScan), m_->board.slots[trn::kTypeOutput].handle);
  }
}

// [Flyby] PostScan 10 and CompressSize 16384: 213840, raised to 250000.
TEST(TrnFlyby, TheReserve) {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Flyby]\r\nPostScan=10\r\nCompressSize=16384\r\n");
  MemoryInstance m;
  uint64_t reserve = 0;
  ASSERT_EQ(trn::flyby_reserve(*m, &reserve), ZERR_OK);
  EXPECT_EQ(reserve, 250000u);
  EXPECT_EQ(m->wPostScan, 10);
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Flyby]\r\nPostScan=20\r\nCompressSize=100000\r\n");
  ASSERT_EQ(trn::flyby_reserve(*m, &reserve), ZERR_OK);
  EXPECT_EQ(reserve, 2050000u);
}

// A stop asked between pages: the board answers the next request with its
// stop status, which the page step returns as -52.
TEST_F(TrnPipelineTest, AStopEndsTheJobAsCancelled) {
  open(3);
  if (HasFatalFailure()) return;
  m_->bScanBatch = TRUE;
  m_->uPreScan = 0;
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  ASSERT_EQ(page(), ZERR_OK);
  EXPECT_TRUE(m_->bPageHeld) << "no look-ahead: the next request waits for the next page";
  DeleteImageDesc(m_->hID);
  m_->hID = 0;
  ASSERT_EQ(command(m_, trn::kCmdStop), ZERR_OK);
  EXPECT_TRUE(m_->bStopAfterPage);
  EXPECT_EQ(page(), -52);
  EXPECT_FALSE(m_->bScanJobStarted);
}

// A gray page whose free memory holds one page: the scan task hands it over
// in pieces of whole lines; the header runs once, every piece is stored.
TEST_F(TrnPipelineTest, AGrayPageInPieces) {
  open(1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kBitsPerSample, 4), ZERR_OK);
  ASSERT_EQ(trn::apply(*m_, nullptr), ZERR_OK) << "8 bits to the scanner";
  // The paper words as the page comes at 75 dpi (the scanner's items say 300).
  m_->srGet.paperWidth = 637;
  m_->srGet.paperHeight = 825;
  const DWORD size = static_cast<DWORD>(trn::page_bytes(*m_, m_->srGet.paperWidth, m_->srGet.paperHeight));
  os().set_command(3, [size](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.data.assign(44, 0);
    acbboard::put_dword(a.data, 0, size + 100);
    return a;
  });
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  EXPECT_EQ(m_->nScanMode, 0x0302);
  ASSERT_EQ(trn::scan_start(*m_, 1), ZERR_OK);
  const trn::EndorserRecord e{};
  const trn::ImprinterRecord imprinter{};
  ASSERT_EQ(trn::scan_request(*m_, &e, &imprinter), ZERR_OK);
  std::map<LONG, int> runs;
  BOOL done = FALSE;
  for (int i = 0; i < 100 && !done; ++i) {
    ASSERT_EQ(trn::image_store_step(*m_, &done), ZERR_OK) << i;
    ++runs[m_->store->lastState];
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(runs[trn::kPageHeader], 1);
  EXPECT_GT(runs[trn::kPageData], 2) << "several pieces";
  EXPECT_EQ(runs[trn::kPollPage], runs[trn::kPageData]);
  EXPECT_EQ(attr(IMGATTR_WIDTH), 637u);
  EXPECT_EQ(attr(IMGATTR_HEIGHT), 825u);
  EXPECT_EQ(attr(IMGATTR_BITSPERSAMPLE), 8u);
}

// A gray A5 page at 75 dpi (437 x 620) in pieces of whole lines up to
// 100000 bytes comes in three; the store runs 1, 2 (the header's message),
// 3, 4, then 2 and 4 for each further piece, then 5 and 7.
TEST_F(TrnPipelineTest, ThreePiecesRunTheStoresStatesInOrder) {
  open(1, {{"ScannerItems", "1=1;2=8"}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kBitsPerSample, 4), ZERR_OK);
  ASSERT_EQ(trn::apply(*m_, nullptr), ZERR_OK);
  m_->srGet.paperWidth = 437;
  m_->srGet.paperHeight = 620;
  const DWORD size = static_cast<DWORD>(trn::page_bytes(*m_, 437, 620));
  os().set_command(3, [size](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.data.assign(44, 0);
    acbboard::put_dword(a.data, 0, 2 * size - 1);  // not two whole pages
    return a;
  });
  ASSERT_EQ(trn::route_page(*m_), ZERR_OK);
  ASSERT_EQ(m_->nScanMode, 0x0302) << "pieces";
  ASSERT_EQ(trn::scan_start(*m_, 1), ZERR_OK);
  const trn::EndorserRecord e{};
  const trn::ImprinterRecord imprinter{};
  ASSERT_EQ(trn::scan_request(*m_, &e, &imprinter), ZERR_OK);
  std::vector<LONG> states;
  BOOL done = FALSE;
  for (int i = 0; i < 40 && !done; ++i) {
    ASSERT_EQ(trn::image_store_step(*m_, &done), ZERR_OK) << i;
    states.push_back(m_->store->lastState);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(states, (std::vector<LONG>{1, 2, 3, 4, 2, 4, 2, 4, 5, 7}));
  EXPECT_EQ(attr(IMGATTR_WIDTH), 437u);
  EXPECT_EQ(attr(IMGATTR_HEIGHT), 620u);
}

// An image pushed before the page step takes the scanned page's place in
// hID (the scanned page is freed) and the push slot is emptied.
TEST_F(TrnPipelineTest, APushedImageReplacesTheScannedPage) {
  open(1);
  if (HasFatalFailure()) return;
  ImageDesc pushed = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &pushed, IPL_STG_BY_ID), ZERR_OK);
  ASSERT_EQ(m_.set(0x81C, pushed), ZERR_OK) << "hIDImagePush";
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  ASSERT_EQ(page(), ZERR_OK);
  EXPECT_EQ(m_->hID, pushed);
  EXPECT_EQ(m_->hIDImagePush, 0u);
  ASSERT_EQ(command(m_, trn::kCmdJobEnd), ZERR_OK);
}

// A rescan of the first page only: that page alone is requested (no page
// ahead, which the next job's start would drain and lose) and ends the job;
// the next page step starts a batch job with its look-ahead.
TEST_F(TrnPipelineTest, ARescanOfTheFirstPageOnly) {
  open(6);
  if (HasFatalFailure()) return;
  m_->bScanBatch = TRUE;
  m_->uPreScan = 3;
  m_->bWrenRescanFirstPageOnly = TRUE;
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  size_t before = os().taken().size();
  ASSERT_EQ(page(), ZERR_OK);
  EXPECT_EQ(requests_from(before), 1u);
  EXPECT_FALSE(m_->bWrenRescanFirstPageOnly);
  EXPECT_FALSE(m_->bScanJobStarted);
  DeleteImageDesc(m_->hID);
  m_->hID = 0;
  before = os().taken().size();
  ASSERT_EQ(page(), ZERR_OK);
  EXPECT_EQ(requests_from(before), 5u) << "uPreScan + 1 at the start, one more for the page delivered";
  EXPECT_TRUE(m_->bScanJobStarted);
  EXPECT_EQ(command(m_, trn::kCmdAbort), ZERR_OK);
}

// A rescan with the enhancement hardware: one request a page, the job ended
// after it, nothing left pending, and the detected values read.
TEST_F(TrnPipelineTest, ARescanTakesOnePageAndItsDetectedValues) {
  open(2, {{"ScannerEnhancement", "1"}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(0x801, 1), ZERR_OK);
  ASSERT_EQ(m_.set(0x80D, 1), ZERR_OK) << "bWrenRescan";
  m_->bScanBatch = TRUE;
  m_->uPreScan = 3;
  scanner_standin().set_item(324, acbboard::ScannerItem{77, 0, 0, 255, {}});
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  const size_t before = os().taken().size();
  ASSERT_EQ(command(m_, ZPM_CMD_PROCESS), ZERR_OK);
  EXPECT_NE(m_->hID, 0u);
  EXPECT_EQ(requests_from(before), 1u);
  EXPECT_EQ(m_->nPagesPending, 0);
  EXPECT_FALSE(m_->bScanJobStarted);
  EXPECT_EQ(m_->dwWrenBrightnessDetected, 77u) << "unscaled, from the page's side";
}

// An 8-bit page whose record names the window (100, 50, 800, 600): the
// stored image is clipped to it.
TEST_F(TrnPipelineTest, AGrayPageIsClippedToItsWindow) {
  open(1);
  if (HasFatalFailure()) return;
  constexpr uint32_t kWidth = 1000, kHeight = 700, kCount = kWidth * kHeight;
  auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
  const uint32_t data = os().allocate(kCount), at = os().allocate(229);
  ASSERT_NE(data, 0u);
  std::vector<uint8_t> pixels(kCount, 0x80);
  b.write_bytes(data, pixels.data(), kCount);
  std::vector<uint8_t> record(229, 0);
  const auto be16 = [&](size_t off, uint32_t v) {
    record[off] = static_cast<uint8_t>(v >> 8);
    record[off + 1] = static_cast<uint8_t>(v);
  };
  const auto be32 = [&](size_t off, uint32_t v) {
    be16(off, v >> 16);
    be16(off + 2, v & 0xFFFF);
  };
  be32(0, kCount);
  be32(4, data);
  be16(8, kWidth);
  be16(10, kWidth);
  be16(12, kHeight);
  be16(16, 100);
  be16(18, 50);
  be16(20, 800);
  be16(22, 600);
  be16(26, 0x0203);
  be16(28, 1);
  be16(36, 200);
  be16(38, 200);
  be16(48, 8);
  be16(50, 1);
  be16(52, 0x8000);
  b.write_bytes(at, record.data(), record.size());
  const DWORD output = m_->board.slots[trn::kTypeOutput].handle;
  auto given = std::make_shared<bool>(false);
  os().set_command(26, [output, at, given](const acbboard::OsCommand& c) -> std::optional<acbboard::OsAnswer> {
    acbboard::OsAnswer a;
    a.data.assign(20, 0);
    if (c.parameter(0) == output && !*given) {
      *given = true;
      a.data[0] = 1;
      a.data[4] = 0x04;
      a.data[5] = 0x02;
      for (int i = 0; i < 4; ++i) a.data[12 + i] = static_cast<uint8_t>(at >> (24 - 8 * i));
    }
    return a;
  });
  m_->dwScanBitsPerSamp = 4;
  const DWORD before = board_free();
  BOOL done = FALSE;
  for (int i = 0; i < 20 && !done; ++i) ASSERT_EQ(trn::image_store_step(*m_, &done), ZERR_OK) << i;
  ASSERT_TRUE(done);
  EXPECT_EQ(attr(IMGATTR_WIDTH), 800u);
  EXPECT_EQ(attr(IMGATTR_HEIGHT), 600u);
  EXPECT_EQ(m_->dwWrenImageWidth, 800u);
  EXPECT_EQ(m_->dwWrenImageHeight, 600u);
  EXPECT_EQ(m_->dwScanPaperWidth, 1000u) << "the record's size";
  EXPECT_EQ(board_free(), before + kCount + 240) << "record (229 bytes in 240) and data given back";
}

}  // namespace
