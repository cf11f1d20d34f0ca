// Board memory through the control codes: single words and dwords, bulk
// reads with and without the board's DMA, bulk writes in runs with their
// flush reads, byte transfers at any alignment with every mode, rectangles.

#include <cstring>
#include <atomic>
#include <numeric>
#include <thread>

#include "board_memory.h"
#include "driver_fixture.h"
#include "transfers.h"
#include "win/testing.h"

namespace acbtest {
namespace {

constexpr DWORD kData = 0x40200000;  // board memory free for the tests (block aligned)

class MemoryTest : public DriverTest {
 public:
  void SetUp() override {
    DriverTest::SetUp();
    use_recording_boards();
  }
  void start(zwin::kernel::pci::SlotConfig slot = board_slot()) {
    boards({slot});
    h_ = open("acb1");
    ASSERT_NE(h_, INVALID_HANDLE_VALUE);
    recorder().take();
  }
  RecordingBoard& recorder() { return static_cast<RecordingBoard&>(board()); }

  DWORD read_value(DWORD code, DWORD address, DWORD* value) {
    DWORD status = kUntouched;
    AcbReadValueBlock block{&status, address, value};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }
  DWORD write_value(DWORD code, DWORD address, DWORD value) {
    DWORD status = kUntouched;
    AcbWriteValueBlock block{&status, address, value};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }
  DWORD transfer(DWORD code, DWORD address, void* buffer, DWORD count, DWORD mode = 0) {
    DWORD status = kUntouched;
    AcbTransferBlock block{&status, address, buffer, count, mode};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }
  DWORD image(DWORD code, DWORD address, void* buffer, DWORD bytes_per_row, DWORD rows, DWORD from_pitch,
              DWORD to_pitch, DWORD mode = 0) {
    DWORD status = kUntouched;
    AcbImageBlock block{&status, address, buffer, bytes_per_row, rows, from_pitch, to_pitch, mode};
    EXPECT_TRUE(control(h_, code, block));
    return status;
  }
  // Board bytes k: (k * 7 + 1) & 0xFF from `address` on.
  std::vector<uint8_t> fill(DWORD address, size_t bytes) {
    std::vector<uint8_t> pattern(bytes);
    for (size_t k = 0; k < bytes; ++k) pattern[k] = static_cast<uint8_t>(k * 7 + 1);
    board().write_bytes(address, pattern.data(), bytes);
    return pattern;
  }
  std::vector<uint8_t> board_bytes(DWORD address, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    board().read_bytes(address, out.data(), bytes);
    return out;
  }

