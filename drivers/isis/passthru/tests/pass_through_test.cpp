// SCAN_DRV_USER0 against the SCSI target behind the board: the request block
// the board takes, the data's board memory, the sense of a check condition,
// the target search of the first call, and the record's checks.

#include <algorithm>
#include <cstring>
#include <numeric>

#include "scsi_pass_through.h"
#include "scsi_request.h"
#include "trnaspi_fixture.h"

namespace trnaspitest {
namespace {

// The codes by which data_allocations() and request_counts() pick their entries out of
// os().taken().
constexpr uint16_t kAllocate = 4;
constexpr uint16_t kRequest = 564;

// A request record of exactly 54 + d bytes (a read past it is caught).
struct Record {
  std::vector<BYTE> bytes;
  // The length fields take the values as given, even bad ones, while the memory stays in bounds: a
  // negative d adds no payload, and a command of 11 bytes is recorded as 11 but only 10 are
  // copied, so it cannot run into the direction at offset 12. The sense room is filled with 0xEE
  // to show which bytes a run wrote.
  Record(std::vector<uint8_t> cdb, int16_t direction, int16_t d, int16_t sense = 18)
      : bytes(zvrscan::kRecordData + static_cast<size_t>(d > 0 ? d : 0), 0) {
    put16(zvrscan::kRecordCommandLength, static_cast<int16_t>(cdb.size()));
    std::copy_n(cdb.begin(), std::min<size_t>(cdb.size(), 10), &bytes[zvrscan::kRecordCommand]);
    put16(zvrscan::kRecordDirection, direction);
    put16(zvrscan::kRecordSenseSize, sense);
    put16(zvrscan::kRecordDataLength, d);
    std::fill_n(&bytes[zvrscan::kRecordSense], zvrscan::kRecordSenseRoom, 0xEE);
  }
  void put16(size_t at, int16_t v) { std::memcpy(&bytes[at], &v, sizeof v); }
  BYTE* data() { return bytes.data(); }
  BYTE* payload() { return bytes.data() + zvrscan::kRecordData; }
  BYTE* sense() { return bytes.data() + zvrscan::kRecordSense; }
};

class UserPassThroughTest : public PassThroughTest {
 public:
  void SetUp() override {
    PassThroughTest::SetUp();
    // The target is kept in a static of the process, so without this a search made by an earlier
    // test would carry over into the next one.
    zvrscan::forget_target();
  }
  // The board with the target at id 3 and its SCSI primitive loaded; the
  // first pass-through of the process (the one that searches) done unless
  // `searched` is false.
  void board_with_target(acbboard::ScsiTargetProfile profile = {}, bool searched = true) {
    opened(std::move(profile));
    if (!searched) return;
    Record first({0, 0, 0, 0, 0, 0}, 0, 0);
    ASSERT_EQ(run(first), 0);
    // The first run above opened the board once; zeroing here makes opens_ count only the test's
    // own runs.
    opens_ = 0;
  }
  SHORT run(Record& record) {
    return zvrscan::scsi_pass_through(record.data(), [this](DWORD* board) {
      // Counted before AcbOpen, so a failed opening counts too.
      ++opens_;
      return static_cast<SHORT>(AcbOpen("ENGINE1", board) == 0 ? 0 : -4400);
    });
  }
  // The sizes of the board memory asked for from `from` on, but the
  // 100-byte request blocks'.
  std::vector<uint32_t> data_allocations(size_t from) {
    std::vector<uint32_t> sizes;
    const auto taken = os().taken();
    // A data buffer of exactly 100 bytes would be left out as well, so a test that uses this
    // helper needs another rounded size.
    for (size_t i = from; i < taken.size(); ++i)
      if (taken[i].code == kAllocate && taken[i].parameter(0) != 100) sizes.push_back(taken[i].parameter(0));
    return sizes;
  }
  std::vector<uint16_t> request_counts(size_t from) {
    std::vector<uint16_t> counts;
    const auto taken = os().taken();
    for (size_t i = from; i < taken.size(); ++i)
      if (taken[i].code == kRequest) counts.push_back(taken[i].parameter_bytes);
    return counts;
  }
  int opens_ = 0;
};

TEST_F(UserPassThroughTest, ACommandWithoutDataSendsTheDriversBlock) {
  board_with_target();
  Record record({0, 0, 0, 0, 0, 0}, 0, 0);
  // taken() keeps growing over the test; its size before the run marks where this run's entries
  // begin.
  const size_t from = os().taken().size();
  const auto allocated = os().allocations();
  ASSERT_EQ(run(record), 0);
  EXPECT_EQ(data_allocations(from), std::vector<uint32_t>{}) << "no board memory for the data";
  EXPECT_EQ(os().allocations(), allocated) << "board memory left allocated";
  for (uint16_t count : request_counts(from)) EXPECT_EQ(count, trnaspi::kDriverParameterBytes);
  const auto seen = target().requests();
  ASSERT_FALSE(seen.empty());
  // The block as build_request() fills it: the kind at 0, the no-data flags at 3, the found target
  // id at 8, the sense length at 16 and the command length at 28. The six command bytes are zeros
  // themselves and need no entry.
  std::vector<uint8_t> block(100, 0);
  block[0] = 2;
  block[3] = 0x18;
  block[8] = 3;
  block[16] = 14;
  block[28] = 6;
  EXPECT_EQ(seen.back().block, block) << "every byte not named is 0, the buffer address too";
}

TEST_F(UserPassThroughTest, DataBothWaysInRoundedBoardMemory) {
  acbboard::ScsiTargetProfile profile;
  profile.data = {9, 8, 7, 6, 5, 4, 3, 2};
  board_with_target(profile);
  // A 5-byte READ(10): 8 bytes of board memory, 5 bytes copied back.
  Record read({0x28, 0, 0, 0, 0, 0, 0, 0, 5, 0}, 2, 5);
  size_t from = os().taken().size();
  ASSERT_EQ(run(read), 0);
  // (5 + 3) / 4 * 4 = 8 bytes are allocated, while the request still carries the length 5, as
  // checked below.
  EXPECT_EQ(data_allocations(from), std::vector<uint32_t>{8});
  EXPECT_EQ(std::vector<BYTE>(read.payload(), read.payload() + 5), (std::vector<BYTE>{9, 8, 7, 6, 5}));
  EXPECT_EQ(target().requests().back().block[3], 0x08);
  EXPECT_EQ(target().requests().back().data_length, 5u);
  // WRITE BUFFER of 5 bytes from a record of exactly 59 bytes: the target
  // gets the 5 bytes, and nothing past the record is read.
  Record write({0x3B, 0x02, 0, 0, 0, 0, 0, 0, 5, 0}, 1, 5);
  // Values other than 0 keep the payload apart from the three padding zeros, which would show in
  // the target's buffer if the rounded length were sent.
  std::iota(write.payload(), write.payload() + 5, BYTE{0x41});
  from = os().taken().size();
  ASSERT_EQ(run(write), 0);
  EXPECT_EQ(data_allocations(from), std::vector<uint32_t>{8});
  EXPECT_EQ(target().requests().back().block[3], 0x10);
  EXPECT_EQ(target().buffer(), (std::vector<uint8_t>{0x41, 0x42, 0x43, 0x44, 0x45}));
}

TEST_F(UserPassThroughTest, TheTargetIsSearchedOnlyOnTheFirstCall) {
  // Passing false leaves the search undone, so the first run below has to make it.
  board_with_target({}, false);
  const size_t before = target().requests().size();
  Record record({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_EQ(run(record), 0);
  EXPECT_EQ(zvrscan::pass_through_target(), 3);
  ASSERT_EQ(run(record), 0);
  ASSERT_EQ(run(record), 0);
  const auto seen = target().requests();
  int adapter_inquiries = 0, inquiries = 0;
  for (size_t i = before; i < seen.size(); ++i) {
    adapter_inquiries += seen[i].kind == 0;
    // 0x12 is the SCSI INQUIRY command; the block of an adapter inquiry may have no command bytes,
    // hence the check for empty first.
    inquiries += !seen[i].cdb.empty() && seen[i].cdb[0] == 0x12;
  }
  EXPECT_EQ(adapter_inquiries, 1);
  EXPECT_EQ(inquiries, 4) << "ids 0 to 3, once";
  // Only the search is saved on later calls: the board is opened and closed again by each of them.
  EXPECT_EQ(opens_, 3);
}

TEST_F(UserPassThroughTest, ACheckConditionCopiesItsSenseAndIsNotReady) {
  board_with_target();
  // Longer than the 18 bytes that may be written, so a copy without that limit would overwrite the
  // 0xEE checked below.
  std::vector<uint8_t> sense(26);
  std::iota(sense.begin(), sense.end(), uint8_t{0x70});
  // The copied size is the wanted one held between 0 and 18: 100 gives 18, 5 stays 5 and -3 gives
  // 0.
  struct Case {
    int16_t wanted;
    size_t copied;
  } cases[] = {{100, 18}, {36, 18}, {18, 18}, {5, 5}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    // Armed again for each case, since every run needs its own check condition.
    target().fail_next(acbboard::kScsiCheckCondition, 1, sense);
    Record record({0, 0, 0, 0, 0, 0}, 0, 0, c.wanted);
    EXPECT_EQ(run(record), -4400) << c.wanted;
    for (size_t i = 0; i < c.copied; ++i) EXPECT_EQ(record.sense()[i], sense[i]) << c.wanted << " " << i;
    for (size_t i = 18; i < zvrscan::kRecordSenseRoom; ++i) EXPECT_EQ(record.sense()[i], 0xEE) << c.wanted << " " << i;
  }
}

TEST_F(UserPassThroughTest, AScannerStillBusyIsNotReadyAndFreesItsMemory) {
  board_with_target();
  const auto allocated = os().allocations();
  target().fail_next(acbboard::kScsiBusy, 1000);
  Record busy({0x28, 0, 0, 0, 0, 0, 0, 0, 5, 0}, 2, 5);
  // A marker instead of zeros, so that even zeros read back from the board memory would be
  // noticed.
  std::fill_n(busy.payload(), 5, 0xEE);
  EXPECT_EQ(run(busy), -4400);
  EXPECT_EQ(std::vector<BYTE>(busy.payload(), busy.payload() + 5), std::vector<BYTE>(5, 0xEE)) << "nothing read back";
  // run_on_board() leaves early here, and the release comes from the destructor of its BoardData.
  EXPECT_EQ(os().allocations(), allocated);
}

TEST_F(UserPassThroughTest, ABadRecordIsRefusedBeforeTheBoard) {
  board_with_target();
  // Each case breaks one rule of read_record() and keeps to the others, so a lost check shows up
  // under its own name.
  struct Case {
    size_t command_length;
    int16_t direction, d;
    const char* what;
  } cases[] = {
      {0, 0, 0, "no command"}, {11, 0, 0, "command past 10 bytes"}, {6, 3, 0, "direction 3"},
      {6, -1, 0, "direction -1"}, {6, 2, -1, "negative data length"},
  };
  const size_t from = os().taken().size();
  for (const Case& c : cases) {
    Record record(std::vector<uint8_t>(c.command_length, 0), c.direction, c.d);
    EXPECT_EQ(run(record), -4501) << c.what;
  }
  // The product with 0 makes the opener answer success while still counting the call, so an
  // opening for a null record would show in opens_.
  EXPECT_EQ(zvrscan::scsi_pass_through(nullptr, [this](DWORD*) { return static_cast<SHORT>(++opens_ * 0); }), -4501);
  EXPECT_EQ(opens_, 0);
  EXPECT_EQ(os().taken().size(), from) << "nothing went to the board";
}

TEST_F(UserPassThroughTest, ABoardThatWillNotOpenAnswersItsCode) {
  board_with_target();
  Record record({0, 0, 0, 0, 0, 0}, 0, 0);
  const size_t from = os().taken().size();
  // -1201 is neither of the codes scsi_pass_through() makes itself, so getting it back proves that
  // the opener's code is passed on unchanged.
  EXPECT_EQ(zvrscan::scsi_pass_through(record.data(), [](DWORD*) { return SHORT{-1201}; }), -1201);
  EXPECT_EQ(os().taken().size(), from);
}

}  // namespace
}  // namespace trnaspitest
