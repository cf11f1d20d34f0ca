#pragma once
// Sessions on a board of the stand-in access library: the stand-ins are in
// place, the configuration knows ENGINE0 and ENGINE1 (TX3000 boards), every
// command block is traced, the reply queue opens as handle 13 and the
// board's scanner reports the loader make and model of the source "Desk"
// (Basalt BX-4000: 3 and 40). Settings of the stand-ins a test adds
// (ACB_STUB_...) are all dropped at its end.

#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "acb_stub_fixture.h"
#include "session_fixture.h"

extern char** environ;

namespace zrqtest {

// One command block as the access stand-in received it.
struct TracedBlock {
  std::string board;
  std::string code;
  std::vector<uint32_t> parameters;  // the parameter bytes as 32-bit values
};

// The stand-in's answer bytes ("offset:hex") of a 32-bit value.
inline std::string le_hex(uint32_t v, int bytes = 4) {
  std::string out;
  char two[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(two, sizeof two, "%02x", (v >> (8 * i)) & 0xFF);
    out += two;
  }
  return out;
}

class BoardSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    chain_file({});
    install_board_stubs(AccessStub::kFull, true);
    ::setenv("ACB_STUB_BOARDS", "ENGINE0,1,300,10;ENGINE1,1,310,11", 1);
    ::setenv("ACB_STUB_PCB_TRACE", trace_.c_str(), 1);
    ::setenv("ACB_STUB_PCB_ANSWER_29", "48:0d000000", 1);
    ::setenv("ACB_STUB_PCB_ANSWER_157", "40:0300;54:2800", 1);
    board_info(0, 3, 0x800000, 0x800000);
  }
  void TearDown() override {
    SessionTest::TearDown();  // closes the sessions and with them the boards
    EXPECT_EQ(zrq::acb::use_count(), 0) << "the boards' references are all given back";
    std::vector<std::string> names;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("ACB_STUB_", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names) ::unsetenv(name.c_str());
    remove_board_stubs();
  }

  // The board information that board n answers: the model word, the memory
  // as two halves.
  static void board_info(int n, unsigned model, unsigned memoryLow, unsigned memoryHigh) {
    const std::string answer = "40:" + le_hex(model, 2) + ";48:" + le_hex(memoryLow) + ";56:" + le_hex(memoryHigh);
    ::setenv(("ACB_STUB_PCB_ANSWER_56_" + std::to_string(n)).c_str(), answer.c_str(), 1);
  }

  // A session on the source "Desk" with that slave engine; its board opened
  // as a board of that model when asked (11 and 12 are attribute scanners).
  HANDLE board_session(const char* slave = "") {
    HANDLE s = open();
    EXPECT_EQ(set_text(s, ZVS_szActiveSource, "Desk"), ZERR_OK);
    std::strcpy(record(s).board[1].szName, slave);
    return s;
  }
  HANDLE opened_board(unsigned model) {
    board_info(0, model, 0x1000000, 0);
    HANDLE s = board_session();
    EXPECT_EQ(ZVBoardOpen(s), ZERR_OK);
    traced();
    return s;
  }

  // The blocks traced since the last call.
  std::vector<TracedBlock> traced() {
    std::vector<TracedBlock> out;
    std::istringstream in(ztest::read_file(trace_));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string timeout, count, wait, hex;
      TracedBlock block;
      fields >> block.board >> timeout >> block.code >> count >> wait >> hex;
      for (size_t i = 0; i + 8 <= hex.size(); i += 8) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = (v << 8) | std::stoul(hex.substr(i + 2 * b, 2), nullptr, 16);
        block.parameters.push_back(v);
      }
      out.push_back(block);
    }
    ztest::write_file(trace_, "");
    return out;
  }
  // Their codes, "158 op/item" for scanner attributes, "board:code" when asked.
  std::vector<std::string> traced_codes(bool withBoard = false) {
    std::vector<std::string> out;
    for (const TracedBlock& b : traced()) {
      std::string code = b.code;
      if (code == "158" && b.parameters.size() > 1) {
        code += " " + std::to_string(b.parameters[1] & 0xFFFF) + "/" + std::to_string(b.parameters[1] >> 16);
      }
      out.push_back(withBoard ? b.board + ":" + code : code);
    }
    return out;
  }

  const std::string trace_ = ztest::native("C:\\pcb-trace.txt");
};

}  // namespace zrqtest
