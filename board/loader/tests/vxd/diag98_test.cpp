// DIAG on the older boards the Windows 98 virtual device holds: every
// model verified, its memory, the onboard program linked at address 0 and
// driven through its mailbox, and the program's failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "acb/acbldr32.h"
#include "acbboard/board.h"
#include "coffwrite/coff_writer.h"
#include "win/kernel/host.h"
#include "win/testing.h"
#include "windows98.h"

namespace {

namespace fs = std::filesystem;

// Runs DIAG lines through the loader against older boards described in a configuration file, and
// checks the status and the report written. machine describes the board and must come before
// script, which opens the loader, runs the text, closes it and returns the display file. says then
// looks for the expected texts in their order. The tests share the files under the machine root
// and the loaded device service, which is why the service is unloaded between board descriptions.
fs::path c_path(const std::string& relative) { return fs::path(std::getenv("ZIVRA_ROOT")) / "c" / relative; }

// The Engines value of the DIAG section is a mask of the engine ids above it: 0x0004 + 0x0020 +
// 0x0100 = 0x0124, so one program file serves the three.
constexpr char kDatabase[] = R"([Engine1]
Processor=TX3000
Id=0x0004
[Engine2]
Processor=TX1600
Id=0x0020
[Engine3]
Processor=TX6000
Id=0x0100
[DIAG_1]
Primitive=NotUsed
PrimitiveId=NotUsed
Engines=0x0124
DriverFile=diag.out
)";

