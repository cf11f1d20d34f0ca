// The scan object's command traffic with the scripted board module, seen
// through the entry: two-sided sheets, pages ended early, scan-ahead, and
// the page start's refusals.

#include "entry_fixture.h"

namespace {

using isistest::EntryTest;

// Opens the driver on a scripted page and compares the numbered commands and settings the module
// logs with the expected ones. A test writes its script before opened(), sets parameters, starts a
// stack with SCAN_DRV_NSTACK and a page with SCAN_DRV_NPAGE, reads rows with SCAN_DRV_DATA and
// ends the page with SCAN_DRV_EPAGE. The log adds up over these steps, so clear_log() marks the
// point from which the next comparison counts.
constexpr char kPages[] =
    "[Values]\r\ndwScanPaperWidth=64\r\n[Capabilities]\r\nbWrenEnable=1\r\nbDuplex=1\r\n"
    "[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n";

class ScanTraffic : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // Comes after the base SetUp so that this script is the one in force when a test opens the
    // driver.
    script(kPages);
  }
  // The commands the module was sent since the log was cleared.
  std::vector<int> commands() {
    std::vector<int> out;
    // The prefix "command " is eight characters long, and stoi stops at the first character after
    // the number.
    for (const std::string& line : log_of("command ")) out.push_back(std::stoi(line.substr(8)));
    return out;
  }
  LONG page(isishost::DriverInstance& d) { return d.send(SCAN_DRV_NPAGE, 0, &link_); }
  // Rows until the end of the zone; the number of calls.
  int read_page(isishost::DriverInstance& d) {
    // A page of 64 by 3 pixels at 1 bit is 3 rows of 8 bytes, 24 in all, so it fits in one call
    // and read_page() gives 1.
    BYTE rows[64];
    // The bound turns a page that does not end into -1 instead of a hang.
    for (int calls = 1; calls < 100; ++calls) {
      if (pix_code(d.send(SCAN_DRV_DATA, sizeof rows, rows)) == PIX_ERR_END_OF_ZONE) return calls;
    }
    return -1;
  }
  DWORD stack(isishost::DriverInstance& d) {
    // Preset so that an answer that stores nothing differs from 1, no paper, and 2, paper.
    DWORD paper = 99;
    EXPECT_EQ(d.send(SCAN_DRV_STACK, 1, &paper), 0);
    return paper;
  }
  PixLink link_{}, stack_{};
};

TEST_F(ScanTraffic, TheSecondSideOfASheetTouchesNoSetting) {
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_SCANTYPE), 4), 0);
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
  ASSERT_EQ(page(d), 0);
  // Command 53 is sent for the first page of the stack; the second side below goes without it.
  EXPECT_EQ(commands(), (std::vector<int>{53, 11, 1, 12}));
  EXPECT_EQ(log_of("set 0001"), std::vector<std::string>{"set 0001 0 1 4"});
  EXPECT_EQ(read_page(d), 1);
  // The back counts as the second side because the front was read to its end first; a page ended
  // early starts over with a front.
  ASSERT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  clear_log();
  EXPECT_EQ(stack(d), 2u);  // the back is still to come: the module is not asked
  EXPECT_TRUE(log_of("get 041c").empty());
  ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_MAXPAGES), 5), 0);  // a change waits for the next sheet
  ASSERT_EQ(page(d), 0);
  EXPECT_EQ(commands(), (std::vector<int>{11, 1, 12}));
  EXPECT_TRUE(log_of("set ").empty());
  EXPECT_EQ(read_page(d), 1);
  ASSERT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  clear_log();
  EXPECT_EQ(stack(d), 2u);
  // Both sides are done, so now the module is asked, once, whether paper is left.
  EXPECT_EQ(log_of("get 041c").size(), 1u);
}

TEST_F(ScanTraffic, OutOfPaperStopsTheModule) {
  script("[Values]\r\ndwScanPaperWidth=64\r\nnScannerStatus=-37\r\n[Capabilities]\r\nbWrenEnable=1\r\n");
  isishost::DriverInstance& d = opened(false);
  EXPECT_EQ(stack(d), 1u);
  // Finding no paper is enough to send 2 and 12, though no page was started.
  EXPECT_EQ(commands(), (std::vector<int>{2, 12}));
}

