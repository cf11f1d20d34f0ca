// The host command log, written through its record writer and read back by
// the reader of the file format in log_reader.h.

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "acb/device_interface.h"
#include "host_log.h"
#include "log_reader.h"
#include "test_files.h"
#include "win/path.h"
#include "win/testing.h"

namespace {

using namespace acbtest::logfile;
using acbaccess::write_log_record;

constexpr char kLogName[] = "C:\\host.log";
constexpr AcbStatus kCannotOpenFile = 0x40001010;

// A command block with room for full parameter and answer areas, so that a
// read past them is caught.
struct Block {
  // The size is a 40-byte head, 192 bytes of parameters and 192 of answer data, 424 in all.
  std::vector<BYTE> bytes = std::vector<BYTE>(40 + 192 + 192);
  AcbPcbHead& head() { return *reinterpret_cast<AcbPcbHead*>(bytes.data()); }
  const BYTE* data() const { return bytes.data(); }
  BYTE* parameters() { return bytes.data() + 40; }
};

// Stores parameter_bytes in the head as given but fills at most 192 bytes, so a caller can ask for
// a malformed block (0xFFFF) without this helper writing outside the 424 bytes. The fill counts up
// from 0xA0, so a copied parameter area shows any shift.
Block command_block(WORD command, DWORD sequence, WORD parameter_bytes) {
  Block b;
  b.head().pcbClass = 346;
  b.head().command = command;
  b.head().parameterBytes = parameter_bytes;
  b.head().flags = ACB_PCB_FLAG_WAIT;
  b.head().sequence = sequence;
  for (WORD i = 0; i < parameter_bytes && i < 192; ++i) b.parameters()[i] = static_cast<BYTE>(0xA0 + i);
  return b;
}

// Marks the block done and fills in its answer. The answer data have no fixed place: they follow
// the parameters, counted as 192 at most, so 6 parameter bytes put them at offset 46. The head's
// parameterBytes must therefore be set before this runs, as command_block does.
void answer(Block& b, DWORD answer_status, WORD answer_bytes) {
  b.head().answer0 = 0x11111111;
  b.head().answerStatus = answer_status;
  b.head().answer2 = 0x22222222;
  b.head().answerBytes = answer_bytes;
  b.head().answer4 = 0x3333;
  b.head().done = 1;
  BYTE* data = b.parameters() + (b.head().parameterBytes < 192 ? b.head().parameterBytes : 192);
  for (WORD i = 0; i < answer_bytes && i < 192; ++i) data[i] = static_cast<BYTE>(0x50 + i);
}

class HostLog : public testing::Test {
 protected:
  // The test clock is set by hand, so the ticks in header and records can be compared exactly.
  void SetUp() override { zwin_test_clock_set(70000); }
  // The log belongs to the process, not to the fixture, and its starts are counted. A start left
  // over from one test would make the next test's start keep the old file, level and size.
  // Stopping a stopped log returns 0, so surplus stops do no harm.
  void TearDown() override {
    for (int i = 0; i < 8; ++i) AcbHostLog(1, 0, nullptr, 0, 0);  // stop however many starts a test left
    zwin_test_clock_release();
  }
  static AcbStatus start(DWORD level = 0, DWORD size = 0, const char* name = kLogName) {
    return AcbHostLog(0, level, name, size, 0);
  }
};

TEST_F(HostLog, HeaderGivesTheStartTickAndTheLimitOfTheRecordArea) {
  struct Case {
    DWORD size;
    DWORD limit;
  };
  // The limit is the size less the 16-byte file header, so 1024 gives 1008. A size below 56 gives
  // limit 0, which means the file grows without wrapping; 56 is the smallest size that gives a
  // limit, 40.
  constexpr Case kCases[] = {{0, 0}, {55, 0}, {56, 40}, {1024, 1008}, {0x10000, 0xFFF0}};
  for (const Case& c : kCases) {
    ASSERT_EQ(start(0, c.size), 0u);
    const LogFile log = read_log(kLogName);
    EXPECT_EQ(log.size, 16u) << c.size;
    EXPECT_EQ(log.magic, 0xDDAA2211u);
    EXPECT_EQ(log.tick, 70000u);
    EXPECT_EQ(log.version, 10000u);
    EXPECT_EQ(log.limit, c.limit) << c.size;
    // Without this stop the next start would just raise the count and keep the previous size.
    AcbHostLog(1, 0, nullptr, 0, 0);
  }
}

TEST_F(HostLog, ExecuteRecordsCarryTheIssuedBlockAndAnswersWhenAnswered) {
  ASSERT_EQ(start(), 0u);
  Block b = command_block(56, 0x1234, 6);
  // An issued record holds 12 bytes of the head from offset 8, then the parameters from offset 40.
  // The answer fields from offset 20 on are left out.
  const std::string issued_block = std::string(reinterpret_cast<const char*>(b.data() + 8), 12) + "\xA0\xA1\xA2\xA3\xA4\xA5";
  write_log_record(acbaccess::kLogExecuting, 2, b.data(), 0);
  answer(b, 0, 4);
  zwin_test_clock_advance(5);
  write_log_record(acbaccess::kLogExecuted, 2, b.data(), 0);

  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), 2u);
  const LogRecord& issued = log.records[0];
  EXPECT_EQ(issued.type, 0);
  EXPECT_EQ(issued.flags, 1);
  EXPECT_EQ(issued.number, 1u);
  EXPECT_EQ(issued.board, 2u);
  EXPECT_EQ(issued.command, 56);
  EXPECT_EQ(issued.sequence, 0u) << "the sequence field is for types 1 to 3";
  // The record has 32 bits for the address, so a 64-bit host pointer is compared by its low half.
  EXPECT_EQ(issued.address, static_cast<DWORD>(reinterpret_cast<uintptr_t>(b.data())));
  EXPECT_EQ(issued.tick, 70000u);
  EXPECT_EQ(issued.block, issued_block);
  EXPECT_TRUE(issued.answer.empty());

  const LogRecord& answered = log.records[1];
  EXPECT_EQ(answered.type, 1);
  EXPECT_EQ(answered.flags, 2);
  EXPECT_EQ(answered.number, 2u);
  EXPECT_EQ(answered.sequence, 0x1234u);
  EXPECT_EQ(answered.tick, 70005u);
  // The answer part is the 16 bytes of the head from offset 20, followed by the answer data, here
  // 4 bytes.
  EXPECT_EQ(answered.answer.substr(0, 16), std::string(reinterpret_cast<const char*>(b.data() + 20), 16));
  EXPECT_EQ(answered.answer.substr(16), std::string("\x50\x51\x52\x53"));
}