class Diag98 : public testing::Test {
 protected:
  // Puts the database and a freshly generated diagnostic program in \ACB\BIN, the folder from
  // which DIAG opens it. They are written anew for each test, so a test may delete them.
  void SetUp() override {
    acbboard::register_board_model();
    zwin_test_clock_set(0);
    fs::create_directories(c_path("ACB/BIN"));
    fs::create_directories(c_path("WINDOWS"));
    std::ofstream(c_path("ACB/BIN/bpdriver.dat")) << kDatabase;
    ASSERT_TRUE(coffwrite::save(c_path("ACB/BIN/diag.out").string(), coffwrite::write_object(coffwrite::diag_program())));
  }
  void TearDown() override {
    // script has normally closed the loader already; closing it again is harmless, as a close
    // without an open returns success.
    LoadAcbClose();
    zwin_test_clock_release();
    zwin::kernel::unload_service("acbvxd95");
  }
  // The device's boards, from its section of "kernel.ini".
  static void machine(const std::string& section) {
    // The device takes its boards from the file when it is loaded, so a service left over from an
    // earlier section has to go first.
    zwin::kernel::unload_service("acbvxd95");
    std::ofstream(c_path("WINDOWS/kernel.ini")) << "[Vxd95]\n" << section;
  }
  // Runs a script in output mode 1: its status, lines done and output.
  std::string script(const std::string& text, AcbStatus* status = nullptr, DWORD* done = nullptr) {
    LoadAcbOptions options{1, "C:\\diag.txt", nullptr};
    EXPECT_EQ(LoadAcbOpen(&options), 0u);
    // The loader moves this cursor through the caller's text, which must live until the call
    // returns. The count 0 sets no line limit.
    LPCSTR cursor = text.c_str();
    DWORD count = 0;
    const AcbStatus got = LoadAcbExecute(0, &cursor, &count);
    if (status) *status = got;
    if (done) *done = count;
    LoadAcbClose();
    std::ifstream in(c_path("diag.txt"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void says(const std::string& out, std::initializer_list<std::string> texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
      const size_t found = out.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << out;
      // Going on one character after the start of the match keeps the order and makes a text
      // listed twice occur twice, while still letting neighbouring texts overlap.
      at = found + 1;
    }
  }
};

TEST_F(Diag98, ClearingATx3000ThroughItsProgram) {
  // Each bank is a start and a size, both hexadecimal, and one unit of size covers 16 addresses.
  // The second bank has 0x10000 units, so 0x100000 addresses, and ends at 0x10fffff as the report
  // says.
  machine("Board0=TX3000 2A0 10\nBoard0Banks=0 40000 1000000 10000\n");
  AcbStatus status = 1;
  const std::string out = script("DIAG ENGINE0 C\n", &status);
  EXPECT_EQ(status, 0u) << out;
  says(out, {"\n    Board Type   : TX3000", "\n    IRQ          : 10", "\n    IO Base      : 0x2a0",
             "\n - Board has been verified of being type TX3000.", "\n - Memory starts at 0x0000000 for .5Mb.",
             "\n - Memory starts at 0x1000000 for .1Mb.", "\n - Onboard diagnostics activated.",
             "\n - Onboard CPU Test. Passed.", "\n - clearing memory. Range 0x0000000 => 0x03fffff.",
             "\n - clearing memory. Range 0x1000000 => 0x10fffff.", "\n\nErrors encountered during diagnostics: 0\n"});
}

TEST_F(Diag98, EveryModelIsVerifiedWithItsText) {
  struct Case {
    const char* board;
    const char* said;
  } cases[] = {
      {"TX3000", "type TX3000."}, {"TX3010", "type TX3010."}, {"TX1200", "type TX1200."},
      {"TX1600", "type TX1600."}, {"TX2000", "type TX2000."}, {"TX2050", "type TX2050."},
      {"TX3060", "type TX3060."}, {"TX3080", "type TX3080.\n - Video IO Module detected\n - SCSI IO Module detected"},
      {"TX6000", "type TX6000.\n - TX6000 has no print capability."},
      {"TX6020", "type TX6020.\n - TX6020 has no print capability."},
      {"TX6000 2A0 10\nBoard0Printer=1", "type TX6000.\n - TX6000 has print capability."},
      {"TX6020 2A0 10\nBoard0Printer=1", "type TX6020.\n - TX6020 has print capability."},
  };
  for (const Case& c : cases) {
    const std::string board = c.board;
    // A bare model name gets the default I/O base and interrupt; an entry with a space brings its
    // own, followed by a printer line. "TX6000" becomes "Board0=TX6000 2A0 10".
    machine("Board0=" + board + (board.find(' ') == std::string::npos ? " 2A0 10\n" : "\n"));
    AcbStatus status = 1;
    const std::string out = script("DIAG ENGINE0\n", &status);
    EXPECT_EQ(status, 0u) << board << out;
    says(out, {std::string("\n - Board has been verified of being ") + c.said, "Errors encountered during diagnostics: 0"});
  }
}

TEST_F(Diag98, ABoardAnsweringAsAnotherModel) {
  machine("Board0=TX3000 2A0 10\nBoard0Answers=TX1600\n");
  AcbStatus status = 0;
  std::string out = script("DIAG ENGINE0 C\nREM next\n", &status);
  EXPECT_EQ(status, 0x7000100Au);
  says(out, {"\n\nERROR : Board encountered does not match specified board type.\nLoad process is aborted.",
             "\n\nErrors encountered during diagnostics: 1\n"});
  EXPECT_EQ(out.find("Onboard"), std::string::npos) << "the run ended";
  DWORD done = 0;
  // With X in place of C the mismatch does not end the run: the status is 0 and the REM line is
  // counted as well.
  out = script("DIAG ENGINE0 X\nREM next\n", &status, &done);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(done, 2u);
}

TEST_F(Diag98, TheProgramsFailures) {
  struct Case {
    const char* section;
    AcbStatus status;
  } cases[] = {
      {"Board0DiagFault=silent\n", 0x7000100D},     // never ready
      {"Board0DiagFault=interrupt\n", 0x7000100E},  // a fault with result 2
      {"Board0DiagFault=busy\n", 0x7000100D},
  };
  for (const Case& c : cases) {
    // The fault line is the one difference between the cases. A program that is never ready and
    // one that stays busy end with the same status, a reported fault with its own.
    machine(std::string("Board0=TX1600 2A0 10\n") + c.section);
    AcbStatus status = 0;
    const std::string out = script("DIAG ENGINE0 C\n", &status);
    EXPECT_EQ(status, c.status) << c.section << out;
  }
  // No program file: said, and the run counts the failure.
  std::filesystem::remove(c_path("ACB/BIN/diag.out"));
  machine("Board0=TX1600 2A0 10\n");
  AcbStatus status = 0;
  says(script("DIAG ENGINE0 C\n", &status), {"\nCannot open file \\ACB\\BIN\\diag.out for DIAG command\n"});
  EXPECT_EQ(status, 0x40001010u);
}

TEST_F(Diag98, AStuckBitFoundByTheProgram) {
  // Bit 1 of the word at 0x8000 reads 0; the pattern has it set there.
  machine("Board0=TX3000 2A0 10\nBoard0StuckBit=8000 1\n");
  AcbStatus status = 0;
  // The error does not end the tests: the VRAM range after it is still checked and passes, and the
  // failure comes back as the status of the line.
  const std::string out = script("DIAG ENGINE0 B1\n", &status);
  EXPECT_EQ(status, 0x7000100Cu);
  says(out, {"\n - GSP memory test. Range 0x0000000 => 0x03fffff.", "\nERROR : address = 0008000. Expected 0x",
             "\n - GSP test of VRAM. Range 0x6800000 => 0x6bfffff. Passed."});
}

}  // namespace
