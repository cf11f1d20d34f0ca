// Disk jobs: stored pages handed to the board block by block, each block
// with its page-data record, announced to the decompression task.

#include <algorithm>
#include <cstring>
#include <vector>

#include "filterhub.h"
#include "task_board_fixture.h"
#include "zrq/disk_jobs.h"

namespace zrqtest {
namespace {

// A stored page that a small filter hands out: raw lines of a pattern,
// with the end of the image reported together with the last data.
struct StoredPage {
  DWORD width = 1728;
  DWORD height = 2200;
  DWORD bits = 1;
  DWORD samples = 1;
  DWORD strip = 0;
  DWORD format = 0;  // the board's format code: raw
  DWORD flags = 0;
  DWORD position = 0;
  DWORD pitch() const { return (width + 7) / 8; }
  DWORD bytes() const { return pitch() * height; }
};
StoredPage g_page;

BYTE pattern(DWORD at) { return static_cast<BYTE>(at * 7 + at / 216); }

DWORD attribute(LPVOID data, DWORD id, ZERR* status) {
  switch (id) {
    case 10: return g_page.width;
    case 11: return g_page.height;
    case 13: return g_page.strip;
    case 15: case 16: return 300;
    case 25: return g_page.samples;
    case 26: return g_page.bits;
    case 144: return g_page.flags;
    case 190: return g_page.format;
    case 225: return 1;
    default: return DefStorageProc(data, STGMSG_GETATTR, id, 0, status);
  }
}

DWORD WINAPI stored_page(LPVOID data, UINT message, WPARAM w, LPARAM l, ZERR* status) {
  switch (message) {
    case STGMSG_GETDATASIZE: return 16;
    case STGMSG_GETATTR: return l == 0 ? attribute(data, static_cast<DWORD>(w), status) : DefStorageProc(data, message, w, l, status);
    case STGMSG_OPEN:
    case STGMSG_SEEK:
      g_page.position = 0;
      return 0;
    case STGMSG_RETRIEVE: {
      const DWORD n = std::min<DWORD>(static_cast<DWORD>(w), g_page.bytes() - g_page.position);
      BYTE* out = reinterpret_cast<BYTE*>(l);
      for (DWORD i = 0; i < n; ++i) out[i] = pattern(g_page.position + i);
      g_page.position += n;
      if (g_page.position == g_page.bytes()) *status = STG_END_OF_IMAGE;
      return n;
    }
    default: return DefStorageProc(data, message, w, l, status);
  }
}

class DiskJobTest : public TaskBoardTest {
 protected:
  void SetUp() override {
    TaskBoardTest::SetUp();
    ::setenv("ACB_STUB_IMAGE_TRACE", images_.c_str(), 1);
    ztest::write_file(images_, "");
    g_page = StoredPage{};
    ZERR status = ZERR_OK;
    image_ = CreateImageDesc(stored_page, &status);
    ASSERT_EQ(status, ZERR_OK);
    ASSERT_EQ(OpenImage(image_), ZERR_OK);
  }
  void TearDown() override {
    DeleteImageDesc(image_);
    TaskBoardTest::TearDown();
  }

  // A session with its disk open and a job started as a user would.
  HANDLE disk_session() {
    HANDLE s = opened_board(3);
    EXPECT_EQ(ZVTasksOpen(s), ZERR_OK);
    EXPECT_EQ(ZVDiskOpen(s), ZERR_OK);
    record(s).board[0].bFontLoaded = TRUE;  // the job keeps the font where it is
    std::strcpy(record(s).szFontLoaded, record(s).szFont);
    EXPECT_EQ(ZVDiskJob(s, 1), ZERR_OK);
    traced();
    written();
    return s;
  }

  // Each image write: its rows, or its bytes.
  std::vector<DWORD> rows_written(bool bytes = false) {
    std::vector<DWORD> rows;
    std::istringstream in(ztest::read_file(images_));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      DWORD board, address, width, count;
      fields >> board >> address >> width >> count;
      rows.push_back(bytes ? width * count : count);
    }
    ztest::write_file(images_, "");
    return rows;
  }

  // The block kinds (byte 26, board order) of the records announced to the
  // decompression task, in order.
  std::vector<unsigned> announced_kinds(HANDLE s) {
    std::vector<unsigned> kinds;
    const DWORD task = record(s).board[0].task[zrq::tasks::kDecompress].handle;
    for (const TracedBlock& block : traced()) {
      if (block.code != "28" || block.parameters.empty() || block.parameters[0] != task) continue;
      // The message: code word, a word, the block address, the record address.
      const uint32_t recordAddress = __builtin_bswap32(block.parameters[3]);
      const std::vector<uint8_t> bytes = peek(recordAddress, kPageRecordSize);
      kinds.push_back((bytes[26] << 8) | bytes[27]);
    }
    return kinds;
  }

