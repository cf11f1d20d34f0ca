// Scan jobs: the annotation font on the boards, the page count and the job
// start, page starts with their records (one board and a pair of boards),
// abort, stop and the asynchronous stop that is still pending.

#include <algorithm>

#include "task_board_fixture.h"
#include "zrq/scan_jobs.h"

namespace zrqtest {
namespace {

// The fixture adds a font trace to the board traces and turns the trace of commands into readable
// messages. A test takes job_session(), starts a job, then compares sent(), written() and
// traced_codes(). Looking at a trace uses it up, so the bare calls to traced(), sent() and
// written() throw away what the setup caused before the step under test.
class ScanJobTest : public TaskBoardTest {
 protected:
  void SetUp() override {
    TaskBoardTest::SetUp();
    ::setenv("ACB_STUB_FONT_TRACE", fonts_.c_str(), 1);
    ztest::write_file(fonts_, "");
  }
  // A session ready for a job: tasks open, page buffers not counted.
  HANDLE job_session() {
    HANDLE s = task_session();
    record(s).srGet.modes.dpi = 0x120;
    return s;
  }
  // The messages sent (command 28) since the last look, as
  // "board:task:code first second" in host order.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const TracedBlock& b : traced()) {
      if (b.code != "28") continue;
      // Messages cross in the board's byte order, so their words are swapped back here. The task
      // handle in parameters[0] is printed as it stands.
      auto host = [](uint32_t v) { return __builtin_bswap32(v); };
      char line[96];
      // Once swapped back, the message code sits in the upper half of its word: 0x01050104 becomes
      // 0x04010501, and the shift by 16 leaves 0x401.
      std::snprintf(line, sizeof line, "%s:%x:%x %x %x", b.board.c_str(), b.parameters[0],
                    host(b.parameters[1]) >> 16, host(b.parameters[2]), host(b.parameters[3]));
      out.push_back(line);
    }
    return out;
  }
  const std::string fonts_ = ztest::native("C:\\font-trace.txt");
};

TEST_F(ScanJobTest, TheFontGoesOnTheBoardOnce) {
  struct Case {
    const char* dir;
    const char* font;
    const char* file;
  };
  // The part of the font after the last backslash or colon is joined to the directory, with a
  // backslash added where the directory has none. An empty directory leaves the font's own path as
  // it is.
  const Case cases[] = {
      {"D:\\DRV", "C:\\FONTS\\HELV3P08.BFF", "D:\\DRV\\HELV3P08.BFF"},
      {"D:\\DRV\\", "C:HELV3P08.BFF", "D:\\DRV\\HELV3P08.BFF"},
      {"", "C:\\FONTS\\HELV3P08.BFF", "C:\\FONTS\\HELV3P08.BFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HANDLE s = job_session();
    ZVSession& r = record(s);
    std::strcpy(r.szDir, c.dir);
    std::strcpy(r.szFont, c.font);
    ::setenv("ACB_STUB_LOAD_FONT", "20001003,0", 1);  // a file of that id is there already
    ::setenv("ACB_STUB_PCB_ANSWER_337", "44:77000000", 1);
    ASSERT_EQ(ZVScanJob(s, 1), ZERR_OK);
    // Two equal lines are two load attempts under file id 32: the first is answered with 20001003,
    // the second with 0.
    EXPECT_EQ(ztest::read_file(fonts_), std::string("0 ") + c.file + " 32 1\n0 " + c.file + " 32 1\n");
    std::vector<std::string> codes = traced_codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "9"), 1) << "board file 32 deleted before the second load";
    EXPECT_TRUE(r.board[0].bFontLoaded);
    // The registration comes from the answer set above for command 337. It has to be kept, because
    // taking the font off later (339) needs it.
    EXPECT_EQ(r.board[0].fontRegistration, 0x77u);
    // The trace file is emptied so that an empty read after the next job proves that no load was
    // tried.
    ztest::write_file(fonts_, "");
    ASSERT_EQ(ZVScanJob(s, 1), ZERR_OK);
    EXPECT_EQ(ztest::read_file(fonts_), "") << "the font stays on the board";
    // Another font: the old one comes off (339 with its registration, file 32 deleted).
    std::strcpy(r.szFont, "HELV2P10.BFF");
    traced();
    ASSERT_EQ(ZVScanJob(s, 1), ZERR_OK);
    codes = traced_codes();
    ASSERT_GE(codes.size(), 3u);
    // The order matters because both fonts use file id 32: the old registration and file must be
    // gone before the new font is registered. Later commands of the job are not compared, and the
    // load itself shows in the font trace.
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 3),
              (std::vector<std::string>{"339", "9", "337"}));
    EXPECT_STREQ(r.szFontLoaded, "HELV2P10.BFF");
    ztest::write_file(fonts_, "");
    close(s);
  }
}

