// Opening and closing the pass-through: the scripts, the loader, the search
// for the target, and their failures.

#include "trnaspi_fixture.h"
#include "win/system.h"

namespace trnaspitest {
namespace {

using acbboard::ScsiRequestSeen;

struct Box {
  std::string text, caption;
  UINT type = 0;
  int shown = 0;
};
int record_box(const char* text, const char* caption, UINT type, void* context) {
  auto* box = static_cast<Box*>(context);
  box->text = text;
  box->caption = caption;
  box->type = type;
  ++box->shown;
  return IDOK;
}

TEST_F(PassThroughTest, VersionAndItsDataItem) {
  EXPECT_EQ(TrnAspiGetVersion(), 0x00010000u);
  EXPECT_EQ(nTrnAspiVersion, 0x00010000u);
}

TEST_F(PassThroughTest, OpenLoadsTheBoardAndFindsTheTarget) {
  target_board(3);
  ASSERT_EQ(TrnAspiPTOpen("ENGINE1"), 0);
  EXPECT_EQ(read_host_file("ACB/BIN/TrnAspi.scr"),
            "DIR C:\\ACB\\BIN\r\nDIAG ENGINE1 C\r\nOPEN ENGINE1\r\nLOADOS\r\nSTARTOS\r\nLOADPRIM TIMER\r\n"
            "LOADPRIM CLOCK\r\nLOADPRIM SCSI LOG\r\n");
  EXPECT_NE(read_host_file("ACB/BIN/TrnAspi.log").find("Errors encountered during diagnostics: 0"), std::string::npos);
  const std::vector<uint32_t> prom = board().prom_commands();
  EXPECT_EQ(std::vector<uint32_t>(prom.begin(), prom.begin() + std::min<size_t>(3, prom.size())),
            (std::vector<uint32_t>{3, 4, 2}));
  EXPECT_TRUE(primitives_->is_open(560));
  EXPECT_TRUE(primitives_->is_open(125));

  // The adapter, then an INQUIRY of 36 bytes to ids 0 to 3.
  const std::vector<ScsiRequestSeen> seen = target().requests();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, 0);
  for (uint8_t id = 0; id <= 3; ++id) {
    const ScsiRequestSeen& s = seen[id + 1u];
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.target, id);
    EXPECT_EQ(s.direction, 0x08);
    EXPECT_EQ(s.data_length, 36u);
    EXPECT_EQ(s.cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 36, 0}));
  }

  ASSERT_EQ(TrnAspiPTClose("ENGINE1"), 0);
  EXPECT_EQ(read_host_file("ACB/BIN/TrnAspi.scr"), "DIAG ENGINE1 C\r\n");
  // The loader is free again: a second open works.
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), 0);
  EXPECT_EQ(target().requests().size(), 10u);
}

TEST_F(PassThroughTest, ANullEngineIsEngine1WhenConfigured) {
  target_board(3);
  ASSERT_EQ(TrnAspiPTOpen(nullptr), 0);
  EXPECT_NE(read_host_file("ACB/BIN/TrnAspi.scr").find("\r\nOPEN ENGINE1\r\n"), std::string::npos);
}

TEST_F(PassThroughTest, OpenFailures) {
  // No target answers, or no SCSI target at all behind the board.
  target_board(9);
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), TRNASPI_ERR_NO_TARGET);
  EXPECT_EQ(target().requests().size(), 9u);
  TearDown();
  SetUp();
  target_board(-1);
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), TRNASPI_ERR_NO_ADAPTER);

  // An engine the script names but no board answers: the loader fails.
  EXPECT_EQ(TrnAspiPTOpen("ENGINE7"), TRNASPI_ERR_LOADER);
  // Names that would change the script.
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1\r\nLOADOS"), TRNASPI_ERR_BAD_PARAM);
  EXPECT_EQ(TrnAspiPTClose("ENGINE 1"), TRNASPI_ERR_BAD_PARAM);

  // A directory where the script cannot be made.
  write_host_file("WINDOWS/Zivra200.ini", "[Defaults]\r\nDirectory=C:\\NO\\SUCH\r\n");
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), TRNASPI_ERR_NO_SCRIPT);
  EXPECT_EQ(TrnAspiPTClose("ENGINE1"), TRNASPI_ERR_NO_SCRIPT);
}

TEST_F(PassThroughTest, ALoaderThatCannotOpenShowsTheBoxAndGives169) {
  target_board(3);
  Box box;
  zwin_test_message_box_policy(record_box, &box);
  open();  // the loader is taken
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), TRNASPI_ERR_LOADER);
  EXPECT_EQ(box.shown, 1);
  EXPECT_EQ(box.text, "LOADACB could not be opened");
  EXPECT_EQ(box.caption, "AspiPTOpen");
  EXPECT_EQ(box.type & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(target().requests().empty());
  // The failure closed the loader: the next open runs.
  EXPECT_EQ(TrnAspiPTOpen("ENGINE1"), 0);
  EXPECT_EQ(box.shown, 1);
}

}  // namespace
}  // namespace trnaspitest
