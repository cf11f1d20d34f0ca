// Disk jobs: stored pages handed to the board block by block, each block
// with its page-data record, announced to the decompression task.

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "filterhub.h"
#include "ipl/formats.h"
#include "stored_page.h"
#include "task_board_fixture.h"
#include "zpm_messages.h"
#include "zrq/disk_jobs.h"
#include "zrq/storage.h"

namespace zrqtest {
namespace {

// G4 data as the system codes it without format flags (the first bit of
// each byte in its low bit), decoded by libtiff's decoder rather than the
// system's own: bitonal lines padded to bytes, 1 = black; empty when
// libtiff refuses the data.
std::vector<uint8_t> decode_g4(const std::vector<uint8_t>& coded, uint32_t width, uint32_t height) {
  const std::string path = ztest::native("C:\\g4-check.tif");
  TIFF* out = TIFFOpen(path.c_str(), "w");
  if (out == nullptr) return {};
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
  TIFFWriteRawStrip(out, 0, const_cast<uint8_t*>(coded.data()), static_cast<tmsize_t>(coded.size()));
  TIFFClose(out);
  TIFF* in = TIFFOpen(path.c_str(), "r");
  if (in == nullptr) return {};
  std::vector<uint8_t> lines(static_cast<size_t>(TIFFStripSize(in)));
  const tmsize_t read = TIFFReadEncodedStrip(in, 0, lines.data(), static_cast<tmsize_t>(lines.size()));
  TIFFClose(in);
  if (read != static_cast<tmsize_t>(lines.size())) return {};
  return lines;
}

class DiskJobTest : public TaskBoardTest {
 protected:
  void SetUp() override {
    TaskBoardTest::SetUp();
    storage_filters_in_main_ini();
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

  // The image writes since the last look.
  struct ImageWrite {
    DWORD board, address, width, rows, hostPitch, boardPitch, mode;
  };
  std::vector<ImageWrite> image_writes() {
    std::vector<ImageWrite> writes;
    std::istringstream in(ztest::read_file(images_));
    for (std::string line; std::getline(in, line);) {
      ImageWrite w{};
      std::istringstream(line) >> w.board >> w.address >> w.width >> w.rows >> w.hostPitch >> w.boardPitch >> w.mode;
      writes.push_back(w);
    }
    ztest::write_file(images_, "");
    return writes;
  }
  // Each image write: its rows, or its bytes.
  std::vector<DWORD> rows_written(bool bytes = false) {
    std::vector<DWORD> rows;
    for (const ImageWrite& w : image_writes()) rows.push_back(bytes ? w.width * w.rows : w.rows);
    return rows;
  }

  // The page-data records announced to the decompression task, in order,
  // as the board holds them (board order).
  std::vector<std::vector<uint8_t>> announced(HANDLE s) {
    std::vector<std::vector<uint8_t>> records;
    const DWORD task = record(s).board[0].task[zrq::tasks::kDecompress].handle;
    for (const TracedBlock& block : traced()) {
      if (block.code != "28" || block.parameters.empty() || block.parameters[0] != task) continue;
      // The message: code word, a word, the block address, the record address.
      records.push_back(peek(__builtin_bswap32(block.parameters[3]), kPageRecordSize));
    }
    return records;
  }
  static unsigned field16(const std::vector<uint8_t>& r, size_t at) { return (r[at] << 8) | r[at + 1]; }
  static uint32_t field32(const std::vector<uint8_t>& r, size_t at) { return (field16(r, at) << 16) | field16(r, at + 2); }
  static std::vector<unsigned> kinds(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<unsigned> out;
    for (const auto& r : records) out.push_back(field16(r, 26));
    return out;
  }
  std::vector<unsigned> announced_kinds(HANDLE s) { return kinds(announced(s)); }
  // The data of the announced blocks, one after the other, from board memory.
  static std::vector<uint8_t> data_of(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> data;
    for (const auto& r : records) {
      const std::vector<uint8_t> block = peek(field32(r, 4), field32(r, 0));
      data.insert(data.end(), block.begin(), block.end());
    }
    return data;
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

// Stored strips shorter than the page, or a page whose data format cannot
// be read, go to the board as a G4 copy made in memory; the
// copy is gone again after the call (the fixture counts the handles).
TEST_F(DiskJobTest, PagesTheBoardCannotTakeAsStoredGoAsAG4Copy) {
  struct Case {
    const char* name;
    DWORD strip;
    bool unreadable, copied;
  };
  const Case cases[] = {
      {"strips shorter than the page", 64, false, true},
      {"no readable data format", 0, true, true},
      {"one strip of the whole page", 2200, false, false},
  };
  HANDLE s = disk_session();
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_page = StoredPage{};
    g_page.flags = ZGFMT_REVERSE_LINES;  // the first pixel in the top bit, as libtiff decodes it
    g_page.strip = c.strip;
    g_page.formatUnreadable = c.unreadable;
    ASSERT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_OK);
    const auto records = announced(s);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(kinds(records).front(), first ? 0x1201u : 0x201u);
    EXPECT_EQ(kinds(records).back(), 0x203u);
    first = false;
    for (const auto& r : records) {
      EXPECT_EQ(field16(r, 24), c.copied ? 3u : 0u) << "the board's data format: G4 or raw";
      EXPECT_EQ(field16(r, 10), 1728u);
      EXPECT_EQ(field16(r, 12), 2200u);
      EXPECT_LE(field32(r, 0), 0xFC00u);
    }
    const std::vector<uint8_t> data = data_of(records);
    EXPECT_EQ(c.copied ? decode_g4(data, 1728, 2200) : data, stored_lines()) << "the page's lines arrive whole";
    // The transfer reverses the bits of raw lines in this order; the copy's
    // coded bytes go as the system codes them.
    for (const ImageWrite& write : image_writes()) EXPECT_EQ(write.mode, c.copied ? 8u : 10u);
  }
}

// The software road: the source gets a memory copy of the page and owns it; a source that refuses it leaves nothing behind.
TEST_F(DiskJobTest, TheSoftwareSourceGetsAMemoryCopyOfThePage) {
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVDiskOpen(s), ZERR_OK);
  ASSERT_EQ(ZVDiskJob(s, 1), ZERR_OK);
  g_page.width = 640;
  g_page.height = 90;
  // The copy keeps the page's flags, and its lines come out in the bit order
  // they name: the first pixel in the low bit (0) or in the top bit.
  for (const DWORD flags : {DWORD{0}, DWORD{ZGFMT_REVERSE_LINES}}) {
    SCOPED_TRACE(flags);
    g_page.flags = flags;
    ASSERT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_OK);
    const DWORD source = record(s).hSweng;
    DWORD page = 0;
    ASSERT_EQ(ZPM_CallProcessProc(source, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, ptr(&page), 4), ZERR_OK);
    ASSERT_NE(page, 0u);
    ASSERT_NE(page, image_);
    ZERR status = ZERR_OK;
    EXPECT_EQ(GetImageAttr(page, IMGATTR_FILTERID, &status), DWORD{STGFLT_ID_MEMORY});
    EXPECT_EQ(GetImageAttr(page, IMGATTR_WIDTH, &status), 640u);
    EXPECT_EQ(GetImageAttr(page, IMGATTR_HEIGHT, &status), 90u);
    EXPECT_EQ(GetImageAttr(page, IMGATTR_FORMATFLAGS, &status), flags);
    ASSERT_EQ(status, ZERR_OK);
    EXPECT_EQ(memory_lines(page, g_page.pitch(), g_page.height), stored_lines());
    EXPECT_EQ(ZVStorageImageRemove(record(s).hStorage, page), ZERR_OK);
  }
  // Refused: the source's status, and the copy removed.
  ::setenv("ZVTEST_SOURCE_REFUSE", "1", 1);
  const DWORD handles = zwin_handle_count();
  EXPECT_EQ(ZVDiskStart(s, image_, nullptr), ZERR_BAD_PARAM);
  ::unsetenv("ZVTEST_SOURCE_REFUSE");
  EXPECT_EQ(zwin_handle_count(), handles) << "the refused copy is gone";
  EXPECT_EQ(modules.lines_of("page in").size(), 3u);
  EXPECT_TRUE(traced_codes().empty()) << "no board command";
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
                        Case{1, 1, 0x10000, 2200, -95},
                        // lines rounded up to whole words past what the record's 16 bits hold
                        Case{1, 1, 65521, 2200, -95}, Case{1, 1, 65535, 2200, -95}}) {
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
