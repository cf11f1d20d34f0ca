// The host command log of a board opened with the log option: records of
// real command blocks through the board device, the driver and the board OS
// stand-in.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "access_fixture.h"
#include "log_reader.h"

namespace acbtest {
namespace {

using namespace logfile;

constexpr char kLogName[] = "C:\\board.log";

struct InfoBlock {
  alignas(8) BYTE bytes[424] = {};
  InfoBlock() {
    auto* head = reinterpret_cast<AcbPcbHead*>(bytes);
    head->pcbClass = 346;
    head->command = 56;  // board information
    head->flags = ACB_PCB_FLAG_WAIT;
  }
  const AcbPcbHead& head() const { return *reinterpret_cast<const AcbPcbHead*>(bytes); }
};

TEST_F(AccessTest, ABoardOpenedWithTheLogOptionLogsItsCommandBlocks) {
  boards(1);
  ASSERT_EQ(AcbPutCfgString(0, "engine1 TX3090 12D 59 L C:\\board.log 1 1"), 0u);
  DWORD index = 99;
  ASSERT_EQ(AcbOpen("engine1", &index), 0u);
  ASSERT_EQ(AcbResetACBOS(1), 0u);
  ASSERT_EQ(AcbInitACBOS(1), 0u);
  InfoBlock info;
  ASSERT_EQ(AcbExecutePCB(1, info.bytes, 5), 0u);
  ASSERT_EQ(info.head().done, 1u);
  EXPECT_EQ(AcbUpdatePCB(1, info.bytes), 0u);
  ASSERT_EQ(AcbClose(1), 0u);

  const LogFile log = read_log(kLogName);
  EXPECT_EQ(log.limit, 1024u - 16);
  ASSERT_EQ(log.records.size(), 4u);
  const DWORD types[] = {0, 1, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log.records[i].type, types[i]) << i;
    EXPECT_EQ(log.records[i].number, i + 1) << i;
    EXPECT_EQ(log.records[i].board, i < 3 ? 1u : 0u) << i;
  }
  EXPECT_EQ(log.records[0].command, 56);
  EXPECT_EQ(log.records[0].block.size(), 12u);
  const LogRecord& answered = log.records[1];
  EXPECT_EQ(answered.status, 0u);
  EXPECT_EQ(answered.sequence, info.head().sequence);
  ASSERT_EQ(answered.answer.size(), 16u + info.head().answerBytes);
  EXPECT_EQ(0, std::memcmp(answered.answer.data() + 16, info.bytes + 40, info.head().answerBytes))
      << "the answer data as the block received it";
  DWORD board_type = 0;
  std::memcpy(&board_type, answered.answer.data() + 16, 4);
  EXPECT_EQ(board_type, 11u);
}

// The log's name in a configuration string is the configuration's, not the
// caller's: one that leads out of the machine root starts no log, the open
// says the file could not be made, and the host's file stays as it was.
TEST_F(AccessTest, AConfiguredLogOutsideTheMachineRootIsNotWritten) {
  boards(1);
  const std::filesystem::path root = std::getenv("ZIVRA_ROOT");
  const std::filesystem::path outside = root.parent_path() / ("outside-" + root.filename().string() + ".log");
  std::filesystem::create_directories(root / "c");
  std::filesystem::create_symlink(outside, root / "c" / "linked.log");
  { std::ofstream(outside) << "kept"; }
  for (const std::string& name : {outside.string(), std::string("C:\\linked.log")}) {
    ASSERT_EQ(AcbPutCfgString(0, ("engine1 TX3090 12D 59 L " + name + " 1 1").c_str()), 0u);
    DWORD index = 99;
    EXPECT_EQ(AcbOpen("engine1", &index), 0x40001010u) << name;
    ASSERT_EQ(AcbResetACBOS(1), 0u) << "the board itself is open";
    AcbClose(1);
    EXPECT_EQ(ztest::read_file(outside.string()), "kept") << name;
  }
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace acbtest