  HANDLE h_ = INVALID_HANDLE_VALUE;
};

TEST_F(MemoryTest, WordsAndDwordsAreBigEndianCells) {
  start();
  const uint8_t cell[4] = {0x12, 0x34, 0x56, 0x78};
  board().write_bytes(0x40000800, cell, 4);
  struct Case {
    DWORD code, address, value;
  } reads[] = {
      {IOCTL_ACB_READ_WORD, 0x40000800, 0x1234}, {IOCTL_ACB_READ_WORD, 0x40000801, 0x1234},
      {IOCTL_ACB_READ_WORD, 0x40000802, 0x5678}, {IOCTL_ACB_READ_WORD, 0x40000803, 0x5678},
      {IOCTL_ACB_READ_DWORD, 0x40000800, 0x12345678}, {IOCTL_ACB_READ_DWORD, 0x40000803, 0x12345678},
      {IOCTL_ACB_READ_DWORD, 0x00000800, 0x12345678},  // the top four bits select nothing
  };
  for (const Case& c : reads) {
    DWORD value = 0xEEEEEEEE;
    EXPECT_EQ(read_value(c.code, c.address, &value), 0u);
    EXPECT_EQ(value, c.value) << std::hex << c.address;
  }
  // A word 0xFFFF arrives zero-extended.
  board().write16(0x40000804, 0xFFFF);
  DWORD value = 0xEEEEEEEE;
  EXPECT_EQ(read_value(IOCTL_ACB_READ_WORD, 0x40000804, &value), 0u);
  EXPECT_EQ(value, 0x0000FFFFu);
  // A word write keeps the cell's other half.
  EXPECT_EQ(write_value(IOCTL_ACB_WRITE_WORD, 0x40000800, 0xABCD1234), 0u);
  EXPECT_EQ(board_bytes(0x40000800, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(write_value(IOCTL_ACB_WRITE_WORD, 0x40000802, 0x9ABC), 0u);
  EXPECT_EQ(board_bytes(0x40000800, 4), (std::vector<uint8_t>{0x12, 0x34, 0x9A, 0xBC}));
  EXPECT_EQ(write_value(IOCTL_ACB_WRITE_DWORD, 0x40000808, 0xCAFEF00D), 0u);
  EXPECT_EQ(board_bytes(0x40000808, 4), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
  // A dword write pushes the posted writes first with a read of 0x40000004.
  recorder().take();
  write_value(IOCTL_ACB_WRITE_DWORD, 0x4000080C, 1);
  EXPECT_EQ(recorder().take(), (std::vector<WindowAccess>{{'r', 4, 4}, {'w', 0x80C, 4}}));
}

TEST_F(MemoryTest, SingleValueOutPointersThatRefuseAreSkipped) {
  start();
  DWORD status = kUntouched;
  AcbReadValueBlock block{&status, 0x40000800, reinterpret_cast<DWORD*>(8)};
  ASSERT_TRUE(control(h_, IOCTL_ACB_READ_WORD, block));
  EXPECT_EQ(status, 0u);
}

TEST_F(MemoryTest, BoardAddressesWrapInsideTheWindow) {
  start();
  const uint64_t window = board().memory_window_bytes();
  board().write32(0x40000810, 0x11223344);
  DWORD value = 0;
  EXPECT_EQ(read_value(IOCTL_ACB_READ_DWORD, static_cast<DWORD>(0x40000810 + window), &value), 0u);
  EXPECT_EQ(value, 0x11223344u);
  // A run across the window's end continues at its start.
  std::vector<uint8_t> bytes(16, 0x5A);
  EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, static_cast<DWORD>(0x40000000 + window - 8), bytes.data(), 16), 0u);
  EXPECT_EQ(board_bytes(0x40000000, 8), std::vector<uint8_t>(8, 0x5A));
}

// Reads from 512 cells on go by the board's DMA when mailbox 1 names a
// descriptor list; shorter ones, and any on a board without DMA, by the
// processor. The data is the same either way.
TEST_F(MemoryTest, BulkReadsUseTheDmaFrom512Cells) {
  start();
  struct Case {
    DWORD cells;
    bool by_dma;
  } cases[] = {{511, false}, {512, true}, {2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    std::vector<uint8_t> pattern = fill(kData, c.cells * 4);
    std::vector<uint8_t> host(c.cells * 4 + 64, 0xEE);
    acb::AcbBoardContext& ctx = *context(1);
    WRITE_REGISTER_ULONG(ctx.registers.base + acb::kMailbox2 / 4, 0);
    EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, host.data(), c.cells * 4), 0u);
    EXPECT_EQ(0, std::memcmp(host.data(), pattern.data(), pattern.size()));
    EXPECT_EQ(host[c.cells * 4], 0xEE);
    EXPECT_EQ(board().register_value(acbboard::kMailbox2) != 0, c.by_dma);
  }
}

TEST_F(MemoryTest, ABoardWithoutDmaCopiesEveryRead) {
  auto slot = board_slot();
  slot.properties["Dma"] = "0";
  start(slot);
  std::vector<uint8_t> pattern = fill(kData, 2048);  // 512 cells
  std::vector<uint8_t> host(2048);
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, host.data(), 2048), 0u);
  EXPECT_EQ(host, pattern);
  EXPECT_EQ(board().register_value(acbboard::kMailbox2), 0u);
}

