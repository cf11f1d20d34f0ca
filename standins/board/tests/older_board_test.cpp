// The older boards' memory and the diagnostic program's commands, against
// banks and ranges of any size.

#include <gtest/gtest.h>

#include <cstring>

#include "acbboard/older_board.h"

namespace acbboard {
namespace {

OlderBoardSettings two_banks() {
  OlderBoardSettings s;
  s.model = kTx3000;
  s.banks = {OlderBoardSettings::Bank{0x100000, 0x100}, OlderBoardSettings::Bank{0x200000, 0x80}};
  return s;
}

TEST(OlderBoard, TwoBanksWithAGapBetween) {
  OlderBoard board(two_banks());
  EXPECT_EQ(board.memory_figures(), (std::array<uint32_t, 4>{0x100, 0x100000, 0x80, 0x200000}));
  board.write_word(0x100000, 0x1234);
  board.write_word(0x200000 + 0x7F * 16, 0x5678);  // the last word of bank 2
  board.write_word(0x100000 + 0x100 * 16, 0x9ABC);  // just past bank 1: kept nowhere
  EXPECT_EQ(board.read_word(0x100000), 0x1234);
  EXPECT_EQ(board.read_word(0x200000 + 0x7F * 16), 0x5678);
  EXPECT_EQ(board.read_word(0x100000 + 0x100 * 16), 0xFFFF);
  // A word address rounds down to its word; bytes lie low first.
  EXPECT_EQ(board.read_word(0x10000F), 0x1234);
  uint8_t bytes[3] = {};
  board.read_bytes(0x100000, bytes, 3);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  // A run of bytes that leaves the bank keeps only what lies in it.
  const uint8_t run[4] = {1, 2, 3, 4};
  board.write_bytes(0x200000 + 0x7F * 16 + 8, run, 4);
  EXPECT_EQ(board.read_word(0x200000 + 0x7F * 16), 0x0178);
  board.clear();
  EXPECT_EQ(board.read_word(0x100000), 0);
  EXPECT_EQ(board.read_word(0x200000 + 0x7F * 16), 0);
}

// Banks and ranges that run past the end of the address space or over
// memory that is not there cost no more than the memory there is.
TEST(OlderBoard, RangesOfAnyLength) {
  OlderBoardSettings s = two_banks();
  s.banks[1] = {0xFFFFF000, 0xFFFFFFFF};  // cut at the end of the address space
  OlderBoard board(s);
  EXPECT_EQ(board.memory_figures()[2], 0x100u);
  board.write_dword(0xFFFFFFF0, 0xAABBCCDD);  // its high word would lie past the end
  EXPECT_EQ(board.read_word(0xFFFFFFF0), 0xCCDD);

  // The diagnostic program, started from an image at 0 (here: bank 1 moved
  // to 0).
  s.banks[0] = {0, 0x1000};
  OlderBoard diag(s);
  diag.write_bytes(0, reinterpret_cast<const uint8_t*>(kDiagMarker), sizeof kDiagMarker - 1);
  diag.start();
  ASSERT_TRUE(diag.program_running());
  EXPECT_EQ(diag.read_word(kDiagStatus), 1);
  struct Case {
    uint32_t start, words;
    uint16_t failed;
    uint32_t address;
  };
  const Case cases[] = {
      {0x8000, 0x100, 0, 0},                 // within the bank
      {0, 0xFFFFFFFF, 1, 0x10000},           // fails where the bank ends
      {0x20000, 0xFFFFFFFF, 1, 0x20000},     // nothing there at all
  };
  for (const Case& c : cases) {
    diag.write_dword(kDiagParameters, c.start);
    diag.write_dword(kDiagParameters + 0x20, c.words);
    diag.write_word(kDiagParameters + 0x40, 0x5392);
    diag.write_word(kDiagParameters + 0x50, 1);
    diag.write_word(kDiagCommand, kDiagMemoryTest);
    EXPECT_EQ(diag.read_word(kDiagResult), 1) << c.start;
    EXPECT_EQ(diag.read_word(kDiagAnswer), c.failed) << c.start;
    if (c.failed) {
      EXPECT_EQ(diag.read_dword(kDiagAnswer + 0x10), c.address) << c.start;
    }
  }
  // A clear from 0 to the end of the address space, over the gaps.
  diag.write_dword(kDiagParameters, 0);
  diag.write_dword(kDiagParameters + 0x20, 0xFFFFFFFF);
  diag.write_word(kDiagCommand, kDiagClear);
  EXPECT_EQ(diag.read_word(kDiagResult), 1);
  EXPECT_EQ(diag.read_word(0x8000), 0);
  // An unknown command is a fault; a reset stops the program.
  diag.write_word(kDiagCommand, 9);
  EXPECT_EQ(diag.read_word(kDiagStatus), 4);
  diag.reset();
  EXPECT_FALSE(diag.program_running());
}

TEST(OlderBoard, SettingsFromTheKeys) {
  OlderBoardSettings s = older_settings_from(
      kTx6000, {{"banks", "5800000 80000 7800000 40000"}, {"Answers", "tx6020"}, {"Printer", "1"},
                {"StuckBit", "8000 17"}, {"DiagFault", "BUSY"}, {"Modules", "6 0"}});
  EXPECT_EQ(s.banks[1].start, 0x7800000u);
  EXPECT_EQ(s.banks[1].words, 0x40000u);
  EXPECT_EQ(s.answers_as, kTx6020);
  EXPECT_TRUE(s.printer);
  EXPECT_EQ(s.stuck_address, 0x8000u);
  EXPECT_EQ(s.stuck_bit, 1u);  // a bit of a 16-bit word
  EXPECT_EQ(s.diag_fault, DiagFault::busy);
  EXPECT_EQ(s.modules[0], 6u);
  EXPECT_EQ(older_model_of("TX9999"), 0u);
  EXPECT_EQ(older_model_name(kTx3080), "TX3080");
}

}  // namespace
}  // namespace acbboard
