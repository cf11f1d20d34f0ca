// Sending commands: data both ways through board memory, the READ(10)
// split, busy retries, SCSI statuses and sense, and refused requests.

#include <numeric>

#include "board_command.h"
#include "trnaspi_fixture.h"
#include "win/clock.h"

namespace trnaspitest {
namespace {

using acbboard::ScsiRequestSeen;

// Checks TrnAspiPTSendCmd against a simulated SCSI target whose data, failures and received
// requests the tests can see. SetUp opens the pass-through over a target holding 5000 known bytes,
// then notes how many requests the target has taken and what the board has allocated. A test
// builds a request block with the fixture, sends it, and compares the status, the caller's buffers
// and the requests in sent() with what it expects. Tests that loop over cases move before_ forward
// for each case where they count requests. Comparing the allocations with the noted map shows that
// a send gave back its board memory, whether it succeeded or was refused.
class SendTest : public PassThroughTest {
 public:
  void SetUp() override {
    PassThroughTest::SetUp();
    acbboard::ScsiTargetProfile profile;
    profile.vendor = "ACME";
    profile.product = "FLATBED 9000";
    profile.revision = "2.10";
    profile.data.resize(5000);
    // The uint8_t counter wraps, so byte i holds (i + 1) mod 256: byte 254 is 255, byte 255 is 0
    // and byte 256 is 1 again.
    std::iota(profile.data.begin(), profile.data.end(), uint8_t{1});
    data_ = profile.data;
    opened(profile);
    // Both baselines must follow opened(), so that whatever the open itself sends or allocates is
    // not counted against a test.
    before_ = target().requests().size();
    allocated_ = os().allocations();
  }
  // The requests the target took since the open.
  std::vector<ScsiRequestSeen> sent() {
    // One local copy supplies both iterators, so begin and end belong to the same vector.
    auto all = target().requests();
    return {all.begin() + static_cast<long>(before_), all.end()};
  }
  std::vector<uint8_t> data_;
  size_t before_ = 0;
  std::map<uint32_t, uint32_t> allocated_;
};

TEST_F(SendTest, Read10MovesItsAlignedPartThenTheRest) {
  struct Case {
    uint32_t bytes;
    std::vector<uint32_t> lengths;
    std::vector<uint16_t> kinds;
  } cases[] = {
      {1000, {1000}, {2}},
      {1001, {1000, 1}, {2, 0}},
      {1003, {1000, 3}, {2, 0}},
      {3, {3}, {0}},  // no empty aligned part
  };
  // The target continues each read where the last one ended, so the cases start at bytes 0, 1000,
  // 2001 and 3004 and end at 3007, within the 5000 held.
  size_t position = 0;
  for (const Case& c : cases) {
    before_ = target().requests().size();
    // The fill makes a stretch that the transfer never wrote show up in the comparison below.
    std::vector<uint8_t> got(c.bytes, 0xEE);
    TrnAspiRequest r = request(read10(c.bytes), TRNASPI_DATA_TO_HOST, &got);
    ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0) << c.bytes;
    const auto seen = sent();
    ASSERT_EQ(seen.size(), c.lengths.size()) << c.bytes;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].target, 3);
      EXPECT_EQ(seen[i].direction, 0x08);
      EXPECT_EQ(seen[i].data_length, c.lengths[i]) << c.bytes;
      EXPECT_EQ(seen[i].transfer_kind, c.kinds[i]) << c.bytes;
      // Each part carries its own length in its CDB, not the caller's: for 1001 bytes the first
      // says 1000 (0x03, 0xE8) and the second says 1.
      EXPECT_EQ(seen[i].cdb[7] << 8 | seen[i].cdb[8], static_cast<int>(c.lengths[i])) << c.bytes;
    }
    EXPECT_EQ(got, std::vector<uint8_t>(data_.begin() + static_cast<long>(position),
                                        data_.begin() + static_cast<long>(position + c.bytes)))
        << c.bytes;
    position += c.bytes;
  }
  // Checked once after the loop, so a block leaked by any of the four cases shows here.
  EXPECT_EQ(os().allocations(), allocated_) << "board memory left allocated";
}

