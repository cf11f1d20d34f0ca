// The library on a Windows 98 machine against the virtual device stand-in:
// boards of the board driver behind it, and the older boards it holds, with
// their probes, memory and onboard diagnostic program.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "acb/acb_loads.h"
#include "acb/acbwin32.h"
#include "acb/vxd_interface.h"
#include "acbboard/board.h"
#include "acbboard/older_board.h"
#include "coffwrite/coff_writer.h"
#include "win/kernel/host.h"
#include "win/testing.h"
#include "windows98.h"

namespace acbtest::vxd {
namespace {

std::string windows_dir() { return std::string(std::getenv("ZIVRA_ROOT")) + "/c/WINDOWS"; }

class VxdStandIn : public testing::Test {
 protected:
  void SetUp() override { acbboard::register_board_model(); }
  void TearDown() override {
    zwin_test_clock_release();
    for (int i = 0; i < 8; ++i) AcbClose(0);
    zwin::kernel::unload_service("acbvxd95");
    zwin::kernel::unload_service("acb");
  }
  // The device's section of "kernel.ini", and a bus of `slots` boards of the
  // driver, each with the board OS stand-in.
  static void machine(const std::string& vxd_section, int slots = 0) {
    std::ofstream(windows_dir() + "/kernel.ini") << "[Vxd95]\n" << vxd_section;
    std::vector<zwin::kernel::pci::SlotConfig> bus(slots);
    for (auto& slot : bus) {
      slot.vector = 59;
      slot.properties["PromKind"] = "0";
      slot.properties["Os"] = "1";
    }
    zwin::kernel::configure_bus(bus);
  }
  static std::string cfg(DWORD index) {
    char text[71] = {};
    AcbGetCfgString(index, text);
    return text;
  }
};

TEST_F(VxdStandIn, TheOlderBoardOfAString) {
  machine("Board0=TX3000 2A0 10\n");
  EXPECT_EQ(cfg(0), "engine0 TX3000 2A0 10");
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("ENGINE0", &board), 0u);
  EXPECT_EQ(board, 0u);
  AcbGspDefinition record{};
  ASSERT_EQ(AcbGetGSPDefinition(0, &record), 0u);
  EXPECT_EQ(record.boardNumber, 0u);
  EXPECT_EQ(record.boardType, 1u);
  EXPECT_EQ(record.ioBase, 0x2A0u);
  EXPECT_EQ(record.irq, 10);
  AcbBitByteRecord bits{};
  ASSERT_EQ(AcbBitByte(0, &bits), 0u);
  EXPECT_EQ(bits.unitsPerByte, 8u);
  DWORD figures[4] = {};
  ASSERT_EQ(AcbGetMemoryStats(0, &figures[0], &figures[1], &figures[2], &figures[3]), 0u);
  EXPECT_EQ(figures[0], 0x40000u);
  EXPECT_EQ(figures[2], 0u);