TEST_F(ScanTraffic, APageEndedEarlyStopsTheModule) {
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_SCANTYPE), 4), 0);
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
  ASSERT_EQ(page(d), 0);
  BYTE row[8];
  // Takes one row of the three, so rows are left when the page is ended and the module has to be
  // stopped.
  ASSERT_EQ(d.send(SCAN_DRV_DATA, 8, row), 8);
  clear_log();
  ASSERT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  EXPECT_EQ(commands(), (std::vector<int>{2, 12}));
  // The page counter went back to 0: the next start is a sheet's front.
  clear_log();
  ASSERT_EQ(page(d), 0);
  EXPECT_EQ(commands(), (std::vector<int>{11, 1, 12}));
}

TEST_F(ScanTraffic, ScanAheadSendsNoJobCommands) {
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_SCANAHEAD), 1), 0);
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
  ASSERT_EQ(page(d), 0);
  // Without scan-ahead the same start sends 53, 11, 1, 12; here 11 and 12 are left out around the
  // 1.
  EXPECT_EQ(commands(), (std::vector<int>{53, 1}));
  EXPECT_EQ(log_of("set 000c"), std::vector<std::string>{"set 000c 0 1 4"});
}

TEST_F(ScanTraffic, APageThatIsNotReadyIsAskedForAgain) {
  // Successive answers to command 1: three codes that make the driver ask again, then success.
  script(std::string(kPages) + "[Commands]\r\n1=-115,-155,-115,0\r\n");
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
  ASSERT_EQ(page(d), 0);
  // Command 1 is repeated four times, while 11 and 12 are sent once around the whole wait.
  EXPECT_EQ(commands(), (std::vector<int>{11, 1, 1, 1, 1, 12}));
}

// A value that the parameter table accepts and the page start turns down with `code`.
struct Refusal {
  const char* name;
  WORD tag;
  LONG value;
  SHORT code;
};

TEST_F(ScanTraffic, PageStartsRefused) {
  const Refusal refusals[] = {
      {"compression 3", PARM_COMPRESSION, 3, -1024},
      {"rows of 8 bits from a page of 1", PARM_BITSPERSAMPLE, 8, -1024},
      {"bits per sample 2", PARM_BITSPERSAMPLE, 2, PIX_ERR_BAD_SETTINGS},
  };
  for (const Refusal& r : refusals) {
    // Each case from the module's values, not from what the last one saved.
    ::remove(isistest::windows_file("ZvrParams.ini").c_str());
    isishost::DriverInstance& d = opened(false);
    // Setting the value succeeds; it is checked against the page when the page starts.
    ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(r.tag), static_cast<DWORD_PTR>(r.value)), 0) << r.name;
    ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
    EXPECT_EQ(pix_code(page(d)), r.code) << r.name;
    driver_.reset();
  }
}

TEST_F(ScanTraffic, RowsWiderThanThePageAreRefused) {
  script("[Values]\r\ndwScanPaperWidth=4000\r\n[Page]\r\nWidth=64\r\nHeight=3\r\nDpi=300\r\n");
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
  // Rows of 4000 pixels would need 500 bytes at 1 bit, but the page delivers 64 pixels, 8 bytes.
  EXPECT_EQ(pix_code(page(d)), -1024);
  BYTE rows[64];
  EXPECT_EQ(pix_code(d.send(SCAN_DRV_DATA, sizeof rows, rows)), PIX_ERR_CANCELLED);  // no page started
}

TEST_F(ScanTraffic, TheModuleSavesAndClosesAtTheEnd) {
  isishost::DriverInstance& d = opened(false);
  ASSERT_EQ(d.send(SCAN_PARM_SET_LONG, pix_value(PARM_MAXPAGES), 77), 0);
  EXPECT_EQ(d.end(), 0);
  // The log was not cleared, so these are the commands of the driver's whole life: with no page
  // started, nothing comes before 2, 12 and 52.
  EXPECT_EQ(commands(), (std::vector<int>{2, 12, 52}));
  EXPECT_EQ(log_of("destroy").size(), 1u);
  EXPECT_NE(ztest::read_file(isistest::windows_file("ZvrParams.ini")).find("PARM_MAXPAGES=77"), std::string::npos);
}

}  // namespace