// The descriptors the driver leaves in the board's list area show how it
// chunked the read: at host pages, at 1024-byte board blocks, and with the
// cells near a block's end copied by the processor.
TEST_F(MemoryTest, DmaChunksFollowPagesAndBlocks) {
  start();
  struct Descriptor {
    ULONG host, board, bytes, next;
  };
  auto descriptors = [&](size_t n) {
    std::vector<Descriptor> out(n);
    board().read_bytes(acbboard::kDmaList, out.data(), n * sizeof(Descriptor));
    return out;
  };
  std::vector<uint8_t> pattern = fill(kData, 0x1000 * 3);
  alignas(4096) static uint8_t host[0x1000 * 4];
  // The host buffer starts 4 bytes before a page end: a first chunk of one cell.
  uint8_t* at = host + 0x1000 - 4;
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, at, 0x800), 0u);
  EXPECT_EQ(0, std::memcmp(at, pattern.data(), 0x800));
  std::vector<Descriptor> d = descriptors(3);
  EXPECT_EQ(d[0].bytes, 4u);
  EXPECT_EQ(d[0].board, kData);
  EXPECT_EQ(d[0].next, (acbboard::kDmaList + 16) | 8);
  // Then up to the block's end, less the two cells the processor takes.
  EXPECT_EQ(d[1].board, kData + 4);
  EXPECT_EQ(d[1].bytes, 0x400u - 4 - 8);
  // A page-aligned buffer at a block boundary: each block's chunk ends at the
  // block's end and leaves its last two cells to the processor.
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, host, 0x800), 0u);
  EXPECT_EQ(0, std::memcmp(host, pattern.data(), 0x800));
  d = descriptors(2);
  EXPECT_EQ(d[0].bytes, 0x400u - 8);
  EXPECT_EQ(d[1].board, kData + 0x400);
  EXPECT_EQ(d[1].bytes, 0x400u - 8);
  EXPECT_EQ(d[1].next & 0xF, 0xEu);  // the last descriptor ends the list
}

TEST_F(MemoryTest, ADmaThatNeverFinishesIsReported) {
  zwin_test_clock_set(0);
  auto slot = board_slot();
  slot.properties["DmaStalls"] = "1";
  start(slot);
  fill(kData, 4096);
  std::vector<uint8_t> host(4096);
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, host.data(), 4096), ACB_STATUS_DMA_TIMEOUT);
}

// A bulk write goes in runs up to each 1024-byte block's end, each whole run
// followed by a read of the next cell of the window, after a first read of
// 0x40000004.
TEST_F(MemoryTest, BulkWritesGoInRunsWithFlushReads) {
  start();
  std::vector<uint8_t> data(600 * 4);
  std::iota(data.begin(), data.end(), uint8_t{0});
  recorder().take();
  // The cell writer itself: runs of 256, 256 and 88 cells, a flush read of
  // the window's next cell after each of the first two.
  {
    zwin::kernel::ThreadScope scope;
    acb::AcbxWrite309xPCINDword(*context(1), data.data(), kData, 600);
  }
  const uint64_t at = kData & 0x0FFFFFFF;
  EXPECT_EQ(recorder().take(), (std::vector<WindowAccess>{{'r', 4, 4},
                                                         {'w', at, 1024},
                                                         {'r', 0, 4},
                                                         {'w', at + 1024, 1024},
                                                         {'r', 4, 4},
                                                         {'w', at + 2048, 352}}));
  EXPECT_EQ(board_bytes(kData, 2400), data);
  // A byte write hands the cell writer runs of at most 512 words.
  std::vector<uint8_t> more(2400, 0x77);
  EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, kData, more.data(), 2400), 0u);
  EXPECT_EQ(recorder().take(), (std::vector<WindowAccess>{{'r', 4, 4},
                                                         {'w', at, 1024},
                                                         {'r', 0, 4},
                                                         {'r', 4, 4},
                                                         {'w', at + 1024, 1024},
                                                         {'r', 0, 4},
                                                         {'r', 4, 4},
                                                         {'w', at + 2048, 352}}));
  EXPECT_EQ(board_bytes(kData, 2400), more);
  // From the middle of a block: the first run ends at the block's end.
  EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, kData + 0x3F0, data.data(), 32), 0u);
  EXPECT_EQ(recorder().take(), (std::vector<WindowAccess>{{'r', 4, 4}, {'w', at + 0x3F0, 16}, {'r', 0, 4},
                                                         {'w', at + 0x400, 16}}));
}