TEST_F(SendTest, InquiryAndBuffersBothWays) {
  std::vector<uint8_t> answer(36);
  TrnAspiRequest r = request({0x12, 0, 0, 0, 36, 0}, TRNASPI_DATA_TO_HOST, &answer);
  ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0);
  EXPECT_EQ(answer[0], 6);
  // The fields are padded with spaces to 8, 16 and 4 characters, which with the 8 bytes before
  // them make up the 36 asked for.
  EXPECT_EQ(std::string(answer.begin() + 8, answer.end()), "ACME    FLATBED 9000    2.10");

  std::vector<uint8_t> block(600);
  std::iota(block.begin(), block.end(), uint8_t{7});
  // Bytes 6 to 8 of the CDB are the length, high byte first: 0x000258 is 600, the size of the
  // block.
  r = request({0x3B, 2, 0, 0, 0, 0, 0, 0x02, 0x58, 0}, TRNASPI_DATA_TO_DEVICE, &block);
  ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0);
  EXPECT_EQ(target().buffer(), block);
  std::vector<uint8_t> back(600);
  // Reads the same 600 bytes back, so the two directions are checked against each other as well as
  // against the target's own buffer.
  r = request({0x3C, 2, 0, 0, 0, 0, 0, 0x02, 0x58, 0}, TRNASPI_DATA_TO_HOST, &back);
  ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0);
  EXPECT_EQ(back, block);

  // No data: TEST UNIT READY goes with direction 0x18 and no buffer.
  r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
  ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0);
  EXPECT_EQ(sent().back().direction, 0x18);
  EXPECT_EQ(sent().back().data_length, 0u);
  EXPECT_EQ(os().allocations(), allocated_);
}

TEST_F(SendTest, ABusyTargetIsAskedAgain40Times) {
  struct Case {
    int busy;
    LONG status;
    size_t tries;
  } cases[] = {{40, 0, 41}, {41, 0x30031023, 41}};
  for (const Case& c : cases) {
    before_ = target().requests().size();
    target().fail_next(8, c.busy);
    const uint64_t start = zwin::clock::now_us();
    TrnAspiRequest r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
    EXPECT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), c.status) << c.busy;
    EXPECT_EQ(sent().size(), c.tries) << c.busy;
    // The 41 tries have 40 pauses between them, at least 5000 microseconds each, 200 ms in all.
    // Only the lower bound is checked, as a loaded machine may take longer.
    EXPECT_GE(zwin::clock::now_us() - start, 40u * 5000u) << c.busy;
    // Leaves no scripted failure over for the next case.
    target().fail_next(0, 0);
  }
}

TEST_F(SendTest, FailingStatusesAndTheSenseCopied) {
  std::vector<uint8_t> sense(20);
  // The bytes run from 0x70 to 0x83, so none can be mistaken for the zero padding or for the 0xAA
  // fill checked below.
  std::iota(sense.begin(), sense.end(), uint8_t{0x70});
  struct Case {
    uint8_t scsi_status;
    BYTE sense_length;
    LONG status;
    size_t copied;
  } cases[] = {
      {2, 20, 0x300A1009, 18}, {2, 14, 0x300A1009, 14}, {2, 36, 0x300A1009, 18},
      {24, 14, 0x30031005, 0}, {40, 14, 0x30031005, 0}, {34, 14, 0x3003100A, 0},
  };
  // At most 18 sense bytes are copied, fewer if the caller's length is smaller: a length of 20
  // gives 18 bytes and 2 zeros, 14 gives 14, and 36 gives 18 and 18 zeros. Statuses other than 2
  // copy none.
  for (const Case& c : cases) {
    target().fail_next(c.scsi_status, 1, sense);
    TrnAspiRequest r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
    r.senseLength = c.sense_length;
    // Must come after request(), which hands back a zeroed block in which untouched bytes would
    // look like padding.
    std::fill(std::begin(r.sense), std::end(r.sense), 0xAA);
    EXPECT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), c.status) << int(c.scsi_status);
    for (size_t i = 0; i < c.copied; ++i) EXPECT_EQ(r.sense[i], sense[i]) << i;
    // Past the copied sense: zeros up to the caller's length, then untouched.
    for (size_t i = c.copied; i < c.sense_length; ++i) EXPECT_EQ(r.sense[i], 0) << i;
    for (size_t i = c.sense_length; i < sizeof r.sense; ++i) EXPECT_EQ(r.sense[i], 0xAA) << i;
  }
  // REQUEST SENSE then reports the last check condition.
  target().fail_next(2, 1, sense);
  TrnAspiRequest r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
  // The status is not looked at, since the table above covers it; the command is sent only to use
  // up the scripted failure.
  TrnAspiPTSendCmd("ENGINE1", &r);
  std::vector<uint8_t> reported(18);
  r = request({0x03, 0, 0, 0, 18, 0}, TRNASPI_DATA_TO_HOST, &reported);
  ASSERT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0);
  EXPECT_EQ(reported, std::vector<uint8_t>(sense.begin(), sense.begin() + 18));
}