TEST_F(ScanJobTest, AFontThatDoesNotRegisterIsDeletedAgain) {
  HANDLE s = job_session();
  ZVSession& r = record(s);
  std::strcpy(r.szFont, "HELV3P08.BFF");
  ::setenv("ACB_STUB_PCB_STATUS_337", "40001001", 1);
  EXPECT_NE(ZVScanJob(s, 1), ZERR_OK);
  // The file was loaded before 337 failed, so 9 takes it off again. No 28 follows, which shows
  // that the job's start message was not sent.
  EXPECT_EQ(traced_codes(), (std::vector<std::string>{"337", "9"}));
  EXPECT_FALSE(r.board[0].bFontLoaded);
  EXPECT_FALSE(r.bScanJobActive);
}

TEST_F(ScanJobTest, PagesOfTheJob) {
  struct Case {
    DWORD duplexCap;
    BOOL duplex;
    LONG pages;
    uint32_t inBlock;
  };
  // The count doubles when duplex is on and the capability is 2: 3 pages become 6. Capability 1,
  // or duplex off, leaves 3. A count of -1 goes out as 0xFFFF and is not doubled.
  const Case cases[] = {{2, TRUE, 3, 6}, {2, TRUE, -1, 0xFFFF}, {1, TRUE, 3, 3}, {2, FALSE, 3, 3}, {0, FALSE, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.duplexCap) + " " + std::to_string(c.pages));
    HANDLE s = job_session();
    ZVSession& r = record(s);
    zrq::tasks::set_capability(r, ZVS_bDuplex, c.duplexCap);
    r.bDuplex = c.duplex;
    ASSERT_EQ(ZVScanJob(s, c.pages), ZERR_OK);
    const DWORD block = r.board[0].task[0].blockAddress;
    // The trace holds two hex digits a byte, so characters 108 to 111 are bytes 54 and 55 of the
    // scan block, high byte first. A count of 6 reads "0006".
    EXPECT_EQ(written()[block].substr(108, 4), zrqtest::hex({uint8_t(c.inBlock >> 8), uint8_t(c.inBlock)}));
    char start[64];
    // Message 0x402 carries the address of the scan block as its first value, so the block has to
    // be on the board before the message goes out.
    std::snprintf(start, sizeof start, "0:%x:402 %x 0", handle_of(0), block);
    EXPECT_EQ(sent(), std::vector<std::string>{start}) << "the job starts on the scan task";
    EXPECT_TRUE(r.bScanJobActive);
    EXPECT_FALSE(r.bDualBoardJob);
    close(s);
  }
}

TEST_F(ScanJobTest, AJobNeedsTheScanner) {
  // The board is open but the scanner is not reserved, which gives -112. A handle that belongs to
  // no session is told apart by ZERR_BAD_HANDLE.
  HANDLE s = opened_board(3);
  EXPECT_EQ(ZVScanJob(s, 1), -112);
  EXPECT_EQ(ZVScanStart(s, nullptr, nullptr), -112);
  EXPECT_EQ(ZVScanAbort(s), -112);
  EXPECT_EQ(ZVScanJob(HANDLE(0x777), 1), ZERR_BAD_HANDLE);
}

