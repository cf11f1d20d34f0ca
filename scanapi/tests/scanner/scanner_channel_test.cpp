// The scanner behind the board as the scanning API reaches it through the
// stand-in access library: one attribute with its status translation, the
// vendor command channel with ZVSpecial, and the make-specific option
// commands. The stand-in traces every command block; the tests read the
// command bytes of each command 152 back out of the trace.

#include <sstream>

#include "acb_stub_fixture.h"
#include "scanner/scanner_channel.h"
#include "session_fixture.h"

namespace zrqtest {
namespace {

// The command bytes of a traced command 152 (device, command, its length).
struct Sent {
  // Read from request bytes 0 and 1, low byte first.
  WORD device;
  // Starts at request byte 4 and is cut to the length the request states, so padding after the
  // command never reaches a comparison.
  std::vector<BYTE> bytes;
};

// Takes two digits at a time, so "0d10" gives 0x0D, 0x10. An odd last digit is dropped and an
// empty string gives no bytes.
std::vector<BYTE> from_hex(const std::string& hex) {
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

class ScannerChannelTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    install_board_stubs(AccessStub::kFull, true);
    ::setenv("ACB_STUB_PCB_TRACE", trace_.c_str(), 1);
  }
  // The environment outlasts a test within one process, so an answer or status set by one test
  // would otherwise reach the next. The stubs go before the base teardown, the reverse of SetUp.
  void TearDown() override {
    for (const char* name : {"ACB_STUB_PCB_TRACE", "ACB_STUB_PCB_ANSWER", "ACB_STUB_PCB_STATUS"}) ::unsetenv(name);
    remove_board_stubs();
    SessionTest::TearDown();
  }
  // A session whose board and scanner count as open, with a scanner of that
  // type; it holds a reference of the binding as an open board does, which
  // its close gives back.
  HANDLE scanner_session(WORD type) {
    EXPECT_EQ(zrq::acb::AcbDynBind(), 0u);
    HANDLE s = open();
    ZVSession& r = record(s);
    // The flags are set by hand because a real board and scanner open would send commands of its
    // own into the trace.
    r.bBoardOpen = r.bHardware = r.bReserved = TRUE;
    r.board[0].hdl = 0;
    r.srGet.type = type;
    return s;
  }
  // Returns the commands sent since the last call, in order, and empties the trace. Each trace
  // line is split at blanks; the fields between the code and the hex are read only to reach the
  // hex.
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    std::istringstream in(ztest::read_file(trace_));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string board, timeout, code, count, wait, hex;
      fields >> board >> timeout >> code >> count >> wait >> hex;
      if (code != "152") continue;
      const std::vector<BYTE> request = from_hex(hex);
      // The length sits at bytes 84 and 85, low byte first: 3 and 0 mean three command bytes,
      // request bytes 4 to 6. The request must hold at least 86 bytes.
      const WORD length = static_cast<WORD>(request[84] | (request[85] << 8));
      out.push_back({static_cast<WORD>(request[0] | (request[1] << 8)),
                     std::vector<BYTE>(request.begin() + 4, request.begin() + 4 + length)});
    }
    // Without this, the loops that count commands per case would count those of earlier cases
    // again.
    ztest::write_file(trace_, "");
    return out;
  }
  const std::string trace_ = ztest::native("C:\\pcb-trace.txt");
};

TEST_F(ScannerChannelTest, StatusTranslation) {
  struct Case {
    DWORD board;
    DWORD pair[2];
    ZERR result;
    ZERR paper;
  };
  const Case cases[] = {
      {0, {0, 0}, ZERR_OK, 0},
      {0, {0x3003100D, 0}, ZERR_OK, -37},  // paper out is no failure
      {0, {0x3003100E, 0}, ZERR_OK, -38},  // nor is a jam
      {0x3003101B, {0x3003100D, 0}, -51, 0},  // a board failure wins over the pair
      {0, {0x3003101B, 0}, -51, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair[0]);
    // No case expects 99, so the check also proves that the paper status is written when there is
    // nothing to report.
    ZERR paper = 99;
    EXPECT_EQ(ZVXlateAcbError(c.board, c.pair, &paper), c.result);
    EXPECT_EQ(paper, c.paper);
  }
}

