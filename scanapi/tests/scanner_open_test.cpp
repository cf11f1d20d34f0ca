// Scanner open and close over the stand-in access library: the make and
// model check of the board's scanner firmware against the scanner database,
// the reservation with its attribute handles, and the release.

#include <sstream>

#include "acb_stub_fixture.h"
#include "session_fixture.h"

namespace zrqtest {
namespace {

const char* const kSettings[] = {"ACB_STUB_BOARDS", "ACB_STUB_PCB_TRACE", "ACB_STUB_PCB_ANSWER_56_0",
                                 "ACB_STUB_PCB_ANSWER_29", "ACB_STUB_PCB_ANSWER_157", "ACB_STUB_PCB_STATUS_157",
                                 "ACB_STUB_PCB_ANSWER_148", "ACB_STUB_PCB_ANSWER_158"};

class ScannerOpenTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    chain_file({});
    install_board_stubs(AccessStub::kFull, true);
    ::setenv("ACB_STUB_BOARDS", "ENGINE0,1,300,10", 1);
    ::setenv("ACB_STUB_PCB_TRACE", trace_.c_str(), 1);
    ::setenv("ACB_STUB_PCB_ANSWER_29", "48:0d000000", 1);
    // The source "Desk" names Basalt BX-4000: loader make 3, loader model 40.
    ::setenv("ACB_STUB_PCB_ANSWER_157", "40:0300;54:2800", 1);
  }
  void TearDown() override {
    SessionTest::TearDown();
    EXPECT_EQ(zrq::acb::use_count(), 0);
    for (const char* name : kSettings) ::unsetenv(name);
    remove_board_stubs();
  }
  // A session with its board open; model 11 is a board of attribute scanners.
  HANDLE opened(unsigned model) {
    char info[32];
    std::snprintf(info, sizeof info, "40:%02x00;48:00000001", model);
    ::setenv("ACB_STUB_PCB_ANSWER_56_0", info, 1);
    HANDLE s = open();
    EXPECT_EQ(set_text(s, ZVS_szActiveSource, "Desk"), ZERR_OK);
    EXPECT_EQ(ZVBoardOpen(s), ZERR_OK);
    issued();
    return s;
  }
  // Each issued block as "code" or, for command 158, "158 op/item".
  std::vector<std::string> issued() {
    std::vector<std::string> out;
    std::istringstream in(ztest::read_file(trace_));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string board, timeout, code, count, wait, hex;
      fields >> board >> timeout >> code >> count >> wait >> hex;
      if (code == "158") {
        const unsigned op = std::stoul(hex.substr(8, 2), nullptr, 16);
        const unsigned item = std::stoul(hex.substr(14, 2) + hex.substr(12, 2), nullptr, 16);
        code += " " + std::to_string(op) + "/" + std::to_string(item);
      }
      out.push_back(code);
    }
    ztest::write_file(trace_, "");
    return out;
  }
  const std::string trace_ = ztest::native("C:\\pcb-trace.txt");
};

TEST_F(ScannerOpenTest, TheBoardsScannerMustBeTheSourcesScanner) {
  struct Case {
    const char* what;
    const char* status;  // of command 157
    ZERR result;
  };
  const Case cases[] = {
      {"the same make and model", "40:0300;54:2800", ZERR_OK},
      {"a model one above, for a loader make other than 1", "40:0300;54:2900", -237},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_ANSWER_157", c.status, 1);
    HANDLE s = opened(3);
    EXPECT_EQ(ZVScannerOpen(s), c.result);
    EXPECT_EQ(record(s).bReserved != FALSE, c.result == ZERR_OK);
    close(s);
  }
  // Another make whose model is not of type 11 in the database fails.
  ::setenv("ACB_STUB_PCB_ANSWER_157", "40:0500;54:2800", 1);
  HANDLE s = opened(3);
  EXPECT_NE(ZVScannerOpen(s), ZERR_OK);
  EXPECT_FALSE(record(s).bReserved);
  // A scanner status that cannot be read is a wrong make.
  ::setenv("ACB_STUB_PCB_STATUS_157", "40001001", 1);
  EXPECT_EQ(ZVScannerOpen(s), -236);
  EXPECT_EQ(issued(), (std::vector<std::string>{"157", "157"}));
}

TEST_F(ScannerOpenTest, ReserveAndRelease) {
  HANDLE s = opened(3);  // a block scanner
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_TRUE(record(s).bReserved);
  EXPECT_TRUE(record(s).board[0].bScanResv);
  // Checked, reserved, the block read, then the settings read and written once.
  EXPECT_EQ(issued(), (std::vector<std::string>{"157", "148", "143", "143", "144", "143"}));
  EXPECT_EQ(ZVScannerOpen(s), -41) << "already open";
  EXPECT_TRUE(issued().empty());
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_EQ(issued(), std::vector<std::string>{"149"});
  EXPECT_FALSE(record(s).bReserved);
  EXPECT_EQ(ZVScannerClose(s), -112) << "not reserved";

  // A scanner that another holds is not reserved.
  ::setenv("ACB_STUB_PCB_ANSWER_148", "44:0100", 1);
  EXPECT_EQ(ZVScannerOpen(s), -41);
  EXPECT_FALSE(record(s).bReserved);
  EXPECT_FALSE(record(s).board[0].bScanResv);
}

TEST_F(ScannerOpenTest, AttributeScannersOpenTheirHandles) {
  ::setenv("ACB_STUB_PCB_ANSWER_158", "56:01000000;64:01000000", 1);  // handle 1, a back side
  HANDLE s = opened(11);
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  const std::vector<std::string> opening = issued();
  ASSERT_GE(opening.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(opening.begin(), opening.begin() + 5),
            (std::vector<std::string>{"157", "148", "158 7/0", "158 3/17", "158 8/0"}));
  EXPECT_EQ(record(s).board[0].hScan[0], 1u);
  EXPECT_EQ(record(s).board[0].scanFlags, 1u);
  // The board's close closes the scanner first.
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(issued(), (std::vector<std::string>{"158 9/0", "158 9/0", "149", "30"}));
  EXPECT_FALSE(record(s).bReserved);
}

TEST_F(ScannerOpenTest, ASoftwareSourceOpensItsModule) {
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  modules.clear();  // the module's creation loaded its settings once already
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 51").size(), 1u);
  EXPECT_EQ(modules.lines_of("command 5").size(), 1u);
  EXPECT_TRUE(record(s).bReserved);
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 52").size(), 1u);
  EXPECT_TRUE(issued().empty());
}

}  // namespace
}  // namespace zrqtest