TEST_F(ScanJobTest, PagesStartWithTheirRecords) {
  HANDLE s = job_session();
  ZVSession& r = record(s);
  r.bAutoEAEndorse = TRUE;
  r.dwfCounterIncMode = 2;
  r.dwAutoEATextOffsetLeft = 10;
  r.dwAutoEATextOffsetTop = 20;
  std::strcpy(r.szAutoEATextPrefix, "BATCH-7");
  ASSERT_EQ(ZVScanJob(s, 2), ZERR_OK);
  // The job's own start message and parameter blocks are dropped, so what follows belongs to the
  // first page alone.
  sent();
  written();
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  const auto blocks = written();
  ASSERT_EQ(blocks.size(), 1u) << "the endorser record of the first page";
  const std::string endorser = blocks.begin()->second;
  EXPECT_EQ(endorser.substr(0, 16), "000a001400000003") << "x, y and the kind, in board order";
  // The text starts at byte 8, right after the position and kind. Its 7 letters take 14 hex
  // digits.
  EXPECT_EQ(endorser.substr(16, 14), zrqtest::hex({'B', 'A', 'T', 'C', 'H', '-', '7'}));
  char request[64];
  // Page requests go to the page queue 0x10c, not to the scan task. The second value is the
  // address of the endorser record; a page without records sends 0 for both.
  std::snprintf(request, sizeof request, "0:10c:402 0 %x", blocks.begin()->first);
  EXPECT_EQ(sent(), std::vector<std::string>{request});
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  EXPECT_TRUE(written().empty()) << "with counter mode 2 only the job's first page is endorsed";
  EXPECT_EQ(sent(), std::vector<std::string>{"0:10c:402 0 0"});
  // An annotation without the font on the board sends no block.
  ZVAnnotationRecord annotation{};
  std::strcpy(annotation.text, "hello");
  // The endorser is switched off so that a block written from here on can only be the
  // annotation's.
  r.bAutoEAEndorse = FALSE;
  ASSERT_EQ(ZVScanStart(s, &annotation, nullptr), ZERR_OK);
  EXPECT_EQ(sent(), std::vector<std::string>{"0:10c:402 0 0"});
  // With the font there, the record gets its registration, direction and raster operation.
  r.board[0].bFontLoaded = TRUE;
  r.board[0].fontRegistration = 0x55;
  r.uAnnotDirection = 2;
  r.uAnnotROP = 6;
  ASSERT_EQ(ZVScanStart(s, &annotation, nullptr), ZERR_OK);
  const auto annotated = written();
  ASSERT_EQ(annotated.size(), 1u);
  // Bytes 4 to 7 hold the registration 0x55, bytes 8 and 9 the direction 2, and byte 10 the raster
  // operation 6.
  EXPECT_EQ(annotated.begin()->second.substr(0, 24), "00000000000000550002" "0600");
}

TEST_F(ScanJobTest, ADualBoardJobStartsPagesInPairs) {
  board_info(1, 3, 0x800000, 0x800000);
  HANDLE s = board_session("ENGINE1");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  ASSERT_TRUE(r.bSlaveOpen);
  r.bReserved = TRUE;
  r.board[0].bScanResv = r.board[1].bScanResv = TRUE;
  ASSERT_EQ(ZVTasksOpen(s), ZERR_OK);
  r.srGet.modes.dpi = 0x120;
  // With the slave board open, capability 1 and duplex make a dual-board job. PagesOfTheJob uses
  // the same two settings on one board and gets an ordinary job.
  zrq::tasks::set_capability(r, ZVS_bDuplex, 1);
  r.bDuplex = TRUE;
  traced();
  ASSERT_EQ(ZVScanJob(s, 2), ZERR_OK);
  EXPECT_TRUE(r.bDualBoardJob);
  std::vector<std::string> starts = sent();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].substr(0, 2), "1:") << "the slave's scan task first";
  EXPECT_EQ(starts[1].substr(0, 2), "0:");

  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  EXPECT_TRUE(sent().empty()) << "the first call of a pair starts nothing";
  EXPECT_TRUE(r.bPairPending);
  ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  // The second call of the pair sends both requests, the slave's first, as at the job's start, and
  // clears the pending mark.
  EXPECT_EQ(sent(), (std::vector<std::string>{"1:10c:402 0 0", "0:10c:402 0 0"}));
  EXPECT_FALSE(r.bPairPending);
}

TEST_F(ScanJobTest, AbortAndStop) {
  HANDLE s = job_session();
  ZVSession& r = record(s);
  ASSERT_EQ(ZVScanJob(s, -1), ZERR_OK);
  traced();
  ::setenv("ACB_STUB_PCB_ANSWER_31", "44:01000000", 1);
  ASSERT_EQ(ZVScanAbort(s), ZERR_OK);
  std::vector<std::string> codes = traced_codes();
  EXPECT_EQ(codes.front(), "28") << "the end message to the page queue";
  // The last three commands are compared from the end, so the number of commands between them and
  // the end message is left open.
  EXPECT_EQ(std::vector<std::string>(codes.end() - 3, codes.end()), (std::vector<std::string>{"473", "31", "103"}));
  EXPECT_FALSE(r.bScanJobActive);

  // A scanner without a synchronous stop: the request is only recorded.
  ASSERT_EQ(ZVScanJob(s, -1), ZERR_OK);
  traced();
  // wfScanStop has no bit for a stop here, so the call succeeds without a board command and leaves
  // bStopRequested as the trace of it.
  EXPECT_EQ(ZVScannerStop(s, nullptr), ZERR_OK);
  EXPECT_TRUE(r.bStopRequested);
  EXPECT_TRUE(traced_codes().empty());

  // With one, the stop goes out without waiting; an abort while it is not
  // answered gives -254, and goes through once it is.
  r.bStopRequested = FALSE;
  // Bit 0x4 selects the stop that does not wait, seen below as 158 5/100.
  r.wfScanStop = 0x4;
  EXPECT_EQ(ZVScannerStop(s, nullptr), ZERR_OK);
  EXPECT_EQ(traced_codes(), std::vector<std::string>{"158 5/100"});
  EXPECT_EQ(ZVScanAbort(s), ZRQ_STOP_PENDING);
  EXPECT_EQ(ZVScannerStop(s, nullptr), ZRQ_STOP_PENDING);
  // The refused abort leaves the job running, so the caller can try again once the stop is
  // answered.
  EXPECT_TRUE(r.bScanJobActive);
  ::setenv("ACB_STUB_PCB_DONE", "1", 1);
  EXPECT_EQ(ZVScanAbort(s), ZERR_OK);
  EXPECT_FALSE(r.bStopRequested);
}

