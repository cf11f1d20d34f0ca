// Board tasks: opening with the version query, links and the default
// pipeline, the parameter blocks as the board receives them, the page
// buffers the scan task may keep, and the flush of what the queues hold.

#include <algorithm>
#include <set>

#include "task_board_fixture.h"

namespace zrqtest {
namespace {

using zrq::tasks::kTaskKinds;

// Gives the low bytes of a value as hex, highest first: be_hex(770, 2) is "0302". Anything above
// the asked width is dropped.
std::string be_hex(uint32_t v, int bytes = 4) {
  std::string out;
  char two[3];
  for (int i = bytes - 1; i >= 0; --i) {
    std::snprintf(two, sizeof two, "%02x", (v >> (8 * i)) & 0xFF);
    out += two;
  }
  return out;
}
// Takes a count of bytes, not digits: zeros(4) is eight characters, so the lengths in the goldens
// add up in bytes.
std::string zeros(size_t bytes) { return std::string(2 * bytes, '0'); }

class TaskTest : public TaskBoardTest {
 protected:
  // The links of the master's open tasks as "from>to", by task type.
  static std::set<std::string> links(HANDLE s) {
    std::set<std::string> out;
    const ZVBoard& board = record(s).board[0];
    for (int from = 0; from < kTaskTypes; ++from) {
      for (int slot = 0; slot < kTaskLinks; ++slot) {
        // A block starts with five 32-bit handles, one per link slot, so slot 2 is at byte 8. Zero
        // marks a free slot and is skipped, or it could match a task whose own handle is 0.
        const DWORD handle = zrq::tasks::get32(board.task[from].image, 4 * slot);
        if (handle == 0) continue;
        for (int to = 0; to < kTaskTypes; ++to) {
          // The handle is looked up among the tasks to get back a type number. The result is a
          // set, so it does not show which slot holds a link or whether one is there twice.
          if (board.task[to].handle == handle) out.insert(std::to_string(from) + ">" + std::to_string(to));
        }
      }
    }
    return out;
  }
  // Nothing asked of the pipeline: no rotation, barcode, deskew or patch.
  static void plain_bitonal(ZVSession& r) {
    // Rotation 1 stands for a page that is not turned; the cases use 2, 4 and 8 for the turns.
    r.uRotationFront = r.uRotationBack = 1;
    r.bSkewDetection = r.bBarEnable = r.bPatchEnable = FALSE;
    r.dwScanSampPerPixel = r.dwScanBitsPerSamp = 1;
  }
};

TEST_F(TaskTest, OpeningAsksEveryTaskForItsVersion) {
  ::setenv("ACB_STUB_VERSION_6", "0", 1);  // the barcode task answers version 0
  ::setenv("ACB_STUB_VERSION_7", "0", 1);  // so does deskew
  HANDLE s = opened_board(3);
  ZVSession& r = record(s);
  r.bBarEnable = TRUE;
  ASSERT_EQ(ZVTasksOpen(s), ZERR_OK);
  const ZVBoard& board = r.board[0];
  EXPECT_FALSE(board.task[zrq::tasks::kBarcode].bOpen);
  // A task that answers version 0 counts as absent. It is closed, its enable flag is cleared
  // although the test had set it, and its capability reads 0, so a caller can see that the
  // function is missing.
  EXPECT_EQ(r.bBarEnable, FALSE);
  EXPECT_EQ(number(s, ZVS_bBarEnable, ZCLSET_IDX_CAP), 0u);
  EXPECT_FALSE(board.task[zrq::tasks::kDeskew].bOpen);
  // Types 4 and 8 are the barcode and deskew tasks closed above. Type 7 is left out as well;
  // FiveLinksAtMost relies on it not being open.
  for (int type : {0, 1, 2, 3, 5, 6, 9, 10}) EXPECT_TRUE(board.task[type].bOpen) << type;
  EXPECT_EQ(r.uScanVersion, 1u);
  EXPECT_EQ(number(s, ZVS_bCompEnable, ZCLSET_IDX_CAP), 1u);
  EXPECT_EQ(board.hPageQueue, 0x10Cu);
  EXPECT_EQ(zrq::tasks::get32(board.task[0].image, 48), 0x10Cu) << "the scan block carries the page queue";
  EXPECT_NE(board.task[0].blockAddress, 0u);
  EXPECT_EQ(board.task[5].blockAddress, 0u) << "output tasks have no block";

  // Each version query went to its task with the reply queue as first value.
  ::setenv("ACB_STUB_PCB_TRACE", trace_.c_str(), 1);
  traced();
  ASSERT_EQ(ZVTaskOpen(s, 2), ZERR_OK);
  std::vector<TracedBlock> blocks = traced();
  // Opening a task sends other commands too, so the first message (28) is searched for. The check
  // against end() comes before the pointer is used.
  auto query = std::find_if(blocks.begin(), blocks.end(), [](const TracedBlock& b) { return b.code == "28"; });
  ASSERT_NE(query, blocks.end());
  EXPECT_EQ(query->parameters[0], handle_of(2));
  EXPECT_EQ(query->parameters[1], 0x01050104u) << "0x401 and 0x501, swapped";
  EXPECT_EQ(query->parameters[2], 0x0D010000u) << "the reply queue 0x10D, swapped";
  EXPECT_EQ(query->parameters[3], 0x0D010000u) << "named again by the second value";

  // Types run from 0 to 10, so 11 is the first number out of range.
  EXPECT_EQ(ZVTaskOpen(s, 11), ZERR_BAD_ID);
  EXPECT_EQ(ZVTaskClose(s, 11), ZERR_BAD_ID);
  EXPECT_EQ(ZVTaskOpen(HANDLE(0x1234), 0), ZERR_BAD_HANDLE);
}

TEST_F(TaskTest, FiveLinksAtMost) {
  HANDLE s = task_session();
  // These five links fill the slots of the scan task, so the sixth, to 9, is refused and the set
  // below still has five.
  for (DWORD to : {1, 2, 3, 5, 6}) ASSERT_EQ(ZVTaskLink(s, 0, to), ZERR_OK) << to;
  EXPECT_EQ(ZVTaskLink(s, 0, 9), ZRQ_TASK_LIST_FULL);
  EXPECT_EQ(links(s).size(), 5u);
  // Unlinking names the source task alone and clears its whole list, not a single link.
  ASSERT_EQ(ZVTaskUnlink(s, 0), ZERR_OK);
  EXPECT_TRUE(links(s).empty()) << "all five slots are free again";
  EXPECT_EQ(ZVTaskLink(s, 0, 9), ZERR_OK);
  // The link carries the target's handle and block address.
  const ZVBoard& board = record(s).board[0];
  // Five handles take bytes 0 to 19 and the five block addresses follow from byte 20. Slot 0
  // therefore has its handle at 0 and its address at 20.
  EXPECT_EQ(zrq::tasks::get32(board.task[0].image, 0), handle_of(9));
  EXPECT_EQ(zrq::tasks::get32(board.task[0].image, 20), board.task[9].blockAddress);
  // Tasks that are not open cannot be linked.
  EXPECT_EQ(ZVTaskLink(s, 0, 7), ZERR_BAD_ID);
  EXPECT_EQ(ZVTaskUnlink(s, 7), ZERR_BAD_ID);
}

TEST_F(TaskTest, DefaultPipelines) {
  struct Case {
    const char* name;
    bool torrentRaw;
    DWORD dataTypes;  // the scanner's data-type capability
    // A plain function pointer, so the lambdas in the table cannot capture; what they change must
    // be reachable through the session record.
    void (*adjust)(ZVSession&);
    bool disk;
    bool scaled;
    ZERR expected;
    std::set<std::string> chain;
  };
  // In the chains 0 is the scan, 1 rotation, 2 compression, 3 scaling, 4 barcode, 8 deskew, 9
  // decompression and 10 patch; 5 and 6 are outputs. Coded bitonal data goes from the scan
  // straight to the output, but a task that works on the image needs it decoded first, hence 0>9
  // ahead of deskew. Stored pages start at 9 in place of 0.
  const Case cases[] = {
      {"raw bitonal", true, 0x4, [](ZVSession&) {}, false, false, ZERR_OK, {"0>10", "10>2", "2>5"}},
      {"coded bitonal, nothing on the board", false, 0x4, [](ZVSession&) {}, false, false, ZERR_OK, {"0>5"}},
      {"rotation", false, 0, [](ZVSession& r) { r.uRotationFront = 2; }, false, false, ZERR_OK,
       {"0>1", "1>10", "10>2", "2>5"}},
      // The scanner's rotation capability counts a quarter turn as 0x1 (the flag 2 converted).
      {"rotation the scanner turns itself", false, 0,
       [](ZVSession& r) { r.uRotationFront = 2; r.srGet.rotationCap = 0x1; }, false, false, ZERR_OK,
       {"0>10", "10>2", "2>5"}},
      {"rotation the scanner cannot turn", false, 0,
       [](ZVSession& r) { r.uRotationFront = 2; r.srGet.rotationCap = 0x4; }, false, false, ZERR_OK,
       {"0>1", "1>10", "10>2", "2>5"}},
      {"stored pages never pass the scanner", false, 0,
       [](ZVSession& r) { r.uRotationFront = 2; r.srGet.rotationCap = 0x1; }, true, false, ZERR_OK,
       {"9>1", "1>10", "10>2", "2>5"}},
      {"barcode at any angle", false, 0, [](ZVSession& r) { r.bBarEnable = TRUE; r.ufBarAngle = 4; }, false, false,
       ZERR_OK, {"0>4", "4>10", "10>2", "2>5"}},
      {"deskew", false, 0, [](ZVSession& r) { r.bSkewDetection = TRUE; }, false, false, ZERR_OK,
       {"0>8", "8>10", "10>2", "2>5"}},
      {"coded bitonal with deskew", false, 0x4, [](ZVSession& r) { r.bSkewDetection = TRUE; }, false, false,
       ZERR_OK, {"0>9", "9>8", "8>10", "10>2", "2>5"}},
      {"gray", false, 0, [](ZVSession& r) { r.dwScanBitsPerSamp = 8; }, false, false, ZERR_OK, {"0>5"}},
      {"disk", false, 0, [](ZVSession&) {}, true, false, ZERR_OK, {"9>10", "10>2", "2>5"}},
      {"scaled second image", false, 0, [](ZVSession&) {}, false, true, ZERR_OK,
       {"0>10", "10>3", "3>6", "10>2", "2>5"}},
      {"long scan with rotation", false, 0,
       [](ZVSession& r) { r.uRotationBack = 4; r.srGet.modes.function |= 0x20000; }, false, false,
       ZRQ_ROTATION_LONG_SCAN, {}},
      {"long scan with patch codes", false, 0,
       [](ZVSession& r) { r.bPatchEnable = TRUE; r.srGet.modes.function |= 0x20000; }, false, false,
       ZRQ_PROCESSING_LONG_SCAN, {}},
  };
  const std::string base = ini();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = base;
    // The key is put in right after the first line of the INI, which keeps it within the first
    // section.
    if (c.torrentRaw) text.insert(text.find("\r\n") + 2, "TorrentScanRaw=True\r\n");
    // Each case writes the file again from the base text, so the raw key of one case does not
    // reach the next. It must be there before the session is opened.
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", text);
    HANDLE s = task_session();
    ZVSession& r = record(s);
    // The plain settings come first, so that the case's own changes are the last word.
    plain_bitonal(r);
    zrq::tasks::set_capability(r, ZVS_srGet_modes_data_type, c.dataTypes);
    c.adjust(r);
    EXPECT_EQ(ZVTaskSetDefaultLinks(s, c.disk, c.scaled), c.expected);
    // A refused pipeline is judged by its status alone; the links it leaves are not looked at.
    if (c.expected == ZERR_OK) {
      EXPECT_EQ(links(s), c.chain);
    }
    close(s);
  }
}

TEST_F(TaskTest, DefaultPipelineSettings) {
  HANDLE s = task_session();
  ZVSession& r = record(s);
  plain_bitonal(r);
  // A scanner that turns pages itself gets the rotations converted (a
  // quarter turn 1, three quarters 4); the board's chain has none then.
  r.uRotationFront = 2;
  r.uRotationBack = 8;
  // 0x5 is 0x1 and 0x4 together, the converted forms of both turns asked for: front 2 becomes 1,
  // back 8 becomes 4.
  r.srGet.rotationCap = 0x5;
  ASSERT_EQ(ZVTaskSetDefaultLinks(s, FALSE, FALSE), ZERR_OK);
  EXPECT_EQ(r.srGet.rotation[0], 1u);
  EXPECT_EQ(r.srGet.rotation[1], 4u);
  EXPECT_EQ(r.uScanBlockType, 771u) << "whole pages still, as for any rotation";
  // Without the capability the turn falls to the board, and the scanner's values must go back to
  // 0. Left over from the call before, they would have the page turned twice.
  r.srGet.rotationCap = 0;
  r.uRotationBack = 1;
  ASSERT_EQ(ZVTaskSetDefaultLinks(s, FALSE, FALSE), ZERR_OK);
  EXPECT_EQ(r.srGet.rotation[0], 0u) << "the board turns the pages; the scanner not";
  EXPECT_EQ(r.srGet.rotation[1], 0u);
  EXPECT_EQ(r.uScanBlockType, 771u) << "the scan hands whole pages to the rotation";
  EXPECT_EQ(r.srGet.modes.data_type, 0);
  EXPECT_EQ(r.uRotateBlockType, 770u);
  EXPECT_EQ(r.dwRotateBlockSize, 100000u);
  EXPECT_EQ(r.uPatchBlockType, 770u);
  EXPECT_EQ(r.uCompBlockType, 770u);
  EXPECT_EQ(r.dwCompBlockSize, 16384u);

  // Eight bits a sample is gray, which goes straight to the output. No rotation needs the whole
  // page, so the scan changes to pieces (770) of 60000 bytes.
  r.dwScanBitsPerSamp = 8;
  ASSERT_EQ(ZVTaskSetDefaultLinks(s, FALSE, FALSE), ZERR_OK);
  EXPECT_EQ(r.uScanBlockType, 770u);
  EXPECT_EQ(r.dwScanBlockSize, 60000u);
  zrq::tasks::set_capability(r, ZVS_srGet_modes_data_type, 0x1000);
  ASSERT_EQ(ZVTaskSetDefaultLinks(s, FALSE, FALSE), ZERR_OK);
  // The same gray settings now choose data type 0x1000, because the scanner's capability offers
  // it.
  EXPECT_EQ(r.srGet.modes.data_type, 0x1000);
}

// Every task's block as the board receives it, in the board's byte order.
TEST_F(TaskTest, GoldenParameterBlocks) {
  HANDLE s = task_session();
  ZVSession& r = record(s);
  // The scan block carries the low 16 bits of the clock, so it is held at 0x12345 and shows as
  // 2345. TearDown releases it.
  zwin_test_clock_set(0x12345);
  ASSERT_EQ(ZVTaskLink(s, 0, 1), ZERR_OK);
  // The start common to the blocks without links: 40 zero bytes for five handles and five
  // addresses, the block type in two bytes, two zero bytes and the block size in four, 48 bytes in
  // all. The scan block is spelled out instead, as it has a link.
  auto head = [](DWORD type, DWORD size) { return zeros(40) + be_hex(type, 2) + "0000" + be_hex(size); };
  // scan
  r.uScanBlockType = 771;
  r.dwScanBlockSize = 200000;
  r.srGet.modes.dpi = 0x120;  // a resolution whose page buffers are not counted
  r.bScanPad = TRUE;
  // The timeout reaches the board multiplied by ten: 15 becomes 150, which is 0096 in the golden.
  r.wScanTimeout = 15;
  r.bAutoEAAnnotate = TRUE;
  r.board[0].hScan[0] = 0x11;
  r.board[0].hScan[1] = 0x12;
  // rotation
  r.uRotationFront = 2;
  r.uRotationBack = 4;
  r.bBacksideEnable = TRUE;
  r.uRotateBlockType = 770;
  r.dwRotateBlockSize = 100000;
  // compression
  r.dwFormat = 8;
  r.uCompKFactor = 4;
  r.wPostScan = 20;
  r.dwCompFlag = 0x11;
  r.bHdwrIPConv = TRUE;
  r.dwfHdwrIPConv = 2;
  r.uCompBlockType = 770;
  r.dwCompBlockSize = 16384;
  // scaling
  r.uScaleBlockType = 770;
  r.dwScaleBlockSize = 50000;
  // barcode
  r.ufBarType = 0x10;
  r.uBarWidth = 20;
  r.uBarLength = 300;
  r.uBarHeight = 50;
  r.bBarRatio = TRUE;
  r.uBarPerPage = 3;
  r.uBarPerLine = 2;
  r.ufBarQualifiers = 0x21;
  r.ufBarQuality = 2;
  r.ufBarAngle = 4;
  r.ufBarDensity = 5;
  r.uBarBlockType = 770;
  r.dwBarBlockSize = 100000;
  // deskew
  r.bSkewDetection = TRUE;
  r.uSkewMinAngle = 50;
  r.uSkewMaxAngle = 0;
  r.uSkewBlockType = 770;
  r.dwSkewBlockSize = 100000;
  // decompression
  r.bPickRectEnabled = TRUE;
  // The two rectangles have different units, 4 and 1, yet their numbers go out unchanged: 300 is
  // 012c and 400 is 0190 for the front, 850 is 0352 and 1100 is 044c for the back.
  const ZRQUnitRect front{4, 10, 20, 300, 400}, back{1, 100, 50, 850, 1100};
  std::memcpy(r.PickingRect, &front, sizeof front);
  r.bPickRectEnableBack = TRUE;
  std::memcpy(r.PickingRectBack, &back, sizeof back);
  r.uDecompBlockType = 771;
  r.dwDecompBlockSize = 0;
  r.srGet.modes.data_type = 4;  // the scan's windows stay off
  // patch
  r.uPatchXOffset = 7;
  r.uPatchBlockType = 770;
  r.dwPatchBlockSize = 100000;

  // The 6 is the page count, which appears as 0006 after the clock value in the scan block.
  ASSERT_EQ(ZVTasksUpdate(s, 6), ZERR_OK);
  const auto blocks = written();
  const ZVBoard& board = r.board[0];
  struct Golden {
    int type;
    std::string bytes;
  };
  // Addresses and handles are taken from the session because the board gives them out; the rest is
  // fixed by the settings above. The rotations 2 and 4 appear as 0000 and 0001. Types 5 and 6 have
  // no golden, as output tasks have no block.
  const Golden goldens[] = {
      {0, be_hex(handle_of(1)) + zeros(16) + be_hex(board.task[1].blockAddress) + zeros(16) + "0303" + "0000" +
              be_hex(200000) + be_hex(0x10C) + "2345" + "0006" + "0001" + "0096" + "0000" + "0000" + "0000" +
              "0001" + zeros(16) + be_hex(0x11) + be_hex(0x12) + zeros(8)},
      {1, head(770, 100000) + "0000" + "0001" + zeros(4)},
      {2, head(770, 16384) + "0003" + "0004" + "0014" + "0000" + be_hex(0x11) + be_hex(2) + zeros(8)},
      {3, head(770, 50000) + zeros(16)},
      {4, head(770, 100000) + "0010" + "0014" + "012c" + "0032" + "0010" + "0000" + "0000" + "0003" + "0002" +
              "1021" + "0002" + "0001" + "0000" + "0004" + "0000" + "0600" + "0000" + zeros(6)},
      {8, head(770, 100000) + zeros(8) + "0002" + "0001" + "0001" + "0072" + "7ffe" + "0000"},
      {9, head(771, 0) + "000a" + "0014" + "012c" + "0190" + "0001" + "0064" + "0032" + "0352" + "044c" + "0000" +
              zeros(16)},
      {10, head(770, 100000) + "0001" + "0007" + zeros(4) + zeros(4) + zeros(8)},
  };
  for (const Golden& g : goldens) {
    // The golden is first measured against the block size, two digits a byte, so a miscounted
    // golden stops the test before it is compared with the board's data.
    ASSERT_EQ(g.bytes.size(), 2 * kTaskKinds[g.type].blockSize) << "the golden of " << g.type;
    auto found = blocks.find(board.task[g.type].blockAddress);
    ASSERT_NE(found, blocks.end()) << "block of task " << g.type << " written";
    EXPECT_EQ(found->second, g.bytes) << "task " << g.type;
  }
  // The count also catches a block written for a task that has no golden.
  EXPECT_EQ(blocks.size(), 8u) << "one block per enabled task";
}

TEST_F(TaskTest, BlocksThatCannotBeWritten) {
  HANDLE s = task_session();
  ZVSession& r = record(s);
  // This resolution keeps the page buffers out of the update, so the statuses below come from the
  // blocks themselves.
  r.srGet.modes.dpi = 0x120;
  r.bHdwrIPConv = TRUE;
  // GoldenParameterBlocks has convolver 2 accepted; 3 is the value that is refused.
  r.dwfHdwrIPConv = 3;
  EXPECT_EQ(ZVTasksUpdate(s, 1), ZERR_NOT_CAPABLE) << "an unknown convolver";
  r.bHdwrIPConv = FALSE;
  r.board[0].task[1].blockAddress = 0;
  EXPECT_EQ(ZVTasksUpdate(s, 1), ZERR_BAD_POINTER) << "an open task without a block";
  // The address is still 0 here. It is the cleared bOpen that turns the refusal into success.
  r.board[0].task[1].bOpen = FALSE;
  EXPECT_EQ(ZVTasksUpdate(s, 1), ZERR_OK) << "a task that is not open is passed over";
}

// The page buffers the scan task keeps (block word 60) for a letter page at
// 300 dpi (1064960 bytes), by the reserve of the [Flyby] keys and the three
// free-memory figures of the board.
TEST_F(TaskTest, PageBuffers) {
  constexpr uint32_t kPage = 1064960;
  struct Case {
    const char* name;
    int compressSize, postScan;
    uint32_t first, second, third;
    DWORD preScan;
    bool duplex;
    ZERR expected;
    DWORD buffers;
  };
  // With the reserve of 250000, 4 pages and 300000 bytes leave room for 4 pages, and 2 buffers are
  // kept; with 550000 there is room for 3, and 1 is kept. Where fewer are asked than fit, 2 pages
  // asked give 1 buffer. In duplex the 2 become 4 and give 3.
  const Case cases[] = {
      {"reserve raised to 250000", 20000, 5, 4 * kPage + 300000, 0, 0, 5, false, ZERR_OK, 2},
      {"reserve 550000", 100000, 5, 4 * kPage + 300000, 0, 0, 5, false, ZERR_OK, 1},
      {"reserve from the third figure", 20000, 5, 100000, 3 * kPage, 2 * kPage + 250000, 9, false, ZERR_OK, 3},
      {"fewer asked than fit", 20000, 5, 9 * kPage, 0, 0, 2, false, ZERR_OK, 1},
      {"duplex doubles and keeps one", 20000, 5, 9 * kPage, 0, 0, 0, true, ZERR_OK, 1},
      {"duplex doubles", 20000, 5, 9 * kPage, 0, 0, 2, true, ZERR_OK, 3},
      {"no figure holds the reserve", 20000, 5, 200000, 100000, 240000, 5, false, ZRQ_NO_ADAPTOR_MEMORY, 0},
      {"no page fits", 20000, 5, kPage, 0, 0, 5, false, ZRQ_NO_ADAPTOR_MEMORY, 0},
  };
  const std::string base = ini();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is built from the base text for each case, so there is one [Flyby] section with
    // that case's two keys.
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", base + "\r\n[Flyby]\r\nCompressSize=" +
                                                       std::to_string(c.compressSize) +
                                                       "\r\nPostScan=" + std::to_string(c.postScan) + "\r\n");
    ::setenv("ACB_STUB_PCB_ANSWER_3",
             ("40:" + be_hex(c.first) + ";44:" + be_hex(c.second) + ";64:" + be_hex(c.third)).c_str(), 1);
    HANDLE s = task_session();
    ZVSession& r = record(s);
    // Unlike the 0x120 of the other tests, this resolution has its page buffers counted, so the
    // memory figures come into play.
    r.srGet.modes.dpi = 32;
    // 2550 by 3300 dots is 8.5 by 11 inches at 300 dpi.
    const WORD dims[2] = {2550, 3300};
    std::memcpy(r.sDim, dims, 4);
    r.uPreScan = c.preScan;
    r.bDuplex = c.duplex;
    // Capability 2 goes with duplex here because, as in PagesOfTheJob, that is the pair of
    // settings that doubles the pages.
    zrq::tasks::set_capability(r, ZVS_bDuplex, c.duplex ? 2 : 0);
    r.uScanBlockType = 770;
    EXPECT_EQ(ZVTasksUpdate(s, 1), c.expected);
    if (c.expected == ZERR_OK) {
      const std::string block = written()[r.board[0].task[0].blockAddress];
      // Characters 120 to 123 are bytes 60 and 61 of the scan block, two digits a byte, so the
      // count is compared as 16 bits.
      EXPECT_EQ(block.substr(120, 4), be_hex(c.buffers, 2));
      // 1064960 / 6 is 177493.3, and the fraction is dropped.
      EXPECT_EQ(r.dwScanBlockSize, 177493u) << "a pieces scan takes a sixth of the page";
      EXPECT_EQ(r.dwCompBlockSize, static_cast<DWORD>(c.compressSize)) << "the key is kept";
    }
    close(s);
  }
}