TEST_F(HostLog, AnswerFollowsOnlyASucceededOperationOnAnAnsweredBlock) {
  struct Case {
    DWORD type;
    bool done;
    AcbStatus status;
    BYTE flags;
  };
  // Flag 2 and an answer need all three conditions: type executed, waited or updated, a done block
  // and status 0. Rows four and five each break one of the last two; the final three rows are
  // types that carry no answer even for a done block.
  constexpr Case kCases[] = {
      {acbaccess::kLogExecuted, true, 0, 2},          {acbaccess::kLogWaited, true, 0, 2},
      {acbaccess::kLogUpdated, true, 0, 2},           {acbaccess::kLogExecuted, false, 0, 0},
      {acbaccess::kLogWaited, true, 0x4000200B, 0},   {acbaccess::kLogAlreadyAnswered, true, 0, 0},
      {acbaccess::kLogWaitedAny, true, 0, 0},         {acbaccess::kLogRemoved, true, 0, 0},
  };
  ASSERT_EQ(start(), 0u);
  for (const Case& c : kCases) {
    Block b = command_block(7, 9, 2);
    if (c.done) answer(b, 0, 2);
    write_log_record(c.type, 0, b.data(), c.status);
  }
  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), std::size(kCases));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(log.records[i].type, kCases[i].type) << i;
    EXPECT_EQ(log.records[i].flags, kCases[i].flags) << i;
    EXPECT_EQ(log.records[i].status, kCases[i].status) << i;
    // 18 is the 16 answer bytes of the head plus the 2 data bytes set above.
    EXPECT_EQ(log.records[i].answer.size(), kCases[i].flags ? 18u : 0u) << i;
  }
}

TEST_F(HostLog, AMalformedBlockIsCopiedNoFurtherThanABlockReaches) {
  ASSERT_EQ(start(), 0u);
  Block b = command_block(5, 1, 0xFFFF);
  write_log_record(acbaccess::kLogExecuting, 0, b.data(), 0);
  answer(b, 0, 0xFFFF);
  write_log_record(acbaccess::kLogExecuted, 0, b.data(), 0);
  const std::string bytes = ztest::read_file(kLogName);
  // Both counts in the head say 0xFFFF, yet each copy stops at 192 bytes. The issued record takes
  // 236 bytes and the answered one 240, which with the file header makes 492.
  EXPECT_EQ(bytes.size(), 16u + (32 + 12 + 192) + (32 + 16 + 192));
}

