// The command-block builders over the stand-in access library, which traces
// every block it is given (board, timeout, code, parameter count, wait flag,
// parameter bytes) and answers with the bytes and status a case names.

#include <cstring>
#include <functional>
#include <sstream>

#include "acb_stub_fixture.h"
#include "binding/command_blocks.h"

namespace zrqtest {
namespace {

using namespace zrq::acb;

std::string hex(std::initializer_list<uint32_t> dwords) {
  std::string out;
  char two[3];
  for (uint32_t v : dwords) {
    for (int i = 0; i < 4; ++i) {
      std::snprintf(two, sizeof two, "%02x", (v >> (8 * i)) & 0xFF);
      out += two;
    }
  }
  return out;
}

class CommandBlockTest : public AcbStubTest {
 protected:
  void SetUp() override {
    install(AccessStub::kFull, true);
    ::setenv("ACB_STUB_PCB_TRACE", trace_.c_str(), 1);
    ASSERT_EQ(AcbDynBind(), 0u);
  }
  void TearDown() override {
    for (const char* name : {"ACB_STUB_PCB_TRACE", "ACB_STUB_PCB_BUSY", "ACB_STUB_PCB_ANSWER", "ACB_STUB_PCB_STATUS"}) {
      ::unsetenv(name);
    }
    AcbStubTest::TearDown();
  }
  std::vector<std::string> issued() {
    std::vector<std::string> lines;
    std::istringstream in(ztest::read_file(trace_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ztest::write_file(trace_, "");
    return lines;
  }
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (const std::string& line : issued()) {
      std::istringstream fields(line);
      std::string board, timeout, code;
      fields >> board >> timeout >> code;
      out.push_back(code);
    }
    return out;
  }
  const std::string trace_ = ztest::native("C:\\pcb-trace.txt");
};

// Each builder: the block the access library received, and what the caller
// gets back from an answer.
TEST_F(CommandBlockTest, EveryBuilder) {
  DWORD d = 0xEEEE, pair[2] = {9, 9};
  WORD w = 0xEEEE;
  BYTE out[136];
  const BYTE message[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  BYTE request[88];
  for (int i = 0; i < 88; ++i) request[i] = static_cast<BYTE>(i);
  std::string requestHex;
  for (int i = 0; i < 88; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", i);
    requestHex += two;
  }
  const DWORD seven[7] = {0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x3};
  struct Case {
    const char* what;
    std::function<AcbStatus()> call;
    std::string answer;  // offset:hex bytes the board writes
    std::string block;   // "board timeout code count wait parameters"
    std::function<void()> check;
  };
  const Case cases[] = {
      {"allocate", [&] { return AcbPcbAllocMem(2, &d, 0x1000); }, "44:00100040",
       "2 20 1 4 1 " + hex({0x1000}), [&] { EXPECT_EQ(d, 0x40001000u); }},
      {"allocate elsewhere", [&] { return AcbPcbAllocMemAlt(0, &d, 64); }, "44:00200040", "0 20 4 4 1 " + hex({64}),
       [&] { EXPECT_EQ(d, 0x40002000u); }},
      {"release", [&] { return AcbPcbReleaseMem(0, 0x40001000); }, "", "0 20 2 4 1 " + hex({0x40001000}), [] {}},
      {"task record", [&] { return AcbPcbCmd3(0, out); }, "83:7f", "0 20 3 0 1 ", [&] { EXPECT_EQ(out[43], 0x7F); }},
      {"delete file", [&] { return AcbPcbDeleteFile(0, 32, 1); }, "", "0 20 9 12 1 " + hex({32, 1, 0}), [] {}},
      {"task open", [&] { return AcbPcbTaskOpen(0, &d, 13); }, "48:07000000", "0 20 29 4 1 " + hex({13}),
       [&] { EXPECT_EQ(d, 7u); }},
      {"task close", [&] { return AcbPcbTaskClose(0, &d, 7); }, "", "0 20 30 4 1 " + hex({7}),
       [&] { EXPECT_EQ(d, 0u); }},
      {"get message", [&] { return AcbPcbGetMessage(0, out, 5); }, "44:0100;48:a1a2", "0 20 26 4 1 " + hex({5}),
       [&] { EXPECT_EQ(out[0], 0xA1); }},
      {"wait message", [&] { return AcbPcbWaitMessage(0, out, 5, 95); }, "52:b1", "0 19 25 12 1 " + hex({5, 95, 0}),
       [&] { EXPECT_EQ(out[0], 0xB1); }},
      {"wait message without a time", [&] { return AcbPcbWaitMessage(0, out, 5, 0); }, "52:b2",
       "0 0 25 12 1 " + hex({5, 0, 0}), [&] { EXPECT_EQ(out[0], 0xB2); }},
      {"send message", [&] { return AcbPcbSendMessage(0, message, 5); }, "",
       "0 20 28 20 1 " + hex({5, 0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}), [] {}},
      {"command 31", [&] { return AcbPcbCmd31(0, &d, 3); }, "44:2a000000", "0 20 31 4 1 " + hex({3}),
       [&] { EXPECT_EQ(d, 42u); }},
      {"board information", [&] { return AcbPcbBoardInfo(0, out); }, "75:99", "0 20 56 0 1 ",
       [&] { EXPECT_EQ(out[35], 0x99); }},
      {"pause", [&] { return AcbPcbCmd103(0, 1); }, "", "0 20 103 4 1 " + hex({1}), [] {}},
      {"query code", [&] { return AcbPcbQueryCode(0, 202, out); }, "55:11", "0 20 202 0 1 ",
       [&] { EXPECT_EQ(out[15], 0x11); }},
      {"send code", [&] { return AcbPcbSendCode(0, 473); }, "", "0 20 473 0 1 ", [] {}},
      {"command 142", [&] { return AcbPcbCmd142(0, out); }, "40:22", "0 20 142 0 1 ",
       [&] { EXPECT_EQ(out[0], 0x22); }},
      {"reserve", [&] { return AcbPcbCmd148(0, &w, 15); }, "", "0 20 148 4 1 " + hex({15}),
       [&] { EXPECT_EQ(w, 1); }},
      {"reserved elsewhere", [&] { return AcbPcbCmd148(0, &w, 15); }, "44:0100", "0 20 148 4 1 " + hex({15}),
       [&] { EXPECT_EQ(w, 0); }},
      {"release the scanner", [&] { return AcbPcbCmd149(0); }, "", "0 20 149 0 1 ", [] {}},
      {"abort", [&] { return AcbPcbCmd150(0); }, "", "0 20 150 0 1 ", [] {}},
      {"scanner reset", [&] { return AcbPcbCmd151(0); }, "", "0 20 151 0 1 ", [] {}},
      {"scanner block", [&] { return AcbPcbCmd143(0, out, pair); }, "40:0300;68:0d100330;72:0500;175:ab",
       "0 20 143 0 1 ",
       [&] {
         EXPECT_EQ(out[0], 3);
         EXPECT_EQ(out[135], 0xAB);
         EXPECT_EQ(pair[0], 0x3003100Du);
         EXPECT_EQ(pair[1], 5u);
       }},
      {"scanner modes", [&] { return AcbPcbCmd144(0, seven, &d, pair); }, "76:f609e40c",
       "0 20 144 28 1 " + hex({0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x3}),
       [&] {
         EXPECT_EQ(d, 2550u | (3300u << 16));
         EXPECT_EQ(pair[0], 0u);
       }},
      {"scanner command channel", [&] { return AcbPcbCmd152(0, request, out); }, "128:33;211:44",
       "0 20 152 88 1 " + requestHex,
       [&] {
         EXPECT_EQ(out[0], 0x33);
         EXPECT_EQ(out[83], 0x44);
       }},
      {"scanner attribute", [&] { return AcbPcbScnAttr(0, 1, 5, 120, 0x12345678, &d, &w, &pair[0], nullptr); },
       "56:01000000;60:0200;64:03000000", "0 20 158 16 1 " + hex({1, 5 | (120 << 16), 0x12345678, 0}),
       [&] {
         EXPECT_EQ(d, 1u);
         EXPECT_EQ(w, 2);
         EXPECT_EQ(pair[0], 3u);
       }},
      {"scanner status", [&] { return AcbPcbCmd157(0, out); }, "40:0700;54:1400", "0 20 157 0 1 ",
       [&] {
         EXPECT_EQ(out[0], 7);
         EXPECT_EQ(out[14], 20);
       }},
      {"register font", [&] { return AcbPcbCmd337(0, &d, 32); }, "44:05000000", "0 20 337 4 1 " + hex({32}),
       [&] { EXPECT_EQ(d, 5u); }},
      {"take font off", [&] { return AcbPcbCmd339(0, 5); }, "", "0 20 339 4 1 " + hex({5}), [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_ANSWER", c.answer.c_str(), 1);
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(c.call(), 0u);
    EXPECT_EQ(issued(), std::vector<std::string>{c.block});
    c.check();
  }
}

TEST_F(CommandBlockTest, WhatFailedIssuesLeave) {
  ::setenv("ACB_STUB_PCB_STATUS", "40001001", 1);
  // Each block's answer area holds what a board would have answered.
  DWORD address = 5, handle = 5, a = 5, c = 5, pair[2] = {5, 5};
  WORD reserved = 5, b = 5;
  ::setenv("ACB_STUB_PCB_ANSWER", "44:00100040", 1);
  EXPECT_EQ(AcbPcbAllocMem(0, &address, 16), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(address, 0u) << "no address after a failure";
  ::setenv("ACB_STUB_PCB_ANSWER", "48:07", 1);
  EXPECT_EQ(AcbPcbTaskOpen(0, &handle, 13), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(handle, 0u);
  handle = 9;
  EXPECT_EQ(AcbPcbTaskClose(0, &handle, 9), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(handle, 0u) << "the handle variable is cleared whatever the status";
  ::setenv("ACB_STUB_PCB_ANSWER", "", 1);
  EXPECT_EQ(AcbPcbCmd148(0, &reserved, 15), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(reserved, 0) << "not reserved by a failed issue, though the answer word reads 0";
  ::setenv("ACB_STUB_PCB_ANSWER", "56:01;64:03", 1);
  EXPECT_EQ(AcbPcbScnAttr(0, 1, 1, 1, 0, &a, &b, &c, pair), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(a + b + c + pair[0] + pair[1], 0u) << "outs are zeroed first";
  issued();

  // Nothing is issued for an address or task handle of 0.
  EXPECT_EQ(AcbPcbReleaseMem(0, 0), kZeroArgument);
  EXPECT_EQ(AcbPcbSendMessage(0, nullptr, 0), kZeroArgument);
  EXPECT_TRUE(issued().empty());

  // No message: the board's failure, or "no message" when it answered 0.
  BYTE message[16];
  std::memset(message, 0x5A, sizeof message);
  ::setenv("ACB_STUB_PCB_ANSWER", "", 1);
  EXPECT_EQ(AcbPcbGetMessage(0, message, 5), ACB_ERR_DEVICE_CALL);
  ::setenv("ACB_STUB_PCB_STATUS", "0", 1);
  EXPECT_EQ(AcbPcbGetMessage(0, message, 5), kNoMessage);
  ::setenv("ACB_STUB_PCB_ANSWER", "68:0100", 1);
  EXPECT_EQ(AcbPcbWaitMessage(0, message, 5, 10), kNoMessage);
  EXPECT_EQ(message[0], 0x5A) << "the caller's message is untouched";

  // Command 4 without an address falls back to command 1.
  ::setenv("ACB_STUB_PCB_ANSWER", "", 1);
  issued();
  EXPECT_EQ(AcbPcbAllocMemAny(0, &address, 16), 0u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"4", "1"}));
  ::setenv("ACB_STUB_PCB_ANSWER", "44:00100040", 1);
  EXPECT_EQ(AcbPcbAllocMemAny(0, &address, 16), 0u);
  EXPECT_EQ(address, 0x40001000u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"4"}));
}

TEST_F(CommandBlockTest, BusyScanners) {
  struct Case {
    const char* what;
    std::function<AcbStatus()> call;
    int busy;
    AcbStatus status;
    std::vector<std::string> codes;
  };
  std::vector<std::string> stuckRetry, stuckWait = {"150"};
  for (int i = 0; i < kBusyRetries; ++i) {
    stuckRetry.insert(stuckRetry.end(), {"158", "103"});
    stuckWait.insert(stuckWait.end(), {"157", "103"});
  }
  const Case cases[] = {
      {"retry until it answers", [] { return AcbPcbCmd149(0); }, 2, 0, {"149", "103", "149", "103", "149"}},
      {"retry 60 times", [] { return AcbPcbScnAttr(0, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr); }, 1000,
       kScannerBusy, stuckRetry},
      // The wait polls the scanner status and never issues the command again.
      {"wait until the status answers", [] { return AcbPcbCmd150(0); }, 3, 0,
       {"150", "157", "103", "157", "103", "157"}},
      {"a bounded wait", [] { return AcbPcbCmd150(0); }, 1000, kScannerBusy, stuckWait},
      {"not busy", [] { return AcbPcbCmd151(0); }, 0, 0, {"151"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_BUSY", std::to_string(c.busy).c_str(), 1);
    EXPECT_EQ(c.call(), c.status);
    EXPECT_EQ(codes(), c.codes);
  }
}

TEST_F(CommandBlockTest, TheAsynchronousAttributeBlockIsTheCallers) {
  BYTE block[80];
  std::memset(block, 0xEE, sizeof block);
  EXPECT_EQ(AcbPcbScnAttrAsync(0, 1, 5, 300, 0, block), 0u);
  EXPECT_EQ(issued(), std::vector<std::string>{"0 0 158 16 0 " + hex({1, 5 | (300 << 16), 0, 0})});
  EXPECT_EQ(block[79], 0) << "zeroed over its length";
  WORD pcbClass;
  std::memcpy(&pcbClass, block + 8, 2);
  EXPECT_EQ(pcbClass, 346);
}

}  // namespace
}  // namespace zrqtest