  // Memory at bit addresses: 16 units a word, 8 a byte, bytes low first.
  ASSERT_EQ(AcbWriteDword(0, 0x11223344, 0x100), 0u);
  WORD word = 0;
  ASSERT_EQ(AcbReadWord(0, 0x110, &word), 0u);
  EXPECT_EQ(word, 0x1122u);
  BYTE bytes[4] = {};
  ASSERT_EQ(AcbReadNByte(0, 0x108, bytes, 3), 0u);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 3), (std::vector<BYTE>{0x33, 0x22, 0x11}));
  const WORD words[2] = {0xA1B2, 0xC3D4};
  ASSERT_EQ(AcbWriteNWord(0, words, 0x2000, 2), 0u);
  BYTE swapped[4] = {};
  ASSERT_EQ(AcbQReadNByte(0, 0x2000, swapped, 4, 1), 0u);  // complemented
  EXPECT_EQ(swapped[0], static_cast<BYTE>(~0xB2));
  // Rectangles: two rows of 3 bytes, 8 bytes apart on the host and 16 on the
  // board.
  const BYTE image[16] = {1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6};
  ASSERT_EQ(AcbWriteImage(0, image, 0x4000, 3, 2, 8, 16, 0), 0u);
  BYTE row2[3] = {};
  ASSERT_EQ(AcbReadNByte(0, 0x4000 + 16 * 8, row2, 3), 0u);
  EXPECT_EQ(std::vector<BYTE>(row2, row2 + 3), (std::vector<BYTE>{4, 5, 6}));
  BYTE back[8] = {};
  ASSERT_EQ(AcbReadImage(0, 0x4000, back, 3, 2, 16, 4, 0), 0u);
  EXPECT_EQ(std::vector<BYTE>(back, back + 8), (std::vector<BYTE>{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(AcbReadImage(0, 0x4000, back, 0, 0xFFFFFFFF, 16, 4, 0), 0u);
  EXPECT_EQ(AcbReadImage(0, 0x4000, nullptr, 3, 1, 16, 4, 0), 0x40001001u);  // no host memory there

  // The board has no OS: the SCB refuses, command blocks find it not running.
  WORD state = 0;
  EXPECT_EQ(AcbGetSCBState(0, &state), 0x40003002u);
  EXPECT_EQ(AcbInitACBOS(0), 0x40003002u);
  alignas(8) BYTE pcb[64] = {};
  EXPECT_EQ(AcbExecutePCB(0, pcb, 3), 0x4000300Cu);
  EXPECT_EQ(AcbWaitOnAnyPCB(0, 1), 0x4000300Cu);
  // Another board index has no board.
  EXPECT_EQ(AcbGetGSPDefinition(1, &record), 0x4000300Eu);
}

// The board's probes answer as the model it is, whatever its string says.
TEST_F(VxdStandIn, EachModelAnswersTheProbesOfItsKind) {
  struct Row {
    const char* model;
    WORD reversed;      // 0x1234 written at 0x6000000, read at 0x6020000
    WORD kind;          // 0xFE140000
    bool video;         // 0x148AFE99 reads back at 0x6800000
    WORD variant;       // bits 4 to 6 at 0xFE1C18D0
  };
  const Row rows[] = {
      {"TX3000", 0x2C48, 0, true, 0x00},    {"TX3010", 0x2C48, 0, true, 0x10},
      {"TX1200", 0x2C48, 0, true, 0x20},    {"TX1600", 0x2C48, 0, true, 0x30},
      {"TX3060", 0x2C48, 0x8000, true, 0},  {"TX2050", 0x2C48, 0x8000, false, 0},
      {"TX2000", 0x2C48, 0, false, 0},
  };
  std::string section;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.model);
    machine(std::string("Board0=TX3000 2A0 10\nBoard0Answers=") + row.model + "\n");
    DWORD board = 99;
    ASSERT_EQ(AcbOpen("engine0", &board), 0u);
    WORD value = 0;
    DWORD dword = 0;
    ASSERT_EQ(AcbWriteWord(0, 0x1234, 0x6000000), 0u);
    ASSERT_EQ(AcbReadWord(0, 0x6020000, &value), 0u);
    EXPECT_EQ(value, row.reversed);
    AcbWriteWord(0, 12, 0xFE1000F0);
    AcbWriteWord(0, 0, 0xFE100010);
    ASSERT_EQ(AcbReadWord(0, 0xFE140000, &value), 0u);
    EXPECT_EQ(value & 0x8000, row.kind);
    AcbWriteDword(0, 0x148AFE99, 0x6800000);
    ASSERT_EQ(AcbReadDword(0, 0x6800000, &dword), 0u);
    EXPECT_EQ(dword == 0x148AFE99, row.video);
    ASSERT_EQ(AcbReadWord(0, 0xFE1C18D0, &value), 0u);
    EXPECT_EQ(value & 0x70, row.variant);
    AcbClose(0);
    zwin::kernel::unload_service("acbvxd95");
  }
}

