// The scanner after its open on a simulated board: capabilities and modes
// as the scanner reports them, the reopen of a stale connection, the
// settings written in the scanner's call order, the make-specific image
// processing and the enhancement hardware.

#include <cstring>

#include "board_fixture.h"
#include "board_scanner/scanner.h"
#include "board_scanner/scanner_attr.h"

#include <set>

namespace {

using namespace trntest;
using acbboard::ScannerItem;

class TrnScannerTest : public TrnBoardTest {
 protected:
  // A board of `type` with the scanner of `keys`, and an instance whose
  // command 56 opened it.
  void open(std::map<std::string, std::string> keys, const char* config = "engine1;Corvid;CV-20;",
            const char* type = "11") {
    // keys is a copy, so setting the board type here leaves the caller's map alone. It has to
    // happen before board(), and it replaces a BoardModel the caller put in.
    keys["BoardModel"] = type;
    board(keys);
    // A fatal assertion returns only from the function it stands in. The failure flag is therefore
    // tested after board() here, and again in each test after open().
    if (HasFatalFailure()) return;
    configure(m_, config);
    ASSERT_EQ(command(m_, trn::kCmdOpenWithReset), ZERR_OK);
    // Marking after the open keeps the open's own calls out of since().
    mark_ = os().taken().size();
  }
  std::map<std::string, std::string> with(std::map<std::string, std::string> keys,
                                          const std::map<std::string, std::string>& more) {
    // A key in `more` replaces the same key in `keys`, so a test can override one of scanner()'s
    // defaults as well as add a new key.
    for (const auto& [key, value] : more) keys[key] = value;
    return keys;
  }
  // The module's scanner database with the stand-in's makes.
  static void stand_in_database() {
    // Tests that need a make from this database call this before open(), so that the file is in
    // place when the module opens the scanner.
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", ztest::read_file(ACB_SCANNER_DB));
  }
  // The attribute calls since the open (or the last mark), of one class.
  std::vector<AttributeCall> since(WORD cls = 0) {
    std::vector<AttributeCall> calls;
    // Class 0 is the wildcard: it lets calls of every class through, in the order they were made.
    for (const AttributeCall& call : attributes_from(mark_)) {
      if (cls == 0 || call.cls == cls) calls.push_back(call);
    }
    return calls;
  }
  // Items appear in call order and repeat when set more than once, for example once per side of a
  // scanner with a back side. Comparing the whole vector therefore checks order, omissions and
  // repeats together.
  std::vector<WORD> items_set() {
    std::vector<WORD> items;
    for (const AttributeCall& call : since(trn::kAttrSet)) items.push_back(call.item);
    return items;
  }
  // The value the last set of an item carried (-1 when it was not set).
  LONG sent(WORD item) {
    // A later set overwrites an earlier one, whichever handle it went to. The cast makes negative
    // values readable: 0xFFFFF001 comes back as -4095.
    LONG value = -1;
    for (const AttributeCall& call : since(trn::kAttrSet)) {
      if (call.item == item) value = static_cast<LONG>(call.value);
    }
    return value;
  }
  void mark() { mark_ = os().taken().size(); }
  void TearDown() override {
    // A test may end with the connection closed or never opened, so the close is sent only for an
    // open one. It goes before the base teardown, while the fixture's board is still there.
    if (m_->bConnectionOpen) command(m_, trn::kCmdClose);
    TrnBoardTest::TearDown();
  }

  MemoryInstance m_;
  size_t mark_ = 0;
};

// ---- capabilities ----------------------------------------------------------

TEST_F(TrnScannerTest, AnAttributeScannersCapabilitiesAsItReportsThem) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  const trn::ScannerBlock& b = m_->srGet;
  EXPECT_EQ(b.capDpi, 0x3Fu);
  EXPECT_EQ(b.capSize, 0xFFFFu);
  EXPECT_EQ(b.capSource, 0x7);
  EXPECT_EQ(b.capDensity, 0x3FF);
  EXPECT_EQ(b.capFeed, 0x84Cu);
  EXPECT_EQ(b.type, 2);
  EXPECT_EQ(m_->capScanBitsPerSamp, 7u) << "351 with 0x4 and 0x8";
  EXPECT_EQ(m_->capScanSampPerPixel, 3u);
  EXPECT_EQ(m_->capDuplex, 2u) << "feed capability 0x40";
  EXPECT_EQ(m_->capWfScanStop, 7u) << "item 100 with 0x4";
  EXPECT_EQ(m_->wfScanStop, 4);
  EXPECT_EQ(m_->capRotation, 0xFu);
  EXPECT_EQ(m_->capHdwrIPConv, 1u);
  EXPECT_EQ(m_->capWrenEnable, 0u) << "no enhancement hardware";
  EXPECT_TRUE(m_->bScannerReady);
  EXPECT_TRUE(m_->endorser.bFeature);
  EXPECT_EQ(m_->endorser.featureCaps, 0x3Fu);
}

