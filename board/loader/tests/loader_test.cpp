// The loader runs scripts against boards on the kernel host's simulated bus,
// through the board access library and the driver, with the board OS
// stand-in answering the commands.

#include <algorithm>
#include <string>
#include <vector>

#include "loader_fixture.h"

namespace loadertest {
namespace {

TEST_F(LoaderTest, StatusTexts) {
  struct Case {
    AcbStatus status;
    std::string text;
  } cases[] = {
      {0, "success"},
      {0x70001001, "Acb load library already opened"},
      {0x70001007, "Invalid command line"},
      {0x70001010, "Zivra board OS has not been started"},
      {0x7000101A, "Unable to locate BPDRIVER.DAT file"},
      {0x7000101D, "Installed Zivra adapter does not support SCSI"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadAcbError(c.status), c.text) << std::hex << c.status;
  // No loader text of its own: the board stack's text.
  for (AcbStatus status : {0x70001019u, 0x7000101Eu, 0x20001004u, 0x40003021u})
    EXPECT_EQ(std::string(LoadAcbError(status)), std::string(AcbGlobalError(status))) << std::hex << status;
}

TEST_F(LoaderTest, OpenAndExecuteRefuseBadCalls) {
  LPCSTR text = "REM\n";
  LPCSTR cursor = text;
  // Starts at 7 so that the 0 checked below must have been written by the refused call itself.
  DWORD done = 7;
  EXPECT_EQ(LoadAcbExecute(1, &cursor, &done), 0x70001005u);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(LoadAcbClose(), 0u);

  struct Case {
    // In order: the output mode, the display file and the command file. Mode 1 without a display
    // file is refused with the same status as the unknown mode 3.
    LoadAcbOptions options;
    AcbStatus status;
  } cases[] = {
      {{3, nullptr, nullptr}, 0x70001003},
      {{1, nullptr, nullptr}, 0x70001003},
      {{1, "C:\\NO\\SUCH\\FOLDER\\out.txt", nullptr}, 0x70001004},
      {{0, nullptr, "C:\\missing.scr"}, 0x70001002},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadAcbOpen(&c.options), c.status) << c.options.mode;
    EXPECT_EQ(LoadAcbExecute(1, &cursor, &done), 0x70001005u) << "a failed open leaves the loader closed";
  }
  open();
  LoadAcbOptions again{0, nullptr, nullptr};
  EXPECT_EQ(LoadAcbOpen(&again), 0x70001001u);
  // A null cursor is refused in this session, while CommandAndDisplayFiles passes null and
  // succeeds because its open named a command file.
  EXPECT_EQ(LoadAcbExecute(1, nullptr, &done), 0x70001003u);
}

TEST_F(LoaderTest, LineEndsBlankLinesAndCase) {
  struct Case {
    const char* script;
    AcbStatus status;
    DWORD done;
  } cases[] = {
      {"REM one\r\n\r\nREM two\r\n", 0, 1},       // CR LF then an empty line: the script ends
      {"REM one\n\nREM two\n", 0, 2},             // two line feeds are one line end
      {"rem lower\tcase\nupdate 1\n", 0, 2},      // lower case and tabs
      {"REM\n   \t \nREM\n", 0, 1},               // a line of blanks ends the script
      {"REM one\nNOSUCH\nREM three\n", 0x70001007, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    open();
    // The line that fails is not counted: with NOSUCH on the second line, done is 1. Starting at
    // 99 shows that the empty script writes its 0.
    DWORD done = 99;
    EXPECT_EQ(run(c.script, &done), c.status) << c.script;
    EXPECT_EQ(done, c.done) << c.script;
    LoadAcbClose();
  }
}

TEST_F(LoaderTest, LongLinesAreRefusedWhole) {
  const std::string longest = "REM " + std::string(94, 'X');  // 98 characters
  // MINGEN 1 starts after 99 characters, so a reader that cut the line at its limit and went on
  // would meet the command in the remainder. The whole line has 4 + 95 + 8 = 107 characters.
  const std::string over = "REM " + std::string(95, 'X') + "MINGEN 1";
  open();
  DWORD done = 0;
  EXPECT_EQ(run(longest + "\n" + longest + "\n", &done), 0u);
  EXPECT_EQ(done, 2u);
  // The characters past 98 are never taken as a command of their own.
  EXPECT_EQ(run(over + "\nREM after\n", &done), 0x70001007u);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(consumed_, over.size() + 1) << "the refused line is consumed through its end";
}

TEST_F(LoaderTest, LineCountStopsTheRunAndTheCursorMoves) {
  open();
  DWORD done = 0;
  // The last argument limits the run to two lines. Each line is 6 characters with its line feed,
  // so the cursor stops at 12, on REM c.
  EXPECT_EQ(run("REM a\nREM b\nREM c\n", &done, 2), 0u);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(consumed_, 12u);
}

TEST_F(LoaderTest, KeywordFailures) {
  answering_board();
  struct Case {
    const char* script;
    AcbStatus status;
  } cases[] = {
      {"STARTOS\n", 0x70001009},
      {"LOADOS\n", 0x70001009},
      {"OPEN\n", 0x70001008},
      {"OPEN ENGINE7\n", 0x40001001},
      {"OPEN ENGINE1\nACTIVE 2\n", 0x70001008},
      {"OPEN ENGINE1\nACTIVE X\n", 0x70001008},
      {"OPEN ENGINE1\nMINGEN 64\n", 0x70001010},
      {"OPEN ENGINE1\nHALTOS\nSTARTOS\nSET 0 0 0 0\n", 0x70001011},
      {"OPEN ENGINE1\nHALTOS\nSTARTOS\nMINGEN\n", 0x70001008},
      {"OPEN ENGINE1\nHALTOS\nSTARTOS\nSTARTTASK 1 2 3 4\n", 0x70001008},
      {"OPEN ENGINE1\nHALTOS\nSTARTOS\nHALTOS\nSETBORDER FF\n", 0x70001010},
      {"DIR C:\\NOWHERE\n", 0x7000101A},
  };
  for (const Case& c : cases) {
    // A fresh session for each case keeps boards opened by an earlier script out of the next one;
    // ACTIVE 2 fails just because a single board is open.
    open();
    EXPECT_EQ(run(c.script), c.status) << c.script;
    LoadAcbClose();
  }
}

TEST_F(LoaderTest, BoardCommandsReachTheBoardInOrder) {
  answering_board();
  open();
  ASSERT_EQ(run("OPEN ENGINE1\nHALTOS\nSTARTOS\n"), 0u);
  // Counted after the bring-up, so that commands_after returns the second script's commands and
  // not those of HALTOS and STARTOS.
  const size_t before = os().taken().size();
  DWORD done = 0;
  // The board starts only a task it holds: task A is not there.
  ASSERT_EQ(run("MINGEN 64\nSETBORDER 1F\nUNLOADTASK 1A\nUNLOADFONT 2B\nUNLOADFILE 3C\nSTARTTASK A B 12 C D\n", &done),
            acbboard::kOsNoMemoryFile);
  EXPECT_EQ(done, 5u);
  // The values show how each number is read: MINGEN 64 is decimal kilobytes, 64 * 1024 = 65536,
  // and the border and ids are hexadecimal. STARTTASK mixes both: its third number 12 stays
  // decimal 12 between 0xA, 0xB and 0xC, 0xD. Its command is listed although the board refused it,
  // hence six commands for five lines done.
  struct Expected {
    WORD code;
    std::vector<DWORD> values;
  } expected[] = {
      {6, {65536}}, {5, {0x1F}}, {9, {0x1A, 1, 0}}, {9, {0x2B, 1, 0}}, {9, {0x3C, 1, 0}}, {16, {0xA, 0xB, 12, 0xC, 0xD, 0}},
  };
  auto commands = commands_after(before);
  ASSERT_EQ(commands.size(), std::size(expected));
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].pcb_class, 346) << i;
    EXPECT_EQ(commands[i].code, expected[i].code) << i;
    ASSERT_EQ(commands[i].parameter_bytes, expected[i].values.size() * 4) << i;
    for (size_t v = 0; v < expected[i].values.size(); ++v) EXPECT_EQ(commands[i].parameter(4 * v), expected[i].values[v]) << i;
  }
}