  ImageDesc image_ = 0;
  const std::string images_ = ztest::native("C:\\image-trace.txt");
};

TEST_F(DiskJobTest, ARawPageGoesInBlocksOf288Lines) {
  HANDLE s = disk_session();
  ASSERT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_OK);
  EXPECT_EQ(rows_written(), (std::vector<DWORD>{288, 288, 288, 288, 288, 288, 288, 184}));
  EXPECT_EQ(announced_kinds(s), (std::vector<unsigned>{0x1201, 0x202, 0x202, 0x202, 0x202, 0x202, 0x202, 0x203}));
  // The second page of the job starts as a plain first block.
  ASSERT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_OK);
  EXPECT_EQ(announced_kinds(s).front(), 0x201u);
}

TEST_F(DiskJobTest, ACodedPageGoesInBlocksOf0xFC00Bytes) {
  g_page.format = 2;  // coded data: the page's bytes as they are stored
  HANDLE s = disk_session();
  ASSERT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_OK);
  const DWORD last = g_page.bytes() - 7 * 0xFC00;
  EXPECT_EQ(rows_written(true), (std::vector<DWORD>{0xFC00, 0xFC00, 0xFC00, 0xFC00, 0xFC00, 0xFC00, 0xFC00, last}));
  EXPECT_EQ(announced_kinds(s).back(), 0x203u);
}

TEST_F(DiskJobTest, RefusedPages) {
  HANDLE s = opened_board(3);
  EXPECT_EQ(ZVTasksOpen(s), ZERR_OK);
  EXPECT_EQ(ZVDiskOpen(s), ZERR_OK);
  EXPECT_EQ(ZVDiskOpen(s), -41);
  EXPECT_EQ(ZVDiskStart(s, image_, nullptr), -110);  // no job yet
  record(s).bDiskJobActive = TRUE;
  EXPECT_EQ(ZVDiskStart(s, 0, nullptr), -17);
  struct Case {
    DWORD bits, samples, width, height;
    ZERR status;
  };
  for (const Case& c : {Case{8, 1, 1728, 2200, -147}, Case{8, 3, 1728, 2200, -147}, Case{1, 3, 1728, 2200, -148},
                        Case{1, 1, 1728, 0, -95}, Case{1, 1, 1728, 0x10000, -95}, Case{1, 1, 0xFFFFFFFF, 2200, -95},
                        Case{1, 1, 0x10000, 2200, -95}}) {
    g_page.bits = c.bits;
    g_page.samples = c.samples;
    g_page.width = c.width;
    g_page.height = c.height;
    EXPECT_EQ(ZVDiskStart(s, image_, nullptr), c.status) << c.bits << " " << c.samples << " " << c.width << " " << c.height;
  }
  EXPECT_TRUE(rows_written().empty());
  EXPECT_EQ(ZVDiskStart(0, image_, nullptr), ZERR_BAD_HANDLE);
}

TEST_F(DiskJobTest, ABoardWithoutRoomGivesMinus50AndKeepsNothing) {
  HANDLE s = disk_session();
  ::setenv("ACB_STUB_PCB_ANSWER_1", "44:00000000", 1);  // every allocation answers address 0
  EXPECT_EQ(ZVDiskStart(s, image_, nullptr), ZRQ_NO_ADAPTOR_MEMORY);
  EXPECT_TRUE(announced_kinds(s).empty());
}

TEST_F(DiskJobTest, CloseGivesTheDiskBackAndTheBoardCloseEndsTheJob) {
  HANDLE s = disk_session();
  EXPECT_TRUE(record(s).bDiskJobActive);
  EXPECT_EQ(ZVDiskAbort(s), ZERR_OK);
  EXPECT_FALSE(record(s).bDiskJobActive);
  EXPECT_EQ(ZVDiskClose(s), ZERR_OK);
  EXPECT_FALSE(record(s).board[0].bDiskResv);
  EXPECT_EQ(ZVDiskJob(s, 1), ZERR_OK);  // a job needs no reservation of its own; the board close ends it
  EXPECT_EQ(ZVDiskOpen(s), ZERR_OK);
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_FALSE(record(s).board[0].bDiskResv);
  EXPECT_FALSE(record(s).bDiskJobActive);
  EXPECT_EQ(ZVDiskClose(s), ZERR_NOT_OPEN);
  EXPECT_EQ(ZVDiskOpen(s), ZERR_NOT_OPEN);
}

}  // namespace
}  // namespace zrqtest