TEST_F(ScanJobTest, ASoftwareSourceIsToldTheJob) {
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  modules.clear();
  ASSERT_EQ(ZVScanJob(s, 5), ZERR_OK);
  // The source is told whether more than one page is coming, not the count: 5 pages give 1, a
  // single page gives 0.
  EXPECT_EQ(modules.lines_of("set c 1").size(), 1u) << "more than one page";
  ASSERT_EQ(ZVScanJob(s, 1), ZERR_OK);
  EXPECT_EQ(modules.lines_of("set c 0").size(), 1u);
  EXPECT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  DWORD value = 0;
  EXPECT_EQ(ZVScannerStop(s, &value), ZERR_OK);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(ZVScanAbort(s), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 2").size(), 1u);
  // The whole job went through the source's module, so the board trace stays empty.
  EXPECT_TRUE(traced_codes().empty());
}

// A reset reserves the scanner once more (released and reserved again, an
// attribute scanner's handles closed and opened again), reads the settings
// when they are not valid and writes them, whatever the write answers.
TEST_F(ScanJobTest, ResetReservesTheScannerAgainAndWritesItsSettings) {
  struct Case {
    const char* what;
    unsigned model;
    bool valid;
    const char* setting;  // a stand-in answer for the case
    const char* value;
    ZERR status;
    std::vector<std::string> codes;
  };
  // In the codes 151 releases and 148 reserves, 143 reads the settings and 144 writes them. A
  // written set is read back, so settings that were not valid give 143, 144, 143.
  const Case cases[] = {
      {"valid settings are written", 3, true, nullptr, nullptr, ZERR_OK, {"151", "148", "144", "143"}},
      {"settings not valid are read first", 3, false, nullptr, nullptr, ZERR_OK, {"151", "148", "143", "144", "143"}},
      {"a failed write is not reported", 3, true, "ACB_STUB_PCB_STATUS_144", "40001001", ZERR_OK, {"151", "148", "144"}},
      {"a failed read ends the reset", 3, false, "ACB_STUB_PCB_STATUS_143", "40001001", -24, {"151", "148", "143"}},
      {"a scanner another holds", 3, true, "ACB_STUB_PCB_ANSWER_148", "44:0100", -41, {"151", "148"}},
      {"an attribute scanner's handles", 11, true, nullptr, nullptr, ZERR_OK, {"158 9/0", "151", "148", "158 7/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This answer must be there before the scanner is opened, since opening an attribute scanner
    // already asks for its handles.
    if (c.model == 11) ::setenv("ACB_STUB_PCB_ANSWER_158", "56:01000000;64:00000000", 1);
    HANDLE s = opened_board(c.model);
    ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
    record(s).bScanValid = c.valid;
    traced();
    // The case's answer is set after the scanner is open, so the reset meets it and the opening
    // does not.
    if (c.setting != nullptr) ::setenv(c.setting, c.value, 1);
    EXPECT_EQ(ZVScannerReset(s), c.status);
    std::vector<std::string> codes = traced_codes();
    codes.resize(std::min(codes.size(), c.codes.size()));  // an attribute scanner's settings follow
    EXPECT_EQ(codes, c.codes);
    // Only the scanner held by another (-41) loses the reservation. After a failed read (-24) the
    // scanner stays reserved, although the reset ended early.
    EXPECT_EQ(record(s).bReserved != FALSE, c.status != -41);
    if (c.setting != nullptr) ::unsetenv(c.setting);
    ::unsetenv("ACB_STUB_PCB_ANSWER_158");
    close(s);
  }
  // A software source is told to take its defaults, then read and written.
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  EXPECT_EQ(ZVScannerReset(s), -112) << "no scanner open";
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  record(s).bScanValid = FALSE;
  modules.clear();
  EXPECT_EQ(ZVScannerReset(s), ZERR_OK);
  EXPECT_EQ(modules.lines(), (std::vector<std::string>{"source command 3", "source command 54", "source command 53"}));
}

}  // namespace
}  // namespace zrqtest