TEST_F(LoaderTest, BoardFailurePassesThroughAndStopsTheRun) {
  answering_board();
  os().set_command(6, [](const acbboard::OsCommand&) {
    acbboard::OsAnswer answer;
    answer.status = acbboard::kOsBadParameter;
    return answer;
  });
  open();
  DWORD done = 0;
  EXPECT_EQ(run("OPEN ENGINE1\nHALTOS\nSTARTOS\nMINGEN 1\nREM never\n", &done), acbboard::kOsBadParameter);
  EXPECT_EQ(done, 3u);
}

TEST_F(LoaderTest, SameEngineTwiceKeepsOneSlot) {
  boards(1);
  open();
  EXPECT_EQ(run("OPEN ENGINE1\nOPEN ENGINE1\nACTIVE 1\n"), 0u);
  // Had the second OPEN taken a slot of its own, ACTIVE 2 would find a board here.
  EXPECT_EQ(run("ACTIVE 2\n"), 0x70001008u);
  LoadAcbClose();
  EXPECT_NE(AcbClose(1), 0u) << "closing the loader closes its boards";
}

TEST_F(LoaderTest, SetWritesOptionsWithDefaultsForZeroWords) {
  boards(1);
  DWORD index = 0;
  ASSERT_EQ(AcbOpen("engine1", &index), 0u);
  ASSERT_EQ(AcbResetACBOS(1), 0u);
  ASSERT_EQ(AcbInitACBOS(1), 0u);
  BYTE start[16] = {};
  ASSERT_EQ(AcbGetOptions(1, start), 0u);
  // The end of the range is exclusive: bytes 2 to 9 are cleared, and bytes 0 and 1 stay as the
  // board OS left them.
  std::fill(start + 2, start + 10, BYTE{0});  // words 1 to 4 zero, the mark kept
  ASSERT_EQ(AcbPutOptions(1, start), 0u);
  // The SCB says: OS loaded, not started.
  AcbBitByteRecord units{};
  ASSERT_EQ(AcbBitByte(1, &units), 0u);
  // The state's offset is in bytes, so it is multiplied by the board's address units per byte
  // before it is added to the SCB address. The state must be 0 because SET is refused with
  // 0x70001011 once the OS is started.
  ASSERT_EQ(AcbWriteWord(1, 0, acbboard::kScb + acbboard::kScbState * units.unitsPerByte), 0u);
  WORD state = 9;
  ASSERT_EQ(AcbGetSCBState(1, &state), 0u);
  ASSERT_EQ(state, 0);
  open();
  ASSERT_EQ(run("OPEN ENGINE1\nSET 0 0 0 0\n"), 0u);
  BYTE options[16] = {};
  ASSERT_EQ(AcbGetOptions(1, options), 0u);
  // Joins two bytes, low byte first: 0x00 and 0x10 give 0x1000, the 4096 expected of word 3.
  auto word = [&](size_t at) { return static_cast<WORD>(options[at] | options[at + 1] << 8); };
  EXPECT_EQ(word(2), 40);
  EXPECT_EQ(word(4), 8);
  EXPECT_EQ(word(6), 4096);
  EXPECT_EQ(word(8), 1000);
  // Zero selects the default for its own word and leaves the others as given; the third number is
  // hexadecimal, so 1A becomes 26.
  ASSERT_EQ(run("SET 7 0 1A 9\n"), 0u);
  ASSERT_EQ(AcbGetOptions(1, options), 0u);
  EXPECT_EQ(word(2), 7);
  EXPECT_EQ(word(4), 8);
  EXPECT_EQ(word(6), 0x1A);
  EXPECT_EQ(word(8), 9);
  AcbClose(1);
}