TEST_F(VxdStandIn, TheVerifyingProbesOfTheTx6000Tx6020AndTx3080) {
  struct Row {
    const char* line;
    DWORD first_bank;
    bool printer;
  };
  const Row rows[] = {
      {"Board0=TX6000 300 5\nBoard0Printer=1\n", 0x5800000, true},
      {"Board0=TX6020 300 5\nBoard0Banks=7000000 40000\n", 0x7000000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    machine(row.line);
    DWORD board = 99;
    ASSERT_EQ(AcbOpen("engine0", &board), 0u);
    WORD value = 0;
    AcbWriteWord(0, 0, 0x4200010);
    AcbWriteWord(0, 0, 0x4100000);
    AcbWriteWord(0, 0x30, 0x4100000);
    AcbReadWord(0, 0x4100000, &value);
    EXPECT_EQ(value & 0xF, 5);
    AcbReadWord(0, 0x10000000, &value);
    AcbReadWord(0, 0x4100000, &value);
    EXPECT_EQ(value & 0xF, 0xD);
    DWORD f[4];
    ASSERT_EQ(AcbGetMemoryStats(0, &f[0], &f[1], &f[2], &f[3]), 0u);
    EXPECT_EQ(f[1], row.first_bank);
    // The printer interface.
    AcbWriteWord(0, 0xFFEF, 0x5000030);
    AcbWriteWord(0, 0x10, 0x5000030);
    AcbReadWord(0, 0x50000A0, &value);
    const bool none_first = value & 0x8000;
    AcbWriteWord(0, 0, 0x5000000);
    AcbReadWord(0, 0x50000A0, &value);
    EXPECT_EQ(!none_first && (value & 0x8000), row.printer);
    AcbClose(0);
    zwin::kernel::unload_service("acbvxd95");
  }
  machine("Board2=TX3080 280 11\nBoard2Modules=6 1\n");
  EXPECT_EQ(cfg(0), "engine2 TX3080 280 11");
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("engine2", &board), 0u);
  WORD value = 0;
  AcbWriteWord(2, 0x5432, 0xC00000B0);
  AcbWriteWord(2, 0xABCD, 0xC0000190);
  AcbReadWord(2, 0xC00000B0, &value);
  EXPECT_EQ(value, 0xABCDu);
  AcbReadWord(2, 0x10380, &value);
  EXPECT_EQ(value & 0xF, 6);
  AcbReadWord(2, 0x103C0, &value);
  EXPECT_EQ(value & 0xF, 1);
}

// The host side of the diagnostic program's mailbox.
class Mailbox {
 public:
  explicit Mailbox(DWORD board) : board_(board) {}
  DWORD status() {
    DWORD v = 0;
    EXPECT_EQ(AcbReadDword(board_, acbboard::kDiagStatus, &v), 0u);
    return v;
  }
  WORD word(DWORD address) {
    WORD v = 0;
    EXPECT_EQ(AcbReadWord(board_, address, &v), 0u);
    return v;
  }
  DWORD dword(DWORD address) {
    DWORD v = 0;
    EXPECT_EQ(AcbReadDword(board_, address, &v), 0u);
    return v;
  }
  // Sends a command and gives the result word once the command is taken.
  WORD command(WORD code) {
    EXPECT_EQ(AcbWriteWord(board_, code, acbboard::kDiagCommand), 0u);
    EXPECT_EQ(word(acbboard::kDiagCommand), 0u) << "taken";
    return word(acbboard::kDiagResult);
  }
  void parameters(DWORD start, DWORD words, WORD pattern, WORD multiply) {
    AcbWriteDword(board_, start, acbboard::kDiagParameters);
    AcbWriteDword(board_, words, acbboard::kDiagParameters + 0x20);
    AcbWriteWord(board_, pattern, acbboard::kDiagParameters + 0x40);
    AcbWriteWord(board_, multiply, acbboard::kDiagParameters + 0x50);
  }

 private:
  DWORD board_;
};

std::string diag_file() {
  std::string path = windows_dir() + "/DIAG.OUT";
  EXPECT_TRUE(coffwrite::save(path, coffwrite::write_object(coffwrite::diag_program())));
  return path;
}