// Item by item, a capability the scanner reports otherwise.
struct CapCase {
  const char* items;
  DWORD bits, samples, duplex, stop;
};
// Each case overrides items in the form item=value/capabilities, separated by semicolons, before
// the module opens the scanner.
class TrnScannerCaps : public TrnScannerTest, public testing::WithParamInterface<CapCase> {};

TEST_P(TrnScannerCaps, ByTheirItems) {
  const CapCase& c = GetParam();
  open(with(scanner("CV-20"), {{"ScannerItems", c.items}}));
  if (HasFatalFailure()) return;
  EXPECT_EQ(m_->capScanBitsPerSamp, c.bits);
  EXPECT_EQ(m_->capScanSampPerPixel, c.samples);
  EXPECT_EQ(m_->capDuplex, c.duplex);
  EXPECT_EQ(m_->capWfScanStop, c.stop);
}
// The sample sizes start from 1 for bitonal; capability 0x4 of item 351 adds 2 and 0x8 adds 4, so
// the first two cases give 3 and 5. Item 352 without capabilities leaves one sample per pixel. 0xC
// on item 11 lacks 0x40, so duplex is 0, and 0x3 on item 100 lacks 0x4, so the stop capability is
// 3.
INSTANTIATE_TEST_SUITE_P(Items, TrnScannerCaps,
                         testing::Values(CapCase{"351=0/0x4", 3, 3, 2, 7}, CapCase{"351=0/0x8;352=1/0", 5, 1, 2, 7},
                                         CapCase{"11=4/0xC", 7, 3, 0, 7}, CapCase{"100=0/0x3", 7, 3, 2, 3}));

TEST_F(TrnScannerTest, WithoutItem350OnlyBitonal) {
  // open() is not used because the item must be removed between building the board and the open
  // command, which is when the capabilities are read.
  board(with(scanner("CV-20"), {{"BoardModel", "11"}}));
  if (HasFatalFailure()) return;
  scanner_standin().remove_item(350);
  configure(m_, "engine1;Corvid;CV-20;");
  ASSERT_EQ(command(m_, trn::kCmdOpenWithReset), ZERR_OK);
  EXPECT_EQ(m_->capScanBitsPerSamp, 1u);
  EXPECT_EQ(m_->capScanSampPerPixel, 1u);
}

// A block scanner: command 143 gives srGet; a Fujitsu with its function
// zooms by the board type.
class TrnBlockScanner : public TrnScannerTest, public testing::WithParamInterface<const char*> {};

// The same scanner runs on both board types. The image processing capability is expected on each,
// while the zoom is expected on type 9 alone, so the difference can only come from the board.
TEST_P(TrnBlockScanner, ItsBlockAndZoomByBoardType) {
  stand_in_database();
  const std::string type = GetParam();
  open(with(scanner("M3096G", "Fujitsu"), {{"Scanner", "block"}}), "engine1;Fujitsu;M3096G;", type.c_str());
  if (HasFatalFailure()) return;
  EXPECT_EQ(m_->wBoardType, std::stoi(type));
  EXPECT_EQ(m_->srGet.capDpi, 0x3Fu);
  EXPECT_EQ(m_->srGet.dpi, 0x20u);
  EXPECT_EQ(m_->srGet.option & 0x4, 0x4);
  EXPECT_EQ(m_->capFujitIP, 1u);
  EXPECT_EQ(m_->capFujitZoomEnable, type == "9" ? 1u : 0u);
  EXPECT_EQ(m_->capHdwrIPConv, 0u);
}
INSTANTIATE_TEST_SUITE_P(BoardTypes, TrnBlockScanner, testing::Values("10", "9"));

// ---- modes -----------------------------------------------------------------