TEST_F(ScannerChannelTest, OneAttribute) {
  ASSERT_EQ(zrq::acb::AcbDynBind(), 0u);  // as an open board holds it
  ::setenv("ACB_STUB_PCB_ANSWER", "56:01000000;60:0200;64:05000000;68:0d100330;72:0700", 1);
  DWORD a = 0, c = 0, pair[2] = {};
  WORD b = 0;
  ZERR paper = 0;
  // The answer lists byte offsets with hex data, low byte first: 0d100330 at 68 becomes
  // 0x3003100D. That is the paper-out status, so the call succeeds and reports -37 separately.
  EXPECT_EQ(ZVScnAttr(0, 1, 3, 350, 0, &a, &b, &c, pair, &paper), ZERR_OK);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 5u);
  EXPECT_EQ(pair[0], 0x3003100Du);
  EXPECT_EQ(pair[1], 7u);
  EXPECT_EQ(paper, -37);
  ::setenv("ACB_STUB_PCB_STATUS", "30031003", 1);
  // The answer set above is still in place with 5 at offset 64, so a zero here shows that a failed
  // call clears the output. The other outputs may be null.
  EXPECT_EQ(ZVScnAttr(0, 1, 3, 350, 0, nullptr, nullptr, &c, nullptr, nullptr), -24);
  EXPECT_EQ(c, 0u);
}