TEST_F(HostLog, Level1LeavesOutPollsOfUnansweredBlocks) {
  struct Case {
    DWORD level;
    size_t records;
    AcbStatus logged_status;
  };
  // Bit 0 of the level decides: 1 and 3 drop both unanswered polls, 0 and 2 keep them. The logged
  // status is 0 for both, although the first poll passes 0x4000200B, so an update record does not
  // keep that status.
  constexpr Case kCases[] = {{0, 2, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}};
  for (const Case& c : kCases) {
    ASSERT_EQ(start(c.level), 0u);
    Block b = command_block(7, 3, 0);
    write_log_record(acbaccess::kLogUpdated, 1, b.data(), 0x4000200B);
    write_log_record(acbaccess::kLogUpdated, 1, b.data(), 0);
    answer(b, 0, 0);
    write_log_record(acbaccess::kLogUpdated, 1, b.data(), 0);
    const LogFile log = read_log(kLogName);
    ASSERT_EQ(log.records.size(), c.records + 1) << "level " << c.level;
    for (size_t i = 0; i < c.records; ++i) EXPECT_EQ(log.records[i].status, c.logged_status);
    EXPECT_EQ(log.records.back().flags, 2) << "an answered poll is always written";
    EXPECT_EQ(log.records.back().number, c.records + 1) << "a poll left out takes no record number";
    AcbHostLog(1, 0, nullptr, 0, 0);
  }
}

TEST_F(HostLog, StartsAndStopsAreCounted) {
  ASSERT_EQ(start(), 0u);
  ASSERT_EQ(start(1, 4096, "C:\\other.log"), 0u) << "a running log keeps its file and level";
  EXPECT_FALSE(ztest::file_exists("C:\\other.log"));
  EXPECT_EQ(AcbHostLog(1, 0, nullptr, 0, 0), 0u);
  Block b = command_block(7, 3, 0);
  // This poll is unanswered, so level 1 from the second start would have dropped it.
  write_log_record(acbaccess::kLogUpdated, 0, b.data(), 0);  // level 0 still: written
  EXPECT_EQ(AcbHostLog(1, 0, nullptr, 0, 0), 0u);
  write_log_record(acbaccess::kLogExecuting, 0, b.data(), 0);  // stopped: nothing
  EXPECT_EQ(AcbHostLog(1, 0, nullptr, 0, 0), 0u) << "a stop of a stopped log";

  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].type, 3);
  EXPECT_EQ(log.records[1].type, 5);
  EXPECT_EQ(log.records[1].number, 2u);
  EXPECT_EQ(log.records[1].command, 0);
  EXPECT_EQ(log.records[1].address, 0u);
  // Neither record carries block or answer bytes, so each is a bare 32-byte record head. The
  // second is the closing record, written by the stop that brings the count to zero.
  EXPECT_EQ(log.size, 16u + 32 + 32);

  ASSERT_EQ(start(), 0u) << "a new start makes a new, empty file";
  EXPECT_EQ(read_log(kLogName).size, 16u);
}

TEST_F(HostLog, APauseLeavesAGapInTheRecordNumbers) {
  ASSERT_EQ(start(), 0u);
  Block b = command_block(7, 3, 0);
  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  // Type 2 pauses and type 3 resumes. The two records offered in between are not written but still
  // use up numbers 2 and 3, so a reader can tell how many are missing.
  EXPECT_EQ(AcbHostLog(2, 0, nullptr, 0, 0), 0u);
  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  EXPECT_EQ(AcbHostLog(3, 0, nullptr, 0, 0), 0u);
  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  EXPECT_EQ(AcbHostLog(9, 0, nullptr, 0, 0), 0u) << "an unknown type does nothing";

  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].number, 1u);
  EXPECT_EQ(log.records[1].number, 4u);
}

TEST_F(HostLog, ALimitedAreaWrapsWhenFewerThan236BytesRemain) {
  ASSERT_EQ(start(0, 1024), 0u);  // 1008 bytes of records
  Block b = command_block(7, 3, 0);
  // Before the 25th record 1008 - 24 * 32 = 240 bytes remain, enough to write it in place. After
  // it 208 remain, below the 236 that a full issued record needs (32 + 12 + 192).
  for (int i = 0; i < 25; ++i) write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  EXPECT_EQ(read_log(kLogName).size, 16u + 25 * 32) << "208 bytes remain: the next record wraps";

  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  const LogFile log = read_log(kLogName);
  EXPECT_EQ(log.size, 16u + 26 * 32);
  // The wrap marker sits where the 26th record would have gone. It shares number 26 with the
  // record that follows it at the start of the area, so it uses up no number of its own.
  const LogRecord marker = record_at(kLogName, 16 + 25 * 32);
  EXPECT_EQ(marker.type, 6);
  EXPECT_EQ(marker.number, 26u);
  EXPECT_EQ(marker.flags, 0);
  ASSERT_GE(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].type, 4);
  EXPECT_EQ(log.records[0].number, 26u) << "the record itself starts the area again";
  EXPECT_EQ(log.records[1].number, 2u) << "the oldest records are overwritten first";
}