TEST_F(TaskTest, FlushGivesBackWhatTheQueuesHold) {
  HANDLE s = task_session();
  ZVSession& r = record(s);
  // Builds a page record as the board holds it: data length at 0 and its address at 4, the
  // reference count at 28, the list count at 54, the list's address at 56 and the extra record's
  // at 60. The length is 64 when there is data and 0 otherwise.
  auto page_record = [](uint32_t references, uint32_t data, uint32_t listCount, uint32_t list, uint32_t extra) {
    std::vector<uint8_t> rec(229, 0);
    be32(rec, 0, data != 0 ? 64 : 0);
    be32(rec, 4, data);
    be16(rec, 28, references);
    be16(rec, 54, listCount);
    be32(rec, 56, list);
    be32(rec, 60, extra);
    return rec;
  };
  // A list record holds the address of the next one at 4, with 0 as the end. The value at 28 is
  // there to recognise the record once it has been read back.
  auto list_record = [](uint32_t next, uint32_t x) {
    std::vector<uint8_t> rec(104, 0);
    be32(rec, 4, next);
    be16(rec, 28, x);
    return rec;
  };
  // Two references: another reader still wants this page, so neither the record nor its data at
  // 0x300000 may be released.
  poke(0x200000, page_record(2, 0x300000, 0, 0, 0));
  poke(0x210000, page_record(1, 0x310000, 1, 0x220000, 0x230000));
  poke(0x220000, list_record(0x221000, 0x123));
  poke(0x221000, list_record(0, 0x456));  // beyond the record's count
  poke(0x230000, list_record(0, 0x789));
  post(handle_of(0), 0x777, 0, 0);
  post(handle_of(5), 0x402, 0, 0x200000);
  post(handle_of(5), 0x402, 0, 0x210000);
  post(handle_of(5), 0x999, 0, 0x51);  // a status: nothing to give back
  // A page request that was not taken up carries two block addresses, and the flush has to release
  // both.
  post(0x10C, 0x402, 0x240000, 0x250000);
  written();
  traced();

  ASSERT_EQ(ZVTasksFlush(s), ZERR_OK);
  std::vector<uint32_t> released;
  for (const TracedBlock& b : traced()) {
    if (b.code == "2") released.push_back(b.parameters[0]);
  }
  // The addresses in a record must be read before the record goes, so the list and the extra
  // record are released first, then the record and its data. 0x221000 is released although it lies
  // beyond the count. 0x200000 and 0x300000 are absent because of the second reference, and so is
  // the status value 0x51.
  EXPECT_EQ(released, (std::vector<uint32_t>{0x220000, 0x221000, 0x230000, 0x210000, 0x310000, 0x240000, 0x250000}));
  // The record still wanted by another reader went back with one reference less.
  EXPECT_EQ(hex(peek(0x200000 + 28, 2)), "0001");
  const ZVPageSlot& slot = r.pages[0];
  EXPECT_EQ(slot.listCount, 1) << "the surplus record is passed over";
  EXPECT_EQ(zrq::tasks::get16(slot.list, 28), 0x123);
  // The copy kept in the slot has its next address cleared, as the block at 0x221000 was released
  // and must not be followed.
  EXPECT_EQ(zrq::tasks::get32(slot.list, 4), 0u);
  ASSERT_NE(slot.extra, nullptr);
  EXPECT_EQ(zrq::tasks::get16(slot.extra, 28), 0x789);
}