TEST_F(VxdStandIn, TheDiagnosticProgramLinkedAtZeroRunsItsCommands) {
  // Bit 1 of the word at 0x8000 reads 0 (the pattern has it set in every
  // word).
  machine("Board0=TX3000 2A0 10\nBoard0StuckBit=8000 1\n");
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("ENGINE0", &board), 0u);
  EXPECT_STREQ(coffwrite::kDiagMarker, acbboard::kDiagMarker);
  // Without the program at 0 a start leaves the mailbox alone.
  Mailbox box(0);
  ASSERT_EQ(AcbStartACBOS(0), 0u);
  EXPECT_EQ(box.status(), 0u);

  ASSERT_EQ(AcbLinkLoad(diag_file().c_str(), 0, 0, 0), 0u);
  AcbWriteWord(0, 0, acbboard::kDiagStatus);
  AcbWriteWord(0, 0, acbboard::kDiagCommand);
  ASSERT_EQ(AcbStartACBOS(0), 0u);
  EXPECT_EQ(box.status(), 1u);
  EXPECT_EQ(box.command(acbboard::kDiagStart), 1u);

  // The memory test over the bank finds the stuck bit.
  box.parameters(0x0, 0x40000, 0x5392, 1);
  EXPECT_EQ(box.command(acbboard::kDiagMemoryTest), 1u);
  EXPECT_EQ(box.status(), 1u);
  EXPECT_EQ(box.word(acbboard::kDiagAnswer), 1u);
  EXPECT_EQ(box.dword(acbboard::kDiagAnswer + 0x10), 0x8000u);
  const DWORD expected = box.dword(acbboard::kDiagAnswer + 0x30);
  EXPECT_EQ(expected, acbboard::pattern_at(0x5392, true, 0x800));
  EXPECT_EQ(box.dword(acbboard::kDiagAnswer + 0x50), expected & ~2u);
  // A range clear of the stuck word passes; one past the bank fails where
  // the bank ends.
  box.parameters(0x10000, 0x100, 0xFFFF, 0);
  box.command(acbboard::kDiagMemoryTest);
  EXPECT_EQ(box.word(acbboard::kDiagAnswer), 0u);
  box.parameters(0x3FFF00, 0x20, 0x1111, 0);
  box.command(acbboard::kDiagMemoryTest);
  EXPECT_EQ(box.word(acbboard::kDiagAnswer), 1u);
  EXPECT_EQ(box.dword(acbboard::kDiagAnswer + 0x10), 0x400000u);

  EXPECT_EQ(box.command(acbboard::kDiagCpuTest), 1u);
  box.parameters(0x10000, 0x100, 0, 0);
  EXPECT_EQ(box.command(acbboard::kDiagClear), 1u);
  EXPECT_EQ(box.word(0x10000), 0u);
  EXPECT_EQ(box.command(acbboard::kDiagEnd), 1u);
  // Ended, the program takes no more commands.
  AcbWriteWord(0, acbboard::kDiagCpuTest, acbboard::kDiagCommand);
  EXPECT_EQ(box.word(acbboard::kDiagCommand), acbboard::kDiagCpuTest);
  alignas(8) BYTE pcb[64] = {};
  EXPECT_EQ(AcbExecutePCB(0, pcb, 3), 0x4000300Cu);
}

TEST_F(VxdStandIn, TheDiagnosticProgramsFaults) {
  struct Row {
    const char* fault;
    DWORD status_after_start;
    DWORD status_after_cpu_test;
    WORD result;
    bool taken;
  };
  const Row rows[] = {
      {"silent", 0, 0, 0, false},
      {"hang", 1, 1, 0, false},
      {"busy", 1, 2, 0, true},
      {"interrupt", 1, 4, 2, true},
  };
  const std::string file = diag_file();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    machine(std::string("Board0=TX1600 2A0 10\nBoard0DiagFault=") + row.fault + "\n");
    DWORD board = 99;
    ASSERT_EQ(AcbOpen("ENGINE0", &board), 0u);
    ASSERT_EQ(AcbLinkLoad(file.c_str(), 0, 0, 0), 0u);
    ASSERT_EQ(AcbStartACBOS(0), 0u);
    Mailbox box(0);
    EXPECT_EQ(box.status(), row.status_after_start);
    AcbWriteWord(0, acbboard::kDiagCpuTest, acbboard::kDiagCommand);
    EXPECT_EQ(box.word(acbboard::kDiagCommand) == 0, row.taken);
    EXPECT_EQ(box.status() & 0xFFFF, row.status_after_cpu_test);
    EXPECT_EQ(box.word(acbboard::kDiagResult), row.result);
    // A reset stops the program.
    ASSERT_EQ(AcbResetACBOS(0), 0u);
    AcbClose(0);
    zwin::kernel::unload_service("acbvxd95");
  }
}