TEST_F(MemoryTest, OddStartsAndEndsGoThroughTheirWords) {
  start();
  std::vector<uint8_t> pattern = fill(kData, 16);
  // A 1-byte read at an odd address stores that byte and nothing else.
  uint8_t host[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData + 5, host, 1), 0u);
  EXPECT_EQ(host[0], pattern[5]);
  EXPECT_EQ(host[1], 0xEE);
  // An odd start and an odd end.
  uint8_t run[7];
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData + 3, run, 7), 0u);
  EXPECT_EQ(0, std::memcmp(run, pattern.data() + 3, 7));
  // A 3-byte write at an odd address: the odd byte through its word, one
  // whole word, and the byte after the last one stays.
  const uint8_t three[3] = {0xA1, 0xA2, 0xA3};
  EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, kData + 9, const_cast<uint8_t*>(three), 3), 0u);
  std::vector<uint8_t> expected(pattern);
  expected[9] = 0xA1;
  expected[10] = 0xA2;
  expected[11] = 0xA3;
  EXPECT_EQ(board_bytes(kData, 16), expected);
  // An even start with an odd count.
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, kData + 2, const_cast<uint8_t*>(five), 5), 0u);
  EXPECT_EQ(board_bytes(kData + 1, 7), (std::vector<uint8_t>{expected[1], 1, 2, 3, 4, 5, expected[7]}));
  // Nothing to move.
  EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData, nullptr, 0), 0u);
}

uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
  return r;
}

TEST_F(MemoryTest, ModesTransformEveryByteBothWays) {
  start();
  struct Case {
    DWORD mode;
    uint8_t (*expect)(uint8_t);
  } cases[] = {
      {0, [](uint8_t b) { return b; }},
      {1, [](uint8_t b) { return static_cast<uint8_t>(~b); }},
      {2, [](uint8_t b) { return reversed(b); }},
      {3, [](uint8_t b) { return static_cast<uint8_t>(~reversed(b)); }},
      {4, [](uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }},
      {5, [](uint8_t b) { return static_cast<uint8_t>(~(b << 4 | b >> 4)); }},
      {6, [](uint8_t b) { return b; }},
      {8, [](uint8_t b) { return reversed(b); }},                          // bit 3 toggles bit 1: mode 2
      {9, [](uint8_t b) { return static_cast<uint8_t>(~reversed(b)); }},  // the same as mode 3
      {10, [](uint8_t b) { return b; }},                                   // mode 0
  };
  // Large enough to go by DMA into the locked buffer, with odd ends.
  const DWORD count = 4099;
  std::vector<uint8_t> pattern = fill(kData, count + 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<uint8_t> host(count);
    EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData + 1, host.data(), count, c.mode), 0u);
    bool all = true;
    for (DWORD k = 0; k < count; ++k) all = all && host[k] == c.expect(pattern[k + 1]);
    EXPECT_TRUE(all);
    // A short read through the driver buffer gives the same.
    uint8_t few[5];
    EXPECT_EQ(transfer(IOCTL_ACB_READ_N, kData + 1, few, 5, c.mode), 0u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(few[k], c.expect(pattern[k + 1]));
    // Writing transforms the same way.
    const uint8_t source[5] = {0x01, 0x12, 0x80, 0xF0, 0x3C};
    EXPECT_EQ(transfer(IOCTL_ACB_WRITE_N, kData + 0x2001, const_cast<uint8_t*>(source), 5, c.mode), 0u);
    std::vector<uint8_t> written = board_bytes(kData + 0x2001, 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(written[k], c.expect(source[k]));
  }
  // Mode 7 has no table: runs move unchanged, single odd bytes are complemented.
  EXPECT_EQ(acb::AcbChangeByte(0x0F, 7), 0xF0);
  EXPECT_EQ(acb::AcbChangeByte(0x0F, 6), 0x0F);
}