TEST(TrnFeedMode, FlagsGiveTheModeAndBack) {
  // With several mode bits set, 0x4 wins over 0x800, and 0x800 wins over 0x8: 0x80C gives 1 and
  // 0x808 gives 4. No mode bit at all gives 2.
  const DWORD cases[][2] = {{0x4, 1}, {0x800, 4}, {0x8, 0x8000}, {0x0, 2}, {0x80C, 1}, {0x808, 4}};
  for (const auto& [flags, mode] : cases) EXPECT_EQ(trn::feed_mode_of(flags), mode) << std::hex << flags;
  DWORD out = 0;
  // The way back replaces the mode bits and keeps the others: mode 4 clears 0x4, keeps 0x10 and
  // adds 0x800, giving 0x810. Mode 0x8000 on 0x804 clears both old bits and leaves 0x8. Mode 3 has
  // no flags and is refused.
  EXPECT_EQ(trn::feed_flags_of(4, 0x4 | 0x10, &out), ZERR_OK);
  EXPECT_EQ(out, 0x810u);
  EXPECT_EQ(trn::feed_flags_of(0x8000, 0x804, &out), ZERR_OK);
  EXPECT_EQ(out, 0x8u);
  EXPECT_EQ(trn::feed_flags_of(3, 0, &out), -33);
}

TEST_F(TrnScannerTest, ReadModesAreNormalised) {
  // Several values report more than one bit where the block keeps a single choice. The highest bit
  // stays for dpi, size, source, density and contrast, as in 0x120 to 0x100, but the lowest for
  // direction, as in 0x5 to 0x1. Feed flags 0x808 become mode 4.
  open(with(scanner("CV-20"), {{"ScannerItems", "1=0x120;2=0x10080;5=0x5;7=0x5;8=0x210;9=0x201;11=0x808"}}));
  if (HasFatalFailure()) return;
  const trn::ScannerBlock& b = m_->srGet;
  EXPECT_EQ(b.dpi, 0x100u);
  EXPECT_EQ(b.size, 0x10000u);
  EXPECT_EQ(b.source, 0x4);
  EXPECT_EQ(b.direction, 0x1);
  EXPECT_EQ(b.density, 0x200);
  EXPECT_EQ(b.contrast, 0x200);
  EXPECT_EQ(m_->dwFeedMode, 4u);
  EXPECT_EQ(m_->dwScanPaperWidth, 2550u);
  EXPECT_EQ(m_->dwScanPaperHeight, 3300u);
}

// A stale connection (scanner status 0x2103) is opened again once; a scanner
// that is stale again after it gives the failure.
TEST_F(TrnScannerTest, AStaleScannerIsReopenedOnce) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  scanner_standin().set_needs_reopen(true);
  // read_settings is called directly, so the reopen must come from the read itself and not from an
  // open command.
  ASSERT_EQ(trn::read_settings(*m_, nullptr), ZERR_OK);
  std::vector<WORD> codes = codes_from(mark_);
  const auto at = [&](WORD code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
  ASSERT_TRUE(has(codes, 151));
  EXPECT_LT(at(151), at(148));
  const auto calls = since();
  // Each search starts where the previous one ended. That proves the order: a class 9 call, then a
  // class 7 call, then item 1 read again with class 1. A read made before the reopen would not
  // count.
  const auto close = std::find_if(calls.begin(), calls.end(), [](const AttributeCall& c) { return c.cls == 9; });
  ASSERT_NE(close, calls.end());
  const auto reopened = std::find_if(close, calls.end(), [](const AttributeCall& c) { return c.cls == 7; });
  ASSERT_NE(reopened, calls.end());
  EXPECT_TRUE(std::any_of(reopened, calls.end(), [](const AttributeCall& c) { return c.cls == 1 && c.item == 1; }))
      << "the modes read again";
  EXPECT_TRUE(m_->bScannerReady);
  EXPECT_FALSE(m_->bReopenNeeded);

  // A scanner stale again right after its reservation.
  os().set_command(148, [this](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
    scanner_standin().set_needs_reopen(true);
    acbboard::OsAnswer a;
    a.data.assign(4, 0);
    return a;
  });
  // The command 148 handler above marks the scanner stale again during the reopen. The second
  // attempt thus meets the same state, and the read must give up with bScannerReady cleared
  // instead of looping.
  scanner_standin().set_needs_reopen(true);
  EXPECT_NE(trn::read_settings(*m_, nullptr), ZERR_OK);
  EXPECT_FALSE(m_->bScannerReady);
  // The flag is cleared so that the close in TearDown does not start on a stale scanner.
  scanner_standin().set_needs_reopen(false);
}