TEST_F(SendTest, RefusedRequestsSendNothing) {
  std::vector<uint8_t> big(65536), some(16);
  // One byte more than the 16-bit length in CDB bytes 7 and 8 can express.
  TrnAspiRequest too_long = request(read10(65536), TRNASPI_DATA_TO_HOST, &big);
  TrnAspiRequest long_cdb = request(std::vector<uint8_t>(11, 0), 0, nullptr);
  TrnAspiRequest no_cdb = request({}, 0, nullptr);
  TrnAspiRequest bad_token = request(read10(16), TRNASPI_DATA_TO_HOST, &some);
  bad_token.data = 0x12345;
  TrnAspiRequest raw_pointer = request(read10(16), TRNASPI_DATA_TO_HOST, &some);
  // Cut to 32 bits and never registered as a token, so it must be refused like the made-up value.
  raw_pointer.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(some.data()));
  struct Case {
    const char* what;
    TrnAspiRequest* request;
    LONG status;
  } cases[] = {
      {"65536 bytes", &too_long, TRNASPI_ERR_BAD_PARAM},   {"11-byte CDB", &long_cdb, TRNASPI_ERR_BAD_PARAM},
      {"no CDB", &no_cdb, TRNASPI_ERR_BAD_PARAM},          {"made-up token", &bad_token, TRNASPI_ERR_BAD_POINTER},
      {"raw pointer", &raw_pointer, TRNASPI_ERR_BAD_POINTER}, {"null request", nullptr, -32502},
  };
  // The whole table runs before the traffic and allocation checks, which therefore cover all six
  // refusals at once.
  for (const Case& c : cases) EXPECT_EQ(TrnAspiPTSendCmd("ENGINE1", c.request), c.status) << c.what;
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(os().allocations(), allocated_);
  // A board no string names: the open's status.
  TrnAspiRequest r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
  EXPECT_EQ(TrnAspiPTSendCmd("ENGINE9", &r), 0x40001001);
}

// The target is reached only through an open SCSI primitive, and reads and
// writes only board memory handed out to the host.
TEST_F(SendTest, TheTargetKeepsToItsPrimitiveAndToBoardMemory) {
  DWORD board_index = 0;
  // Opens the board directly, beside the pass-through's own open, to get an index for messages
  // that bypass TrnAspiPTSendCmd.
  ASSERT_EQ(AcbOpen("ENGINE1", &board_index), 0u);
  EXPECT_EQ(acbloader::send(board_index, 564, {0x00123450, 0, 0, 0}), 0x30001002u);  // no request there
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(acbloader::send(board_index, 561, {}), 0u);  // the SCSI primitive closes
  TrnAspiRequest r = request({0, 0, 0, 0, 0, 0}, 0, nullptr);
  // The pass-through still counts as opened, but the fixture's target answers only while primitive
  // 560 is open, so the send fails and the target sees nothing.
  EXPECT_EQ(TrnAspiPTSendCmd("ENGINE1", &r), 0x20001002);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(os().allocations(), allocated_);
  AcbClose(board_index);
}

}  // namespace
}  // namespace trnaspitest