TEST_F(ScannerChannelTest, SpecialChains) {
  struct Case {
    const char* what;
    WORD type;
    std::vector<BYTE> chain;
    ZERR status;
    std::vector<std::vector<BYTE>> commands;
    std::vector<BYTE> answers;  // the start of bufCustomRes (the rest is zero); empty: kept
  };
  const BYTE x = 0x11, y = 0x22, z = 0x33;
  std::vector<BYTE> pastTheEnd(80, 0);
  // The first record fits and leads to offset 78, where a length of 5 would run to 83, past the
  // 80-byte buffer. The case expects no command at all, so the whole chain must be checked before
  // its first record is sent.
  pastTheEnd[0] = 78;
  pastTheEnd[78] = 5;
  // A record's first byte is its length, itself included, and a zero ends the chain: 3, x, y, 2,
  // z, 0 holds records at offsets 0 and 3. Answers are stored one after another, so two records of
  // type 0 leave the four answer bytes twice.
  const Case cases[] = {
      {"two records", 0, {3, x, y, 2, z, 0}, ZERR_OK, {{3, x, y}, {2, z}},
       {0xA1, 0xA2, 0xA3, 0xA4, 0xA1, 0xA2, 0xA3, 0xA4}},
      {"nothing to send", 0, {0, 3, x, y}, ZERR_OK, {}, {0}},
      {"type 1 drops the length byte and takes one answer byte", 1, {3, x, y, 0}, ZERR_OK, {{x, y}}, {0xA1, 0}},
      {"type 3 takes no answer", 3, {2, x, 0}, ZERR_OK, {{2, x}}, {0}},
      {"a record too short for type 1", 1, {1, 0}, -32397, {}, {}},
      {"an unknown type", 5, {2, x, 0}, -32511, {}, {}},
      {"a chain past its end", 0, pastTheEnd, -43, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE s = scanner_session(c.type);
    ZVSession& r = record(s);
    r.uCustomCmdDevice = 4;
    std::memset(r.bufCustomCmd, 0, sizeof r.bufCustomCmd);
    std::memcpy(r.bufCustomCmd, c.chain.data(), c.chain.size());
    // The fill tells a cleared result buffer from an untouched one: an empty chain leaves zeros,
    // while a refused chain leaves 0xEE throughout.
    std::memset(r.bufCustomRes, 0xEE, sizeof r.bufCustomRes);
    ::setenv("ACB_STUB_PCB_ANSWER", "128:a1a2a3a4", 1);
    EXPECT_EQ(ZVSpecial(s), c.status);
    const std::vector<Sent> commands = sent();
    // Must stop the test on a mismatch, since the loop below indexes both lists.
    ASSERT_EQ(commands.size(), c.commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
      EXPECT_EQ(commands[i].bytes, c.commands[i]);
      EXPECT_EQ(commands[i].device, 4);
    }
    std::vector<BYTE> expected(80, 0);
    if (c.answers.empty()) {
      expected.assign(80, 0xEE);
    } else {
      std::copy(c.answers.begin(), c.answers.end(), expected.begin());
    }
    EXPECT_EQ(std::vector<BYTE>(r.bufCustomRes, r.bufCustomRes + 80), expected);
    close(s);
  }
  // A scanner that is not open sends nothing.
  HANDLE s = scanner_session(0);
  record(s).bBoardOpen = FALSE;
  // The chain is not empty, so the missing commands can only come from the closed board.
  record(s).bufCustomCmd[0] = 2;
  EXPECT_EQ(ZVSpecial(s), ZERR_NOT_OPEN);
  EXPECT_TRUE(sent().empty());
}

TEST_F(ScannerChannelTest, FujitsuPages) {
  HANDLE s = scanner_session(0);
  ZVSession& r = record(s);
  r.bFujitIPCEnable = TRUE;
  r.bRicohIPEnable = TRUE;  // Fujitsu goes first
  r.srGet.model = 10;
  r.srGet.modes.dpi = 32;
  // The low byte 0x32 is 50. A density of 3, without the 0x8000 bit, is refused in the cases
  // below.
  r.srGet.modes.density = 0x8032;  // 50 percent
  r.uScanMode = 1;
  r.wFujitDTCMode = 1;
  r.wFujitVariance = 2;
  r.wFujitEmphasis = 2;
  ::setenv("ACB_STUB_PCB_ANSWER", "128:04460000", 1);  // length 4, "F"
  EXPECT_EQ(zrq::scanner::apply_options(r), ZERR_OK);
  const std::vector<Sent> commands = sent();
  // Each page begins with its own size in bytes, and the order counts. In the last page 0x0C + 32
  // gives 44, where 32 is the dpi value set above.
  const std::vector<std::vector<BYTE>> expected = {
      {4, 0x58, 1, 0x0C | 0x60},
      {5, 0x58, 3, 0, 0},
      {5, 0x58, 19, 1, 128},
      {11, 0x5A, 1, 0x20 | 0x04 * 0, 0xA2, 0x08, 0x0C + 32, 8, 100, 0, 0},
  };
  ASSERT_EQ(commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(commands[i].bytes, expected[i]) << i;

  struct Case {
    const char* what;
    std::function<void(ZVSession&)> change;
    const char* answer;
    ZERR status;
    size_t commandsSent;
  };
  // Bad settings are refused before anything is sent, hence 0 commands; a bad answer is noticed
  // after the first page, hence 1. In the answers 46 is "F" and 55 is "U", each after a length
  // byte. Switching off clears both flags, as the Ricoh one is still set from above.
  const Case cases[] = {
      {"DTC mode 2 at 600 dpi", [](ZVSession& v) { v.wFujitDTCMode = 2; v.srGet.modes.dpi = 128; }, "128:04460000",
       -67, 0},
      {"zoom beyond the model", [](ZVSession& v) {
         v.srGet.model = 5;
         v.srGet.modes.dpi = 64;
         v.bFujitZoomEnable = TRUE;
         v.wFujitZoomHorz = v.wFujitZoomVert = 300;
       }, "128:04460000", -253, 0},
      {"a density of no form", [](ZVSession& v) { v.srGet.modes.density = 3; }, "128:04460000", -24, 0},
      {"a gamma out of range", [](ZVSession& v) { v.wFujitGamma = 3; }, "128:04460000", -24, 0},
      {"an F answer of length 5", [](ZVSession&) {}, "128:05460000", -47, 1},
      {"a U answer the scanner cannot do", [](ZVSession&) {}, "128:03554000", -33, 1},
      {"switched off", [](ZVSession& v) { v.bFujitIPCEnable = FALSE; v.bRicohIPEnable = FALSE; }, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes the shared record, so it is put back afterwards and every case starts from
    // the settings that succeeded above.
    ZVSession saved = r;
    c.change(r);
    ::setenv("ACB_STUB_PCB_ANSWER", c.answer, 1);
    EXPECT_EQ(zrq::scanner::apply_options(r), c.status);
    EXPECT_EQ(sent().size(), c.commandsSent);
    r = saved;
  }
}

TEST_F(ScannerChannelTest, RicohTextCommands) {
  HANDLE s = scanner_session(3);
  ZVSession& r = record(s);
  r.bRicohIPEnable = TRUE;
  r.wRicohBackTrack = 5;
  r.wRicohMatrixSel = 2;
  r.wRicohChangeAlgo = 1;
  r.wRicohChangeSense = 3;
  r.wRicohSSPPixel = 1;
  r.wRicohGammaCurve = 2;
  r.wRicohHighContrast = 6;
  r.wRicohLowContrast = 7;
  EXPECT_EQ(zrq::scanner::apply_options(r), ZERR_OK);
  std::vector<std::string> texts;
  for (const Sent& command : sent()) {
    EXPECT_EQ(command.bytes.back(), 0) << "sent with its terminator";
    EXPECT_EQ(command.device, 0);
    // The string ends at the first zero byte, so the terminator checked above bounds the read and
    // stays out of the compared text.
    texts.emplace_back(reinterpret_cast<const char*>(command.bytes.data()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"33,5,2,7F", "34,1,0,2F", "4,6F", "4,7,1F"}));
}

}  // namespace
}  // namespace zrqtest