// ---- the write -------------------------------------------------------------

TEST_F(TrnScannerTest, AWriteOnBoardType11InTheScannersOrder) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  // The setting counts differently from the scanner's items: 4 here goes out as 8 in item 351,
  // with 2 in item 350 and 1 in item 352, as checked below.
  ASSERT_EQ(m_.set(trn::kBitsPerSample, 4), ZERR_OK) << "8-bit gray";
  mark();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  // The whole sequence is compared, so a missing, extra or moved item fails. A new item in the
  // write has to be added here at its place in the order.
  const std::vector<WORD> expected = {20, 21, 22, 23, 24, 25, 26, 41,                          // endorser options
                                      60, 212, 65, 64, 62, 63, 200, 209, 202, 204, 205, 201, 203, 210, 211, 207,
                                      208, 206,                                                // endorser values
                                      120,                                                     // the rotation
                                      1, 5, 2, 6, 7, 8, 9, 10, 11, 12, 13, 350, 351, 352, 110, 112, 111, 113};
  EXPECT_EQ(items_set(), expected);
  EXPECT_EQ(sent(350), 2);
  EXPECT_EQ(sent(351), 8);
  EXPECT_EQ(sent(352), 1);
  const auto calls = since();
  // The size is asserted first because n is unsigned and n - 4 would wrap on a shorter list. The
  // write must end with the commit, a status call, and then items 3 and 4, the paper size, after
  // the new modes are in force.
  ASSERT_GE(calls.size(), 4u);
  const size_t n = calls.size();
  EXPECT_EQ(calls[n - 4].cls, trn::kAttrCommit);
  EXPECT_EQ(calls[n - 3].cls, trn::kAttrStatus);
  EXPECT_EQ(calls[n - 2].item, 3);
  EXPECT_EQ(calls[n - 1].item, 4);
}

TEST_F(TrnScannerTest, DuplexPutsItsBitIntoTheFeedFlagsOfBothSides) {
  open(with(scanner("CV-20"), {{"ScannerBackSide", "1"}}));
  if (HasFatalFailure()) return;
  // Duplex goes on and then off over the same connection. The second pass shows that bit 0x10 is
  // taken out again and not left over from the first, and that the back side still gets its feed
  // flags with duplex off.
  for (DWORD duplex : {1u, 0u}) {
    ASSERT_EQ(m_.set(trn::kDuplex, duplex), ZERR_OK);
    mark();
    ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
    std::vector<AttributeCall> feeds;
    for (const AttributeCall& c : since(trn::kAttrSet)) {
      if (c.item == 11) feeds.push_back(c);
    }
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_NE(feeds[0].handle, feeds[1].handle) << "front and back";
    for (const AttributeCall& c : feeds) EXPECT_EQ(c.value & 0x10, duplex ? 0x10u : 0u);
  }
}

TEST_F(TrnScannerTest, ABlockScannerGetsOneCommand144) {
  stand_in_database();
  open(with(scanner("M3096G", "Fujitsu"), {{"Scanner", "block"}}), "engine1;Fujitsu;M3096G;", "10");
  if (HasFatalFailure()) return;
  // The count is taken after the open so that earlier mode writes do not matter; the job start
  // must add exactly one.
  const size_t before = scanner_standin().mode_writes().size();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  const auto writes = scanner_standin().mode_writes();
  ASSERT_EQ(writes.size(), before + 1);
  const trn::ScannerBlock& b = m_->srGet;
  // The 16-bit fields travel in pairs, the first in the low half and the second in the high half:
  // source 4 with destination 1 would be 0x00010004. They are widened to DWORD before the shift so
  // that it is done unsigned. dpi, size and feed fill a word each.
  const std::vector<uint32_t> seven = {b.dpi, b.size, b.source | (DWORD{b.destination} << 16),
                                       b.direction | (DWORD{b.density} << 16), b.contrast | (DWORD{b.dataType} << 16),
                                       b.feed, b.item12 | (DWORD{b.item13} << 16)};
  EXPECT_EQ(writes.back(), seven);
}