TEST_F(TaskTest, SoftwareSourcesKeepOnlyTheBookkeeping) {
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  r.bBarEnable = TRUE;
  ASSERT_EQ(ZVTasksOpen(s), ZERR_OK);
  // No board gives out handles here, so they are small fixed numbers without the 0x100 that board
  // tasks have.
  EXPECT_EQ(r.board[0].task[0].handle, 1u);
  EXPECT_EQ(r.board[0].task[5].handle, 10u);
  EXPECT_EQ(r.board[0].hPageQueue, 12u);
  EXPECT_TRUE(r.board[0].task[0].bActive);
  EXPECT_FALSE(r.board[0].task[4].bActive);
  // The barcode task is not active for a software source, so the flag set before the opening is
  // cleared, as it is for a board that lacks the task.
  EXPECT_EQ(r.bBarEnable, FALSE);
  EXPECT_EQ(ZVTaskLink(s, 0, 1), ZERR_OK);
  // The link call reports success but stores nothing, so callers can run the same sequence for
  // both kinds of source.
  EXPECT_TRUE(links(s).empty());
  EXPECT_EQ(ZVTasksUpdate(s, 1), ZERR_OK);
  EXPECT_EQ(ZVTasksFlush(s), ZERR_OK);
}

}  // namespace
}  // namespace zrqtest