TEST_F(VxdStandIn, FourStringsWithOverridesAndReplacements) {
  machine("Board0=TX3000 2A0 10\nBoard2=TX1200 300 -1\nCfg2=engine2 TX1200 300 5 L 0 0 1\nBoard3=TX9999 2 2\n");
  EXPECT_EQ(cfg(0), "engine0 TX3000 2A0 10");
  EXPECT_EQ(cfg(1), "engine2 TX1200 300 5 L 0 0 1");  // no gap where board 1 is missing
  EXPECT_EQ(cfg(2), "");                               // an unknown model is no board
  EXPECT_EQ(AcbPutCfgString(3, "engine3 TX2000 2C0 7"), 0u);
  EXPECT_EQ(cfg(3), "engine3 TX2000 2C0 7");
  // Over 70 characters: refused, the entry kept.
  const std::string long_text = "engine0 TX3000 2A0 10 " + std::string(49, 'x');
  ASSERT_EQ(long_text.size(), 71u);
  EXPECT_EQ(AcbPutCfgString(0, long_text.c_str()), 0x40001001u);
  EXPECT_EQ(cfg(0), "engine0 TX3000 2A0 10");
  EXPECT_EQ(AcbPutCfgString(0, long_text.substr(0, 70).c_str()), 0u);
  EXPECT_EQ(cfg(0), long_text.substr(0, 70));
  EXPECT_EQ(AcbPutCfgString(4, "engine4 TX2000 2C0 7"), 0x40001001u);
  // The library reads the record from the string.
  AcbGspDefinition record{};
  char engine[9];
  EXPECT_EQ(AcbGetCFGRecord(3, engine, &record), 0u);
  EXPECT_STREQ(engine, "ENGINE3");
  EXPECT_EQ(record.boardType, 4u);
}

// A driver board the driver does not have (no such device, or one whose
// board failed its static mark) is no board: the same status as the NT
// road, and no request reaches a device that is not there.
TEST_F(VxdStandIn, ADriverBoardThatIsNotThereIsNoBoard) {
  for (const char* section : {"Board0=ACB9\n", "Board0=ACB1\n"}) {
    SCOPED_TRACE(section);
    machine(section, 1);
    if (std::string(section) == "Board0=ACB1\n") {
      std::vector<zwin::kernel::pci::SlotConfig> bus(1);
      bus[0].vector = 59;
      bus[0].properties["BadStaticMark"] = "1";
      zwin::kernel::configure_bus(bus);
    }
    EXPECT_EQ(cfg(0), "");
    DWORD board = 99;
    EXPECT_EQ(AcbOpen("engine0", &board), 0x4000300Eu);
    EXPECT_EQ(board, 99u);
  }
}

// A board of the driver behind the device keeps its board OS: the library
// starts it through the device and runs a command block on it.
TEST_F(VxdStandIn, ABoardOfTheDriverBehindTheDevice) {
  machine("Board1=ACB1\n", 1);
  zwin_test_clock_set(0);
  EXPECT_EQ(cfg(0), "engine1 TX3090 12D 59");
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("engine1", &board), 0u);
  ASSERT_EQ(board, 1u);
  AcbGspDefinition record{};
  ASSERT_EQ(AcbGetGSPDefinition(1, &record), 0u);
  EXPECT_EQ(record.boardNumber, 1u);
  EXPECT_EQ(record.boardType, 11u);
  ASSERT_EQ(AcbResetACBOS(1), 0u);
  ASSERT_EQ(AcbInitACBOS(1), 0u);
  WORD state = 0;
  ASSERT_EQ(AcbGetSCBState(1, &state), 0u);
  EXPECT_EQ(state, 2u);
  DWORD address = 0;
  ASSERT_EQ(AcbAllocMem(1, &address, 0x1000), 0u);
  EXPECT_NE(address, 0u);
  const DWORD value = 0xCAFEF00D;
  ASSERT_EQ(AcbWriteDword(1, value, address), 0u);
  DWORD back = 0;
  ASSERT_EQ(AcbReadDword(1, address, &back), 0u);
  EXPECT_EQ(back, value);
  EXPECT_EQ(AcbReleaseMem(1, address), 0u);
  // Byte order by the device: "2w4b1d" swaps two words, passes four bytes
  // and reverses a dword; a third value of 0 converts nothing.
  BYTE rec[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(AcbConditionalSwap(rec, "2w4b1d", 1), 1u);
  EXPECT_EQ(std::vector<BYTE>(rec, rec + 12), (std::vector<BYTE>{2, 1, 4, 3, 5, 6, 7, 8, 12, 11, 10, 9}));
  EXPECT_EQ(AcbConditionalSwap(rec, "2w4b1d", 0), 1u);
  EXPECT_EQ(rec[0], 2);
  EXPECT_EQ(AcbConditionalSwap(nullptr, "2w", 1), 0u);  // the device refuses memory that is not there
  EXPECT_EQ(AcbClose(1), 0u);
}

}  // namespace
}  // namespace acbtest::vxd