TEST_F(TrnScannerTest, WritesRefused) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  // Mode 3 is stored directly in the instance, past any test a set would make, so the refusal has
  // to come from the write, with the -33 that feed_flags_of gives.
  m_->dwFeedMode = 3;
  EXPECT_EQ(command(m_, trn::kCmdJobStart), -33);
  // A valid mode is put back first, so that -110 can only come from bScannerReady. The check after
  // it shows that the refusal comes before any item is set.
  m_->dwFeedMode = 1;
  m_->bScannerReady = FALSE;
  mark();
  EXPECT_EQ(command(m_, trn::kCmdJobStart), -110) << "before any read";
  EXPECT_TRUE(since(trn::kAttrSet).empty());
}

// ---- make-specific ---------------------------------------------------------

TEST_F(TrnScannerTest, TheAceTablesGoToTheScannerAndTheUsersValuesStay) {
  open(with(scanner("CV-20"), {{"ScannerItems", "14=1;16=0/0x5;11=0x808"}}));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(m_->bAce);
  // The user's values are saved before the write, because the table's values go to the scanner in
  // their place and srGet must hold the user's again afterwards.
  const WORD density = m_->srGet.density, contrast = m_->srGet.contrast;
  const DWORD feed = m_->srGet.feed;
  m_->wBHAceFunction = 2;
  m_->wBHAceSensitivity = 0;
  mark();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  EXPECT_EQ(sent(8), 0x8);
  EXPECT_EQ(sent(9), 0x1);
  EXPECT_EQ(static_cast<DWORD>(sent(11)) & 0xC0C, 0u) << "no feed bit from the table, the mode bits cleared";
  EXPECT_EQ(m_->srGet.density, density);
  EXPECT_EQ(m_->srGet.contrast, contrast);
  // Bit 0x10 is masked out because the write puts the duplex state into the feed flags; the other
  // bits must be unchanged.
  EXPECT_EQ(m_->srGet.feed & ~0x10u, feed & ~0x10u);

  // Function 0 makes the pass fail with -250. The user's density and contrast must come back on
  // this path too, or the next write would start from the table's values.
  m_->wBHAceFunction = 0;
  EXPECT_EQ(command(m_, trn::kCmdJobStart), -250);
  EXPECT_EQ(m_->srGet.density, density) << "also after a failed pass";
  EXPECT_EQ(m_->srGet.contrast, contrast);
}

TEST_F(TrnScannerTest, KodakPresetSendsItsItemsThenTheCommit) {
  stand_in_database();
  open(scanner("IL Scanner 900", "Kodak"), "engine1;Kodak;IL Scanner 900;");
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_->capKodakIP, 1u);
  m_->wKodakPresetMode = 3;
  mark();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  const auto calls = since();
  ASSERT_GE(calls.size(), 3u);
  const size_t n = calls.size();
  // The preset's switch, item 170, goes before its number, item 171, and the commit is the very
  // last call. The CV-20 write above goes on after its commit with a status call and the paper
  // size.
  EXPECT_EQ(calls[n - 3].item, 170);
  EXPECT_EQ(calls[n - 3].value, 1u);
  EXPECT_EQ(calls[n - 2].item, 171);
  EXPECT_EQ(calls[n - 2].value, 3u);
  EXPECT_EQ(calls[n - 1].cls, trn::kAttrCommit);
}

TEST_F(TrnScannerTest, FujitsuImageProcessingValues) {
  stand_in_database();
  open(scanner("M3096G", "Fujitsu"), "engine1;Fujitsu;M3096G;");
  if (HasFatalFailure()) return;
  ASSERT_NE(m_->capFujitIP, 0u);
  // Each setting n goes out as the single bit 1 << n: curve 3 gives 8, gamma 2 gives 4 and
  // variance 7 gives 128. Emphasis is not set here, and item 142 carries 1, the bit for 0.
  m_->wFujitDTCMode = 1;
  m_->wFujitDTCCurve = 3;
  m_->wFujitGamma = 2;
  m_->wFujitVariance = 7;
  mark();
  ASSERT_EQ(command(m_, trn::kCmdJobStart), ZERR_OK);
  EXPECT_EQ(sent(131), 2);
  EXPECT_EQ(sent(141), 8);
  EXPECT_EQ(sent(144), 4);
  EXPECT_EQ(sent(151), 128);
  EXPECT_EQ(sent(142), 1) << "no emphasis";
}

