// The board module on a board whose scanner keeps its firmware in a folder
// (the slot's ScsiTarget and ScannerFirmware keys): a flash that an earlier
// process left unfinished keeps the scanner in its boot loader, and the
// module cannot open it; with whole firmware it opens as ever.

#include <filesystem>
#include <fstream>

#include "board_fixture.h"

namespace {

using namespace trntest;

class TrnFirmwareTest : public TrnBoardTest {
 protected:
  // The board of a scanner whose stores lie in a folder, its firmware
  // marked not whole when asked.
  void scanner_board(bool firmware_whole) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "scanner";
    std::filesystem::create_directories(folder);
    if (!firmware_whole) std::ofstream(folder / "firmware.invalid").put('\n');
    auto keys = scanner("CV-20");
    keys["ScsiTarget"] = "2";
    keys["ScannerFirmware"] = folder.string();
    board(keys);
  }
};

TEST_F(TrnFirmwareTest, AScannerInItsBootLoaderIsNotOpened) {
  scanner_board(false);
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  EXPECT_NE(command(m, trn::kCmdOpen), ZERR_OK);
  closed(m);
  EXPECT_FALSE(scanner_standin().reserved());
}

TEST_F(TrnFirmwareTest, AScannerWithWholeFirmwareOpensAsEver) {
  scanner_board(true);
  if (HasFatalFailure()) return;
  MemoryInstance m;
  configure(m, "engine1;Corvid;CV-20;");
  EXPECT_EQ(command(m, trn::kCmdOpen), ZERR_OK);
  EXPECT_TRUE(scanner_standin().reserved());
  EXPECT_EQ(command(m, trn::kCmdClose), ZERR_OK);
}

}  // namespace