TEST_F(MemoryTest, RectanglesMoveRowByRowOrAsOneRun) {
  start();
  std::vector<uint8_t> pattern = fill(kData, 2048);
  struct Case {
    DWORD bytes_per_row, rows, board_pitch, host_pitch;
  } cases[] = {
      {100, 10, 100, 100},  // rows back to back on both sides: one run
      {100, 10, 128, 100},
      {100, 10, 128, 112},
      {100, 37, 0, 100},  // a pitch of 0: rows counts bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.board_pitch << "/" << c.host_pitch);
    std::vector<uint8_t> host(2048, 0xEE);
    EXPECT_EQ(image(IOCTL_ACB_READ_IMAGE, kData, host.data(), c.bytes_per_row, c.rows, c.board_pitch, c.host_pitch),
              0u);
    if (c.board_pitch == 0) {
      EXPECT_EQ(0, std::memcmp(host.data(), pattern.data(), c.rows));
      EXPECT_EQ(host[c.rows], 0xEE);
      continue;
    }
    for (DWORD row = 0; row < c.rows; ++row) {
      EXPECT_EQ(0, std::memcmp(host.data() + row * c.host_pitch, pattern.data() + row * c.board_pitch,
                               c.bytes_per_row));
      if (c.host_pitch > c.bytes_per_row) {
        EXPECT_EQ(host[row * c.host_pitch + c.bytes_per_row], 0xEE);
      }
    }
  }
  // Back the other way, host pitch first.
  std::vector<uint8_t> host(10 * 112);
  for (size_t k = 0; k < host.size(); ++k) host[k] = static_cast<uint8_t>(k);
  EXPECT_EQ(image(IOCTL_ACB_WRITE_IMAGE, kData + 0x1000, host.data(), 100, 10, 112, 128), 0u);
  for (DWORD row = 0; row < 10; ++row) {
    EXPECT_EQ(board_bytes(kData + 0x1000 + row * 128, 100),
              std::vector<uint8_t>(host.begin() + row * 112, host.begin() + row * 112 + 100));
  }
  // A board address that is not a multiple of 8 moves nothing.
  std::vector<uint8_t> untouched(64, 0xEE);
  EXPECT_EQ(image(IOCTL_ACB_READ_IMAGE, 0x40201004, untouched.data(), 8, 2, 8, 8), ACB_STATUS_BAD_CALLER_MEMORY);
  EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0xEE));
}

TEST_F(MemoryTest, CallerBuffersThatRefuseEndTheTransfer) {
  start();
  fill(kData, 64);
  const char* read_only = "read-only text of the program, 32";
  struct Case {
    DWORD code;
    void* buffer;
    DWORD count;
  } cases[] = {
      {IOCTL_ACB_READ_N, const_cast<char*>(read_only), 16},
      {IOCTL_ACB_READ_N, reinterpret_cast<void*>(0x10), 16},
      {IOCTL_ACB_WRITE_N, reinterpret_cast<void*>(0x10), 16},
      {IOCTL_ACB_WRITE_N, reinterpret_cast<void*>(0x11), 3},
      {IOCTL_ACB_READ_N, const_cast<ULONG*>(context(1)->memory.base), 16},  // the device's own window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transfer(c.code, kData, c.buffer, c.count), ACB_STATUS_BAD_CALLER_MEMORY) << c.buffer;
  }
  // An image row that fails ends the rectangle with its status.
  EXPECT_EQ(image(IOCTL_ACB_READ_IMAGE, kData, reinterpret_cast<void*>(0x10), 8, 4, 16, 16),
            ACB_STATUS_BAD_CALLER_MEMORY);
}

}  // namespace
}  // namespace acbtest

namespace acbtest {
namespace {

// Threads move data on two boards at once, each in its own area, by DMA and
// by the processor; every byte arrives where it was sent.
TEST_F(MemoryTest, ThreadsOnTwoBoardsKeepTheirData) {
  boards({board_slot(), board_slot()});
  HANDLE handles[2] = {open("acb1"), open("acb2")};
  ASSERT_NE(handles[1], INVALID_HANDLE_VALUE);
  constexpr int kThreads = 6;
  constexpr int kRounds = 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HANDLE h = handles[t % 2];
      const DWORD area = kData + 0x10000 * static_cast<DWORD>(t) + static_cast<DWORD>(t);  // odd starts too
      const DWORD bytes = t < 2 ? 5000 : 777;
      std::vector<uint8_t> out(bytes), in(bytes);
      for (int round = 0; round < kRounds; ++round) {
        for (DWORD k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(k * 13 + round + t);
        DWORD status = kUntouched;
        AcbTransferBlock write{&status, area, out.data(), bytes, 0};
        DWORD returned = 0;
        DeviceIoControl(h, IOCTL_ACB_WRITE_N, &write, sizeof write, nullptr, 0, &returned, nullptr);
        if (status != 0) ++failures;
        AcbTransferBlock read{&status, area, in.data(), bytes, 0};
        DeviceIoControl(h, IOCTL_ACB_READ_N, &read, sizeof read, nullptr, 0, &returned, nullptr);
        if (status != 0 || in != out) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace acbtest