// ---- items read from the scanner -------------------------------------------

TEST_F(TrnScannerTest, PaperSizeItemsSendTheModesFirst) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  ASSERT_EQ(m_.set(trn::kDpi, 0x20), ZERR_OK);
  mark();
  DWORD width = 0;
  ASSERT_EQ(m_.get(trn::kPaperWidth, &width), ZERR_OK);
  const auto calls = since();
  // Exactly four calls: the modes in items 1, 2 and 7, then the read of item 3. The scanner works
  // out the paper size from the modes it holds, so reading first would answer for the old dpi.
  ASSERT_EQ(calls.size(), 4u);
  const WORD items[] = {1, 2, 7};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].cls, trn::kAttrSet);
    EXPECT_EQ(calls[i].item, items[i]);
  }
  EXPECT_EQ(calls[3].cls, trn::kAttrValue);
  EXPECT_EQ(calls[3].item, 3);
  EXPECT_EQ(width, 2550u);
}

TEST_F(TrnScannerTest, ScannerStatusItemStoresPaperOut) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  scanner_standin().set_paper_out(true);
  LONG status = 0;
  // The get itself succeeds although the paper is out; the condition arrives as the value -37.
  // Callers must look at the value and not just at the result.
  EXPECT_EQ(m_.get(trn::kScannerStatus, &status), ZERR_OK);
  EXPECT_EQ(status, -37);
  scanner_standin().set_paper_out(false);
  EXPECT_EQ(m_.get(trn::kScannerStatus, &status), ZERR_OK);
  EXPECT_EQ(status, 0);
}

// ---- the enhancement hardware ----------------------------------------------

TEST(TrnWren, OnABoardWithoutItNothingIsAsked) {
  MemoryInstance m;
  // The instance has a reserved scanner and the enable capability, so board type 10 is what keeps
  // the calls from asking anything. No board is set up here, yet all four must return ZERR_OK.
  m->wBoardType = 10;
  m->board.bScannerReserved = TRUE;
  m->capWrenEnable = 1;
  m->dwScanBitsPerSamp = 4;
  m->dwWrenBrightness = 70;
  EXPECT_EQ(trn::wren_probe(*m), ZERR_OK);
  EXPECT_EQ(trn::wren_apply(*m), ZERR_OK);
  EXPECT_EQ(trn::wren_read_back(*m), ZERR_OK);
  EXPECT_EQ(trn::wren_read_detected(*m), ZERR_OK);
  EXPECT_EQ(m->dwWrenBrightnessDetected, 70u) << "a multi-bit page takes the set values";
}

TEST(TrnWren, TheRotationItemCarries) {
  struct Case {
    BOOL enable, degrees, deskew;
    LONG angle, raw, sent;
  };
  // Raw 0x8000 counts as no measured skew. With rotation on and degrees in use, the skew is taken
  // off the angle and scaled: 9000 alone gives 4095, raw 410 gives -409. Without degrees the angle
  // 123 passes unchanged and the skew is ignored. With rotation off, deskew sends the negated raw
  // value, and otherwise 0x8000 goes out.
  const Case cases[] = {
      {1, 1, 0, 0, 4096, -4095},    {1, 1, 0, 0, 410, -409},    {1, 1, 0, 0, -410, 409},
      {1, 1, 0, 0, 0x8000, 0},      {1, 1, 0, 9000, 0x8000, 4095}, {1, 0, 0, 123, 410, 123},
      {0, 1, 1, 0, 410, -410},      {0, 1, 1, 0, 0x8000, 0x8000}, {0, 1, 0, 0, 410, 0x8000},
  };
  // One instance serves all cases; every case writes all five inputs, so nothing carries over from
  // the one before.
  MemoryInstance m;
  for (const Case& c : cases) {
    m->bWrenRotateEnable = c.enable;
    m->bWrenAngleUseDegrees = c.degrees;
    m->bWrenGrayscaleDeskew = c.deskew;
    m->nWrenRotateAngle = c.angle;
    m->nWrenSkewRaw = c.raw;
    EXPECT_EQ(trn::wren_rotation(*m), c.sent) << c.enable << c.degrees << c.deskew << " " << c.angle << " " << c.raw;
  }
}

