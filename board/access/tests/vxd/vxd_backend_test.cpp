// The Windows 95/98 back end against a device that records what it
// receives: the service and block of each operation, the one handle shared
// by all boards, the board OS start watch and the host log's records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "acb/acbwin32.h"
#include "backends/backend.h"
#include "log_reader.h"
#include "recording_device.h"
#include "win/system.h"
#include "win/testing.h"
#include "windows98.h"

namespace acbtest::vxd {
namespace {

using acbaccess::BackEnd;

// Each test runs against a fresh recording device: SetUp installs it with an empty journal, and
// the tests set its answers through journal() and read back what reached it. The library's open
// count outlives a test, so TearDown has to bring it back to 0.
class VxdBackEnd : public testing::Test {
 protected:
  void SetUp() override { install(); }
  void TearDown() override {
    zwin_test_clock_release();
    // The device must accept requests again before the closes below, because a refused close keeps
    // the board open and would leave the count raised for the next test.
    journal().present = true;
    journal().statuses.clear();
    // Every open a test left (a close at a count of 0 sends nothing).
    for (int i = 0; i < 8; ++i) AcbClose(0);
    acbaccess::install_log_hook(nullptr);
    // Comes after the closes, which still need the recording device.
    uninstall();
  }
  // Opens board `index` through back-end operation 1, as AcbOpen does.
  static AcbStatus open(DWORD index) {
    AcbGspDefinition record{index, 0x2A0, 10, 1, 0};
    return acbaccess::call<&BackEnd::open>(&record);
  }
  static std::vector<std::string>& events() { return journal().events; }
};

TEST_F(VxdBackEnd, TheMachineIsWindows98AndTheTableIsTheVirtualDevicesSet) {
  OSVERSIONINFOA info{};
  // GetVersionExA fails unless the caller sets the structure's size first.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  EXPECT_EQ(&acbaccess::backend(), &acbaccess::vxd_backend());
  // AcbOpen reads the strings from the device, opened for the one request,
  // and reaches service 1 with the board's record from its string.
  journal().strings = {"engine1 TX3090 12D 59", "ENGINE0 TX3000 2A0 10"};
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("engine0", &board), 0u);
  EXPECT_EQ(board, 0u);
  // No board is open yet, so each string read opens and closes the device by itself. Index 0 holds
  // engine1 and does not match; index 1 matches without regard to case. The last create has no
  // close because the open board keeps that handle.
  EXPECT_EQ(events(), (std::vector<std::string>{"create", "service 35", "close", "create", "service 35", "close",
                                                "create", "service 1"}));
  // Built from "ENGINE0 TX3000 2A0 10": board number 0 comes from the name rather than the
  // string's index 1, 2A0 is read as hexadecimal, 10 as decimal and TX3000 as board type 1.
  const AcbGspDefinition expected{0, 0x2A0, 10, 1, 0};
  ASSERT_EQ(journal().calls.back().block.size(), sizeof expected);
  EXPECT_EQ(0, std::memcmp(journal().calls.back().block.data(), &expected, sizeof expected));
}

// One row per operation: the export's call, the service the device
// received, the block's fields, and the status the device wrote.
TEST_F(VxdBackEnd, EachOperationCallsItsServiceWithItsBlock) {
  ASSERT_EQ(open(2), 0u);
  alignas(8) BYTE pcb[64] = {};
  alignas(8) BYTE record[64] = {};
  BYTE buffer[32] = {};
  DWORD a = 0, b = 0, c = 0, d = 0;
  WORD word = 0;
  char text[71] = {};
  const char* put = "engine1 TX3000 2A0 10";
  struct Row {
    const char* name;
    DWORD service;
    std::function<AcbStatus()> call;
    Block block;
  };
  // Expected pointers are the addresses of the locals above, which the calls capture by reference.
  // Some fields differ from the arguments: write word takes the value first but sends the address
  // first and cuts 0x55AA1234 to 0x1234, the SCB board value 0xABCD1234 is cut the same way, and
  // the driver environment block carries no board index.
  const std::vector<Row> rows = {
      {"execute", 27, [&] { return AcbExecutePCB(2, pcb, 0x12345); }, Block().dword(2).ptr(pcb).dword(0x12345)},
      {"update", 29, [&] { return AcbUpdatePCB(2, pcb); }, Block().dword(2).ptr(pcb)},
      {"wait", 28, [&] { return AcbWaitOnPCB(2, pcb, 7); }, Block().dword(2).ptr(pcb).dword(7)},
      {"wait any", 32, [&] { return AcbWaitOnAnyPCB(2, 9); }, Block().dword(2).dword(9)},
      {"remove", 30, [&] { return AcbRemovePCB(2, pcb); }, Block().dword(2).ptr(pcb)},
      {"clear memory", 34, [&] { return AcbClearMemory(2); }, Block().dword(2)},
      {"memory figures", 23, [&] { return AcbGetMemoryStats(2, &a, &b, &c, &d); },
       Block().dword(2).ptr(&a).ptr(&b).ptr(&c).ptr(&d)},
      {"free memory figures", 24, [&] { return AcbGetFreeMemoryStats(2, &a, &b, &c, &d); },
       Block().dword(2).ptr(&a).ptr(&b).ptr(&c).ptr(&d)},
      {"GSP definition", 25, [&] { return AcbGetGSPDefinition(2, reinterpret_cast<AcbGspDefinition*>(record)); },
       Block().dword(2).ptr(record)},
      {"read string", 35, [&] { return AcbGetCfgString(3, text); }, Block().dword(3).ptr(text)},
      {"put string", 36, [&] { return AcbPutCfgString(1, put); }, Block().dword(1).ptr(put)},
      {"SCB board", 20, [&] { return AcbPutSCBBoard(2, 0xABCD1234); }, Block().dword(2).dword(0x1234)},
      {"driver environment", 33, [&] { return AcbSetDriverEnvironment(2, 1); }, Block().dword(1)},
      {"read SCB", 15, [&] { return AcbGetSCB(2, record); }, Block().dword(2).ptr(record)},
      {"bit and byte", 26, [&] { return AcbBitByte(2, reinterpret_cast<AcbBitByteRecord*>(record)); },
       Block().dword(2).ptr(record)},
      {"SCB status", 17, [&] { return AcbGetSCBStatus(2, &a); }, Block().dword(2).ptr(&a)},
      {"read options", 18, [&] { return AcbGetOptions(2, record); }, Block().dword(2).ptr(record)},
      {"write options", 19, [&] { return AcbPutOptions(2, record); }, Block().dword(2).ptr(record)},
      {"write word", 3, [&] { return AcbWriteWord(2, 0x55AA1234, 0x6000000); }, Block().dword(2).dword(0x6000000).dword(0x1234)},
      {"read dword", 8, [&] { return AcbReadDword(2, 0x400, &a); }, Block().dword(2).dword(0x400).ptr(&a)},
      {"write dword", 7, [&] { return AcbWriteDword(2, 0xCAFEF00D, 0x800); }, Block().dword(2).dword(0x800).dword(0xCAFEF00D)},
      {"read words", 5, [&] { return AcbReadNWord(2, 0x10, buffer, 4); }, Block().dword(2).dword(0x10).ptr(buffer).dword(4)},
      {"write words", 6, [&] { return AcbWriteNWord(2, buffer, 0x20, 5); }, Block().dword(2).dword(0x20).ptr(buffer).dword(5)},
      {"read bytes", 9, [&] { return AcbReadNByte(2, 0x30, buffer, 6); }, Block().dword(2).dword(0x30).ptr(buffer).dword(6)},
      {"write bytes", 10, [&] { return AcbWriteNByte(2, buffer, 0x40, 7); }, Block().dword(2).dword(0x40).ptr(buffer).dword(7)},
      {"transformed read", 11, [&] { return AcbQReadNByte(2, 0x50, buffer, 8, 3); },
       Block().dword(2).dword(0x50).ptr(buffer).dword(8).dword(3)},
      {"transformed write", 12, [&] { return AcbQWriteNByte(2, buffer, 0x60, 9, 4); },
       Block().dword(2).dword(0x60).ptr(buffer).dword(9).dword(4)},
      {"image read", 13, [&] { return AcbReadImage(2, 0x70, buffer, 4, 2, 16, 8, 1); },
       Block().dword(2).dword(0x70).ptr(buffer).dword(4).dword(2).dword(16).dword(8).dword(1)},
      {"image write", 14, [&] { return AcbWriteImage(2, buffer, 0x80, 4, 3, 8, 32, 5); },
       Block().dword(2).dword(0x80).ptr(buffer).dword(4).dword(3).dword(8).dword(32).dword(5)},
      {"start", 21, [&] { return AcbStartACBOS(2); }, Block().dword(2)},
      {"reset", 22, [&] { return AcbResetACBOS(2); }, Block().dword(2)},
  };
  for (const Row& row : rows) {
    journal().calls.clear();
    // A status per service, such as 0x4000A01B for execute (27 is 0x1B), shows that the export
    // returns the answer of its own service. Statuses set by earlier rows can stay, as no two rows
    // share a service.
    const DWORD status = 0x4000A000 + row.service;
    journal().statuses[row.service] = status;
    EXPECT_EQ(row.call(), status) << row.name;
    ASSERT_EQ(journal().calls.size(), 1u) << row.name;
    EXPECT_EQ(journal().calls[0].service, row.service) << row.name;
    // With 8-byte pointers the execute block has the board at byte 0, the address at 8 and the
    // last value at 16; it ends at 20 and is rounded up to 24, the size the device must have
    // received.
    EXPECT_TRUE(row.block.matches(journal().calls[0].block)) << row.name;
  }
  // The 16-bit values come through a slot of the library, and only on
  // success.
  for (DWORD service : {ACB_VXD_READ_WORD, ACB_VXD_GET_SCB_STATE}) journal().statuses[service] = 0;
  // The device writes a full DWORD into the slot, and the caller gets the low 16 bits: 0x10002
  // becomes 2.
  journal().states = {0x10002};
  journal().calls.clear();
  ASSERT_EQ(AcbGetSCBState(2, &word), 0u);
  EXPECT_EQ(word, 2u);
  ASSERT_EQ(AcbReadWord(2, 0x6020000, &word), 0u);
  ASSERT_EQ(journal().calls.size(), 2u);
  EXPECT_EQ(journal().calls[1].service, static_cast<DWORD>(ACB_VXD_READ_WORD));
  // Only the size is checked, since the block points to the library's own slot, whose address the
  // test does not know.
  EXPECT_EQ(journal().calls[1].block.size(), sizeof(AcbVxdReadBlock));
  journal().statuses[ACB_VXD_GET_SCB_STATE] = 0x40003002;
  // The device still writes 0x10002 to the slot when it answers with an error, so an unchanged 77
  // shows that the library copies the value only on success.
  word = 77;
  EXPECT_EQ(AcbGetSCBState(2, &word), 0x40003002u);
  EXPECT_EQ(word, 77u);
}

TEST_F(VxdBackEnd, OpenTakesTheRecordAndTwoBoardsShareOneHandle) {
  AcbGspDefinition record{1, 0x2A0, 10, 1, 0};
  ASSERT_EQ(acbaccess::call<&BackEnd::open>(&record), 0u);
  ASSERT_EQ(journal().calls.size(), 1u);
  EXPECT_EQ(journal().calls[0].service, 1u);
  ASSERT_EQ(journal().calls[0].block.size(), sizeof record);
  EXPECT_EQ(0, std::memcmp(journal().calls[0].block.data(), &record, sizeof record));

  ASSERT_EQ(open(2), 0u);
  // One create for two opens: the second board reuses the handle but still sends its own service
  // 1.
  EXPECT_EQ(events(), (std::vector<std::string>{"create", "service 1", "service 1"}));
  // A nonzero status from service 2 is returned to the caller yet still lowers the count, so
  // closing board 2 below is the last close and shuts the handle.
  journal().statuses[ACB_VXD_CLOSE] = 0x1234;
  EXPECT_EQ(AcbClose(1), 0x1234u);  // the device's status
  EXPECT_EQ(events().back(), "service 2");
  journal().statuses[ACB_VXD_CLOSE] = 0;
  EXPECT_EQ(AcbClose(2), 0u);
  EXPECT_EQ(events().back(), "close");
  // At a count of 0 a close sends nothing.
  events().clear();
  EXPECT_EQ(AcbClose(2), 0u);
  EXPECT_TRUE(events().empty());
}

TEST_F(VxdBackEnd, OpenFailures) {
  // Service 1 refused by the device: its status, and the handle goes again.
  journal().statuses[ACB_VXD_OPEN] = 0x4000300E;
  EXPECT_EQ(open(1), 0x4000300Eu);
  EXPECT_EQ(events(), (std::vector<std::string>{"create", "service 1", "close"}));
  // A request the system refuses.
  journal().present = false;
  // The create succeeds and only service 1 is refused, so the handle has to be closed here too.
  EXPECT_EQ(open(1), 0x4000101Cu);
  EXPECT_EQ(events().back(), "close");
  // No device at all.
  uninstall();
  zwin::kernel::register_service("acbvxd95", "NOSUCH.VXD", nullptr, "acbvxd95");
  EXPECT_EQ(open(1), 0x4000101Cu);
  char text[71];
  EXPECT_EQ(AcbGetCfgString(0, text), 0x4000101Cu);
  // TearDown expects the recording device to be in place.
  install();
}

// A close whose request the system refuses keeps the count.
TEST_F(VxdBackEnd, ACloseTheSystemRefusesKeepsTheBoardOpen) {
  ASSERT_EQ(open(1), 0u);
  // The device refuses before it journals, so the refused close leaves no event; present has to be
  // true again for the retry to get through.
  journal().present = false;
  EXPECT_EQ(AcbClose(1), 0x4000101Cu);
  journal().present = true;
  EXPECT_EQ(AcbClose(1), 0u);
  EXPECT_EQ(events().back(), "close");
}

TEST_F(VxdBackEnd, ConfigurationStringsWithNoBoardOpenOpenTheDeviceForTheOneRequest) {
  char text[71] = {};
  // The error comes back to the caller, and the handle opened for the request is closed all the
  // same.
  journal().statuses[ACB_VXD_GET_CFG_STRING] = 0x40001001;
  EXPECT_EQ(AcbGetCfgString(2, text), 0x40001001u);
  EXPECT_EQ(AcbPutCfgString(2, "engine2 TX3000 2A0 10"), 0u);
  EXPECT_EQ(events(), (std::vector<std::string>{"create", "service 35", "close", "create", "service 36", "close"}));
  // With a board open, the open handle serves them.
  ASSERT_EQ(open(0), 0u);
  events().clear();
  AcbGetCfgString(0, text);
  EXPECT_EQ(events(), (std::vector<std::string>{"service 35"}));
}

TEST_F(VxdBackEnd, VerifyAndConditionalSwap) {
  ASSERT_EQ(open(0), 0u);
  journal().calls.clear();
  // The operation answers by itself with an error and sends the device nothing.
  EXPECT_EQ(acbaccess::call<&BackEnd::verify_scb>(0u), 0x40001020u);
  EXPECT_TRUE(journal().calls.empty());
  BYTE record[8] = {};
  const char* format = "2w4b1d";
  // The swap returns 1 for done and 0 for failed instead of a status, so a device error and a
  // refused request look alike to the caller.
  EXPECT_EQ(AcbConditionalSwap(record, format, 1), 1u);
  ASSERT_EQ(journal().calls.size(), 1u);
  EXPECT_EQ(journal().calls[0].service, 31u);
  EXPECT_TRUE(Block().ptr(record).ptr(format).dword(1).matches(journal().calls[0].block));
  journal().statuses[ACB_VXD_SWAP] = 0x40001001;
  EXPECT_EQ(AcbConditionalSwap(record, "2w4b1d", 1), 0u);
  journal().present = false;
  EXPECT_EQ(AcbConditionalSwap(record, "2w4b1d", 1), 0u);
}

// The start watch polls the SCB on the platform's clock.
TEST_F(VxdBackEnd, InitWaitsFourClockSecondsForTheBoardOs) {
  ASSERT_EQ(open(0), 0u);
  zwin_test_clock_set(0xFFFFF000);  // the tick count wraps during the watch
  // The device repeats the last value of a script, so a single 0 keeps the state at 0 for the
  // whole watch.
  journal().states = {0};
  journal().calls.clear();
  EXPECT_EQ(AcbInitACBOS(0), 0x4000300Fu);
  const DWORD waited = GetTickCount() - 0xFFFFF000u;
  EXPECT_GE(waited, 4000u);
  EXPECT_LE(waited, 4020u);
  EXPECT_EQ(journal().calls[0].service, 21u);  // the start first
  // One look every 10 clock milliseconds, the clock moved by the sleeps
  // (no real time passes): no spinning.
  const auto looks = std::count_if(journal().calls.begin(), journal().calls.end(),
                                   [](const Call& c) { return c.service == ACB_VXD_GET_SCB_STATE; });
  // 4000 ms at one look every 10 ms is 400 looks; the upper bound leaves room for two more.
  EXPECT_GE(looks, 400);
  EXPECT_LE(looks, 402);

  struct Case {
    std::deque<DWORD> states;
    std::deque<DWORD> statuses;
    AcbStatus result;
  };
  // Row 1 reaches state 2 on the third look and succeeds. In row 2 the first pass takes 0 from
  // both scripts and the second takes 3 and 0x20001099; a status read only after seeing state 3
  // would take the script's first 0 instead.
  const Case cases[] = {
      {{0, 0, 2}, {0}, 0},
      {{0, 3}, {0, 0x20001099}, 0x20001099},  // the status read in the same pass
      {{3}, {0}, 0},                          // failed with status 0
  };
  for (const Case& c : cases) {
    journal().states = c.states;
    journal().statuses17 = c.statuses;
    EXPECT_EQ(AcbInitACBOS(0), c.result);
  }
  // Failures of the start and the reads end the watch with their status.
  for (DWORD service : {ACB_VXD_START_ACBOS, ACB_VXD_GET_SCB_STATE, ACB_VXD_GET_SCB_STATUS}) {
    journal().states = {0};
    // Cleared each time so that only one service fails. The state stays 0, so the failing status
    // read is met only because the watch reads the status before the board has failed.
    journal().statuses.clear();
    journal().statuses[service] = 0x40003002;
    EXPECT_EQ(AcbInitACBOS(0), 0x40003002u) << service;
  }
}

TEST_F(VxdBackEnd, TheHostLogRecordsRemovesAndAnsweredUpdates) {
  ASSERT_EQ(open(1), 0u);
  ASSERT_EQ(AcbHostLog(0, 0, "C:\\vxd.log", 0, 0), 0u);
  alignas(8) BYTE pcb[64] = {};
  reinterpret_cast<AcbPcbHead*>(pcb)->command = 9;
  journal().calls.clear();
  EXPECT_EQ(AcbRemovePCB(1, pcb), 0u);
  // Marks the block as answered. The update then sends the device nothing but is still logged, as
  // the records of types 4 and 5 below show.
  reinterpret_cast<AcbPcbHead*>(pcb)->done = 1;
  EXPECT_EQ(AcbUpdatePCB(1, pcb), 0u);
  EXPECT_EQ(journal().calls.size(), 1u) << "an answered block's update sends nothing";
  AcbHostLog(1, 0, nullptr, 0, 0);

  const logfile::LogFile log = logfile::read_log("C:\\vxd.log");
  ASSERT_EQ(log.records.size(), 3u);
  EXPECT_EQ(log.records[0].type, 8);
  EXPECT_EQ(log.records[0].board, 1u);
  EXPECT_EQ(log.records[0].command, 9);
  // The log keeps addresses in a DWORD, so only the low 32 bits of the pointer can be compared.
  EXPECT_EQ(log.records[0].address, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pcb)));
  EXPECT_EQ(log.records[1].type, 4);
  EXPECT_EQ(log.records[1].status, 0u);
  EXPECT_EQ(log.records[2].type, 5);
}

}  // namespace
}  // namespace acbtest::vxd