TEST_F(LoaderTest, ConsoleOutputEchoesLinesAndUpdateSilences) {
  boards(1);
  open(2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run("open engine1\nUPDATE 0\nREM quiet\nMINGEN 4\n"), 0x70001010u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n 1 : OPEN ENGINE1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n    Board Type   : TX3090"), std::string::npos) << out;
  EXPECT_NE(out.find("\n    IRQ          : 59"), std::string::npos) << out;
  // Echoed lines are in upper case, so the search must be too; looking for "REM quiet" would pass
  // even if the line had been echoed. UPDATE 0 stops the echo but not the error text checked next.
  EXPECT_EQ(out.find("REM QUIET"), std::string::npos) << out;
  EXPECT_NE(out.find("\nZivra board OS has not been started"), std::string::npos) << out;
}

TEST_F(LoaderTest, CommandAndDisplayFiles) {
  boards(1);
  write_host_file("SCRIPTS/run.scr", "OPEN ENGINE1\r\nHALTOS\r\nSTARTOS\r\nCLEAR\r\nNOSUCH\r\n");
  write_host_file("DB/bpdriver.dat", "[X]\n");
  LoadAcbOptions options{1, "C:\\out.txt", "C:\\SCRIPTS\\run.scr"};
  ASSERT_EQ(LoadAcbOpen(&options), 0u);
  DWORD done = 0;
  EXPECT_EQ(LoadAcbExecute(0, nullptr, &done), 0x70001007u);
  EXPECT_EQ(done, 4u);
  LPCSTR dir = "DIR C:\\DB\n";
  // The failed NOSUCH line was consumed, so this call goes on behind it, finds nothing left and
  // succeeds.
  EXPECT_EQ(LoadAcbExecute(0, nullptr, &done), 0u) << "the command file is at its end";
  // Closed before the display file is read, so that its output is complete.
  LoadAcbClose();
  std::ifstream in(host_path("out.txt"));
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("\n 4 : CLEAR\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nClearing from GSP address 0x"), std::string::npos) << out;
  EXPECT_NE(out.find("\nInvalid command line"), std::string::npos) << out;
  open();
  EXPECT_EQ(LoadAcbExecute(0, &dir, &done), 0u);
}

}  // namespace
}  // namespace loadertest