TEST_F(TrnScannerTest, WithoutTheHardwareTheEnableIsRefused) {
  open(scanner("CV-20"));
  if (HasFatalFailure()) return;
  EXPECT_EQ(m_->capWrenEnable, 0u);
  EXPECT_EQ(m_.set(0x801, 1), -33);
}

TEST_F(TrnScannerTest, TheHardwaresProbeApplyAndReadBack) {
  open(with(scanner("CV-20"), {{"ScannerEnhancement", "1"}, {"ScannerBackSide", "1"}}));
  if (HasFatalFailure()) return;
  EXPECT_EQ(m_->capWrenEnable, 1u);
  EXPECT_EQ(m_->capWrenRotateEnable, 1u);
  // The same scanner reports 0x3FF without the enhancement hardware, so the probe has replaced the
  // density capability.
  EXPECT_EQ(m_->srGet.capDensity, 16);
  EXPECT_EQ(m_->limWrenMidtone.minimum, -3);
  EXPECT_EQ(m_->limWrenMidtone.maximum, 3);
  EXPECT_STREQ(m_->szWrenVersionString, "WREN 2.10");
  EXPECT_STREQ(m_->szWrenSerialNumber, "SN 0042-1187");
  EXPECT_EQ(m_->dwWrenBrightnessDetected, 50u) << "128 read back as 128 * 100 / 255";

  ASSERT_EQ(m_.set(0x801, 1), ZERR_OK);
  ASSERT_EQ(m_.set(0x80F, 1), ZERR_OK);
  ASSERT_EQ(m_.set(0x81E, 1), ZERR_OK) << "crop defeat";
  ASSERT_EQ(m_.set(0x804, 1), ZERR_OK);
  // The skew is planted after the open, so the apply has to read item 326 itself before it can
  // send item 315. 4096 with angle 0 becomes -4095, as in the first case of the rotation table.
  scanner_standin().set_item(326, ScannerItem{4096, 0, 0, 0, {}});
  m_->bWrenFlushBack = TRUE;
  mark();
  ASSERT_EQ(command(m_, trn::kCmdWrenApply), ZERR_OK);
  EXPECT_EQ(sent(315), -4095);
  EXPECT_EQ(sent(304), 0);
  EXPECT_EQ(sent(357), 0);
  EXPECT_EQ(sent(356), 100) << "the limit + 100";
  // The flush request holds for one apply, which clears it.
  EXPECT_FALSE(m_->bWrenFlushBack);
  EXPECT_EQ(m_->nWrenSkewRaw, 4096);
  // A set of handles ignores repeated writes of item 300 to one side, so size 2 means that both
  // sides were reached.
  std::set<DWORD> handles;
  for (const AttributeCall& c : since(trn::kAttrSet)) {
    if (c.item == 300) handles.insert(c.handle);
  }
  EXPECT_EQ(handles.size(), 2u) << "both sides";

  // Read back: 255 is 100; a text from 0x80 up reads empty.
  scanner_standin().set_item(324, ScannerItem{255, 0, 0, 255, {}});
  // The 'X' behind the first byte shows that the whole text is dropped and not just the character
  // out of range.
  std::vector<uint8_t> text(48, 0);
  text[0] = 0x80;
  text[1] = 'X';
  scanner_standin().set_item(336, ScannerItem{0, 1, 0, 0, text});
  ASSERT_EQ(trn::read_settings(*m_, nullptr), ZERR_OK);
  EXPECT_EQ(m_->dwWrenBrightnessDetected, 100u);
  EXPECT_STREQ(m_->szWrenVersionString, "");

  // Detected on the back side: the slave's answer, unscaled.
  m_->bDuplex = TRUE;
  // Duplex with the front side off selects the slave's handle. The stale flag makes the get ask
  // the scanner instead of returning the 100 stored by the read back, and is cleared by it.
  m_->bScanFrontSide = FALSE;
  m_->bDetectedStale = TRUE;
  scanner_standin().set_item(324, ScannerItem{200, 0, 0, 255, {}});
  mark();
  DWORD detected = 0;
  ASSERT_EQ(m_.get(trn::kBrightnessDetected, &detected), ZERR_OK);
  // Scaling as in the read back would have given 200 * 100 / 255, which is 78.
  EXPECT_EQ(detected, 200u);
  const auto reads = since(trn::kAttrData);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0].handle, m_->hScannerSlave);
  EXPECT_FALSE(m_->bDetectedStale);
}

}  // namespace