TEST_F(HostLog, ARecordThatRanPastTheLimitMakesTheNextOneWrap) {
  // With 238 bytes free the 236-byte check passes, but a full answered record takes 240 and ends 2
  // bytes past the limit. The room left is then below zero and must still count as too little, or
  // the next record would not wrap.
  ASSERT_EQ(start(0, 16 + 238), 0u);
  Block b = command_block(7, 3, 0);
  answer(b, 0, 192);
  write_log_record(acbaccess::kLogExecuted, 0, b.data(), 0);  // 240 bytes of the 238
  write_log_record(acbaccess::kLogAlreadyAnswered, 0, b.data(), 0);
  const LogRecord marker = record_at(kLogName, 16 + 240);
  EXPECT_EQ(marker.type, 6);
  EXPECT_EQ(marker.number, 2u);
  const LogFile log = read_log(kLogName);
  // The new 32-byte record covers just the start of the old 240-byte one, so what follows it is
  // the middle of old data and is not checked.
  ASSERT_GE(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].type, 4);
  EXPECT_EQ(log.records[0].number, 2u);
}

TEST_F(HostLog, RecordsOfConcurrentThreadsAreWholeAndNumberedOnce) {
  constexpr int kThreads = 8;
  constexpr int kRecordsEach = 150;
  ASSERT_EQ(start(0, 0), 0u);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Command, board and parameter length all derive from the thread's number, so a record mixed
      // from two threads fails the comparisons below.
      Block b = command_block(static_cast<WORD>(t), static_cast<DWORD>(t), static_cast<WORD>(4 * t));
      answer(b, 0, 8);
      for (int i = 0; i < kRecordsEach; ++i) {
        write_log_record(acbaccess::kLogExecuting, static_cast<DWORD>(t), b.data(), 0);
        write_log_record(acbaccess::kLogExecuted, static_cast<DWORD>(t), b.data(), 0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), 2u * kThreads * kRecordsEach) << "every record parses in place";
  std::set<DWORD> numbers;
  for (const LogRecord& r : log.records) {
    numbers.insert(r.number);
    EXPECT_EQ(r.command, r.board);
    EXPECT_EQ(r.type == 0 ? r.block.size() : r.answer.size(), r.type == 0 ? 12u + 4 * r.board : 24u);
  }
  EXPECT_EQ(numbers.size(), log.records.size());
  // No number occurs twice and the highest equals the record count, 2400. The order of the records
  // in the file is left open, as it depends on the threads.
  EXPECT_EQ(*numbers.rbegin(), log.records.size());
}

TEST_F(HostLog, WithoutALimitTheFileOnlyGrows) {
  ASSERT_EQ(start(0, 55), 0u);
  Block b = command_block(7, 3, 192);
  // Each record has the full 236 bytes, so 40 of them would have wrapped in a small limited area.
  for (int i = 0; i < 40; ++i) write_log_record(acbaccess::kLogExecuting, 0, b.data(), 0);
  const LogFile log = read_log(kLogName);
  EXPECT_EQ(log.records.size(), 40u);
  EXPECT_EQ(log.size, 16u + 40 * 236);
}

TEST_F(HostLog, AFileThatCannotBeCreatedStartsNothing) {
  EXPECT_EQ(start(0, 0, "C:\\no such folder\\host.log"), kCannotOpenFile);
  Block b = command_block(7, 3, 0);
  // With no log running this record is dropped and takes no number, which is why the closing
  // record below is number 1.
  write_log_record(acbaccess::kLogExecuting, 0, b.data(), 0);
  ASSERT_EQ(start(), 0u);
  EXPECT_EQ(AcbHostLog(1, 0, nullptr, 0, 0), 0u);
  const LogFile log = read_log(kLogName);
  ASSERT_EQ(log.records.size(), 1u) << "one stop ends the only start that counted";
  EXPECT_EQ(log.records[0].type, 5);
  EXPECT_EQ(log.records[0].number, 1u);
}

TEST_F(HostLog, WithoutANameTheLogIsAcbLogInTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(zwin::root());
  const AcbStatus status = AcbHostLog(0, 0, nullptr, 0, 0);
  // The log is already running here, so this start just adds to the count, and two stops are
  // needed to end it.
  const AcbStatus empty_name = AcbHostLog(0, 0, "", 0, 0);
  AcbHostLog(1, 0, nullptr, 0, 0);
  AcbHostLog(1, 0, nullptr, 0, 0);
  // The working folder belongs to the whole process, so it is put back before the results are
  // checked; a failed ASSERT returns at once and would otherwise leave later tests in the wrong
  // folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(empty_name, 0u);
  const std::string bytes = ztest::read_file(zwin::root() + "/acb.log");
  // The file header and the closing record are all there is, since no command block was logged.
  ASSERT_EQ(bytes.size(), 16u + 32);
  EXPECT_EQ(u32_at(bytes, 0), 0xDDAA2211u);
}

}  // namespace
