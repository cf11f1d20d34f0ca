// Command blocks, board memory and the driver's records through a running
// board, with the records the back end hands the host log.

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "access_fixture.h"

namespace acbtest {
namespace {

using acbaccess::kBadParameter;

constexpr DWORD kData = 0x40200000;  // board memory free for the tests

struct LogRecord {
  DWORD type;
  DWORD board;
  const BYTE* pcb;
  AcbStatus status;
  bool operator==(const LogRecord&) const = default;
};
std::vector<LogRecord> g_records;

void record(DWORD type, DWORD board, const BYTE* pcb, AcbStatus status) {
  g_records.push_back({type, board, pcb, status});
}

// A command block in the caller's memory: head, parameters, answer.
struct Block {
  alignas(8) BYTE bytes[424] = {};
  Block(WORD command, WORD flags, std::vector<DWORD> parameters = {}) {
    head().pcbClass = 346;
    head().command = command;
    head().flags = flags;
    head().parameterBytes = static_cast<WORD>(parameters.size() * 4);
    if (!parameters.empty()) std::memcpy(bytes + 40, parameters.data(), parameters.size() * 4);
  }
  AcbPcbHead& head() { return *reinterpret_cast<AcbPcbHead*>(bytes); }
  DWORD answer_dword(size_t k) const {
    DWORD v;
    std::memcpy(&v, bytes + 40 + reinterpret_cast<const AcbPcbHead*>(bytes)->parameterBytes + 4 * k, 4);
    return v;
  }
};

class BlocksTest : public AccessTest {
 public:
  void SetUp() override {
    AccessTest::SetUp();
    g_records.clear();
  }
  void hook() { ASSERT_EQ(acbaccess::install_log_hook(record), 0u); }
};

TEST_F(BlocksTest, ExecuteWithWaitBringsTheAnswer) {
  running_board();
  hook();
  Block b(56, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(AcbExecutePCB(1, b.bytes, 5), 0u);
  EXPECT_EQ(b.head().done, 1u);
  EXPECT_EQ(b.answer_dword(0), 11u);          // board type
  EXPECT_EQ(b.answer_dword(2), 0x2000000u);   // memory size, first bank
  EXPECT_EQ(g_records, (std::vector<LogRecord>{{0, 1, b.bytes, 0}, {1, 1, b.bytes, 0}}));
}

// An update of a finished block answers 0 and writes a type-4 record without
// asking the driver: it does so even for a board that is closed.
TEST_F(BlocksTest, UpdateOfAFinishedBlockSendsNothing) {
  running_board();
  Block b(56, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(AcbExecutePCB(1, b.bytes, 5), 0u);
  ASSERT_EQ(AcbClose(1), 0u);
  hook();
  EXPECT_EQ(AcbUpdatePCB(1, b.bytes), 0u);
  EXPECT_EQ(g_records, (std::vector<LogRecord>{{4, 1, b.bytes, 0}}));
  Block fresh(56, ACB_PCB_FLAG_WAIT);
  EXPECT_EQ(AcbUpdatePCB(1, fresh.bytes), kBadParameter);  // this one is sent, to a closed board
}

// Blocks the board answers later: an update before the answer, a wait for
// any, an update that collects the answer (its record carries the board's
// status from the block), a wait for one, a wait with nothing outstanding.
TEST_F(BlocksTest, BlocksAnsweredLaterThroughUpdateAndWait) {
  running_board();
  os().set_command(200, [](const acbboard::OsCommand&) { return std::optional<acbboard::OsAnswer>(); });
  hook();
  Block first(200, 0);
  Block second(200, 0);
  ASSERT_EQ(AcbExecutePCB(1, first.bytes, 0), 0u);
  ASSERT_EQ(AcbExecutePCB(1, second.bytes, 0), 0u);
  EXPECT_EQ(AcbUpdatePCB(1, first.bytes), 0u);
  EXPECT_EQ(first.head().done, 0u);
  acbboard::OsAnswer answer;
  answer.status = 0x20001003;
  ASSERT_TRUE(os().answer(board(), first.head().sequence, answer));
  EXPECT_EQ(AcbWaitOnAnyPCB(1, 5), 0u);
  EXPECT_EQ(AcbUpdatePCB(1, first.bytes), 0u);
  EXPECT_EQ(first.head().done, 1u);
  EXPECT_EQ(first.head().answerStatus, 0x20001003u);
  ASSERT_TRUE(os().answer(board(), second.head().sequence, acbboard::OsAnswer{}));
  EXPECT_EQ(AcbWaitOnPCB(1, second.bytes, 5), 0u);
  EXPECT_EQ(second.head().done, 1u);
  EXPECT_EQ(AcbWaitOnAnyPCB(1, 1), ACB_STATUS_NO_OUTSTANDING_BLOCK);
  EXPECT_EQ(AcbRemovePCB(1, second.bytes), 0u);  // no record
  const std::vector<LogRecord> expected{
      {0, 1, first.bytes, 0},  {1, 1, first.bytes, 0},  {0, 1, second.bytes, 0}, {1, 1, second.bytes, 0},
      {3, 1, first.bytes, 0},  {7, 1, nullptr, 0},      {3, 1, first.bytes, 0x20001003},
      {2, 1, second.bytes, 0}, {7, 1, nullptr, ACB_STATUS_NO_OUTSTANDING_BLOCK}};
  EXPECT_EQ(g_records, expected);
}

TEST_F(BlocksTest, BoardMemoryThroughCommandBlocks) {
  running_board();
  DWORD address = 0xDEAD;
  ASSERT_EQ(AcbAllocMem(1, &address, 1000), 0u);
  EXPECT_GE(address, board().settings().first_free);
  DWORD second = 0;
  ASSERT_EQ(AcbAllocMem(1, &second, 16), 0u);
  EXPECT_NE(second, address);
  EXPECT_EQ(AcbReleaseMem(1, address), 0u);
  EXPECT_NE(AcbReleaseMem(1, address), 0u);  // the board knows it no more
  // Answered with address 0: out of board memory, and 0 stored.
  second = 0xDEAD;
  EXPECT_EQ(AcbAllocMem(1, &second, 0x7FFFFFF0), 0x40001011u);
  EXPECT_EQ(second, 0u);
  // The board's answer comes back unchanged: it holds no file 0x1234.
  EXPECT_EQ(AcbDeleteFile(1, 0x1234), acbboard::kOsNoMemoryFile);
  std::vector<acbboard::OsCommand> taken = os().taken();
  ASSERT_FALSE(taken.empty());
  const acbboard::OsCommand& del = taken.back();
  EXPECT_EQ(del.code, 9u);
  EXPECT_EQ(del.pcb_class, 346u);
  ASSERT_EQ(del.parameters.size(), 12u);
  EXPECT_EQ(del.parameter(0), 0x1234u);
  EXPECT_EQ(del.parameter(4), 1u);
  EXPECT_EQ(del.parameter(8), 0u);
  // A failed execution leaves the out value alone.
  address = 0xDEAD;
  EXPECT_EQ(AcbAllocMem(2, &address, 16), kBadParameter);
  EXPECT_EQ(address, 0xDEADu);
  EXPECT_EQ(AcbAllocMem(1, nullptr, 16), kBadParameter);
}

TEST_F(BlocksTest, BoardMemoryReadAndWritten) {
  running_board();
  ASSERT_EQ(AcbWriteDword(1, 0x12345678, kData), 0u);
  DWORD dword = 0;
  ASSERT_EQ(AcbReadDword(1, kData, &dword), 0u);
  EXPECT_EQ(dword, 0x12345678u);
  EXPECT_EQ(board().read32(kData), 0x12345678u);
  ASSERT_EQ(AcbWriteWord(1, 0xABCD, kData + 0x40), 0u);  // the value before the address
  WORD word = 0;
  ASSERT_EQ(AcbReadWord(1, kData + 0x40, &word), 0u);
  EXPECT_EQ(word, 0xABCDu);

  std::vector<BYTE> out(64);
  std::iota(out.begin(), out.end(), 1);
  std::vector<BYTE> in(64);
  ASSERT_EQ(AcbWriteNByte(1, out.data(), kData + 0x400, 64), 0u);
  ASSERT_EQ(AcbReadNByte(1, kData + 0x400, in.data(), 64), 0u);
  EXPECT_EQ(in, out);
  std::fill(in.begin(), in.end(), 0);
  ASSERT_EQ(AcbReadNWord(1, kData + 0x400, in.data(), 16), 0u);  // 16 words are 32 bytes
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 32, out.begin()));
  EXPECT_EQ(in[32], 0u);
  ASSERT_EQ(AcbWriteNWord(1, out.data() + 32, kData + 0x800, 16), 0u);
  ASSERT_EQ(AcbQReadNByte(1, kData + 0x800, in.data(), 32, ACB_MODE_COMPLEMENT), 0u);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(in[k], static_cast<BYTE>(~out[32 + k])) << k;
  ASSERT_EQ(AcbQWriteNByte(1, out.data(), kData + 0xC00, 4, ACB_MODE_COMPLEMENT), 0u);
  EXPECT_EQ(board().read32(kData + 0xC00), 0xFEFDFCFBu);

  // A rectangle of 3 rows of 8 bytes, 16 bytes apart on the board, 8 apart here.
  ASSERT_EQ(AcbWriteImage(1, out.data(), kData + 0x1000, 8, 3, 8, 16, 0), 0u);
  std::vector<BYTE> image(24);
  ASSERT_EQ(AcbReadImage(1, kData + 0x1000, image.data(), 8, 3, 16, 8, 0), 0u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));
  std::vector<BYTE> row(16);
  ASSERT_EQ(AcbReadNByte(1, kData + 0x1000, row.data(), 16), 0u);
  EXPECT_TRUE(std::equal(row.begin(), row.begin() + 8, out.begin()));
}

TEST_F(BlocksTest, RecordsOfTheDriverAndTheBoardOs) {
  running_board();
  DWORD figures[4] = {};
  ASSERT_EQ(AcbGetMemoryStats(1, &figures[0], &figures[1], &figures[2], &figures[3]), 0u);
  EXPECT_EQ(figures[0], 0x1000000u);  // bytes / 2
  EXPECT_EQ(figures[1], 0x100000u);
  DWORD free_figures[4] = {};
  EXPECT_EQ(AcbGetFreeMemoryStats(1, &free_figures[0], &free_figures[1], &free_figures[2], &free_figures[3]), 0u);
  WORD state = 0;
  ASSERT_EQ(AcbGetSCBState(1, &state), 0u);
  EXPECT_EQ(state, 2u);
  DWORD status = 0xFFFF;
  ASSERT_EQ(AcbGetSCBStatus(1, &status), 0u);
  EXPECT_EQ(status, 0u);
  BYTE scb[48] = {};
  ASSERT_EQ(AcbGetSCB(1, scb), 0u);
  EXPECT_NE(std::count(scb, scb + 48, 0), 48);
  BYTE options[16] = {};
  ASSERT_EQ(AcbGetOptions(1, options), 0u);
  options[4] = 0x5A;
  ASSERT_EQ(AcbPutOptions(1, options), 0u);
  BYTE again[16] = {};
  ASSERT_EQ(AcbGetOptions(1, again), 0u);
  EXPECT_EQ(std::memcmp(options, again, 16), 0);
  AcbBitByteRecord bits{};
  ASSERT_EQ(AcbBitByte(1, &bits), 0u);
  EXPECT_NE(bits.unitsPerByte, 0u);
  EXPECT_EQ(AcbPutSCBBoard(1, 1), 0u);
  EXPECT_EQ(AcbSetDriverEnvironment(1, 1), 0u);
  EXPECT_EQ(AcbConditionalSwap(scb, "4b", 0), 0u);
  EXPECT_EQ(AcbStartACBOS(1), AcbStartACBOS(1));  // reaches the driver each time
  EXPECT_EQ(AcbResetACBOS(1), 0u);
  EXPECT_EQ(AcbClearMemory(1), 0u);
}

// Every operation on a board that is not open, or out of the table's range,
// is refused by the platform as a request on no device.
TEST_F(BlocksTest, BoardsThatAreNotOpen) {
  running_board();
  BYTE buffer[64] = {};
  DWORD value = 0;
  WORD word = 0;
  for (DWORD b : {0u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
    EXPECT_EQ(AcbExecutePCB(b, buffer, 1), kBadParameter);
    EXPECT_EQ(AcbReadDword(b, kData, &value), kBadParameter);
    EXPECT_EQ(AcbReadWord(b, kData, &word), kBadParameter);
    EXPECT_EQ(AcbWriteNByte(b, buffer, kData, 4), kBadParameter);
    EXPECT_EQ(AcbGetSCBState(b, &word), kBadParameter);
    EXPECT_EQ(AcbInitACBOS(b), kBadParameter);
    EXPECT_EQ(AcbClearMemory(b), kBadParameter);
    EXPECT_EQ(AcbWaitOnAnyPCB(b, 1), kBadParameter);
  }
}

}  // namespace
}  // namespace acbtest
