// The scanning API over the whole board stack: the command blocks as the
// board received them, and a block and an attribute scanner opened, read and
// written, the board loader running a script, and a scan job on the board's
// tasks.

#include <functional>

#include "acbboard/page_coding.h"
#include "acbboard/page_stack.h"
#include "acbboard/tasks.h"
#include "board_stack_fixture.h"
#include "zrq/disk_jobs.h"
#include "zrq/scanner.h"
#include "zrq/scripts.h"

namespace zrqtest {
namespace {

using acbboard::OsCommand;
using namespace zrq::acb;

// Each builder's block as the board OS received it: class 346, the code, the
// parameter count and bytes.
TEST_F(BoardStackTest, EveryBuilderAsTheBoardReceivedIt) {
  board(3, "Corvid", "CV-20", acbboard::ScannerKind::kBlock);
  if (HasFatalFailure()) return;
  ASSERT_EQ(AcbDynBind(), 0u);
  DWORD d = 0, pair[2];
  WORD w = 0;
  BYTE out[136], message[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, request[88] = {0x42};
  const DWORD seven[7] = {0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x3};
  auto dwords = [](std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::function<void()> call;
    WORD code;
    std::vector<uint8_t> parameters;
  };
  std::vector<uint8_t> messageBytes = dwords({5});
  messageBytes.insert(messageBytes.end(), message, message + 16);
  std::vector<uint8_t> requestBytes(request, request + 88);
  const Case cases[] = {
      {"allocate", [&] { AcbPcbAllocMem(1, &d, 0x1000); }, 1, dwords({0x1000})},
      {"allocate elsewhere", [&] { AcbPcbAllocMemAlt(1, &d, 64); }, 4, dwords({64})},
      {"release", [&] { AcbPcbReleaseMem(1, 0x40100000); }, 2, dwords({0x40100000})},
      {"task record", [&] { AcbPcbCmd3(1, out); }, 3, {}},
      {"delete file", [&] { AcbPcbDeleteFile(1, 32, 1); }, 9, dwords({32, 1, 0})},
      {"task open", [&] { AcbPcbTaskOpen(1, &d, 13); }, 29, dwords({13})},
      {"task close", [&] { AcbPcbTaskClose(1, &d, 13); }, 30, dwords({13})},
      {"send message", [&] { AcbPcbSendMessage(1, message, 5); }, 28, messageBytes},
      {"command 31", [&] { AcbPcbCmd31(1, &d, 3); }, 31, dwords({3})},
      {"board information", [&] { AcbPcbBoardInfo(1, out); }, 56, {}},
      {"pause", [&] { AcbPcbCmd103(1, 1); }, 103, dwords({1})},
      {"query code", [&] { AcbPcbQueryCode(1, 202, out); }, 202, {}},
      {"send code", [&] { AcbPcbSendCode(1, 473); }, 473, {}},
      {"scanner version", [&] { AcbPcbCmd142(1, out); }, 142, {}},
      {"reserve", [&] { AcbPcbCmd148(1, &w, 15); }, 148, dwords({15})},
      {"release the scanner", [&] { AcbPcbCmd149(1); }, 149, {}},
      {"abort", [&] { AcbPcbCmd150(1); }, 150, {}},
      {"reset", [&] { AcbPcbCmd151(1); }, 151, {}},
      {"scanner block", [&] { AcbPcbCmd143(1, out, pair); }, 143, {}},
      {"scanner modes", [&] { AcbPcbCmd144(1, seven, &d, pair); }, 144,
       dwords({0x10, 0x2, 0x10001, 0x100001, 0x100010, 0x8, 0x3})},
      {"command channel", [&] { AcbPcbCmd152(1, request, out); }, 152, requestBytes},
      {"scanner status", [&] { AcbPcbCmd157(1, out); }, 157, {}},
      {"register font", [&] { AcbPcbCmd337(1, &d, 32); }, 337, dwords({32})},
      {"take font off", [&] { AcbPcbCmd339(1, 5); }, 339, dwords({5})},
  };
  AcbPcbCmd103(1, 1);  // the driver opens its host channel with the first block
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = os_->taken().size();
    c.call();
    const std::vector<OsCommand> taken = os_->taken();
    ASSERT_EQ(taken.size(), before + 1);
    EXPECT_EQ(taken.back().pcb_class, 346);
    EXPECT_EQ(taken.back().code, c.code);
    EXPECT_EQ(taken.back().parameter_bytes, c.parameters.size());
    EXPECT_EQ(taken.back().parameters, c.parameters);
  }
  // The scanner's answers come back through the same road.
  EXPECT_EQ(AcbPcbCmd157(1, out), 0u);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[14], 20);
  // A busy scanner: sixty issues, each followed by the pause.
  scanner_->set_stuck(true);
  const size_t before = os_->taken().size();
  EXPECT_EQ(AcbPcbCmd149(1), kScannerBusy);
  EXPECT_EQ(os_->taken().size(), before + 120);
}

TEST_F(BoardStackTest, ABlockScannerOpensAndTakesItsModes) {
  board(3, "Corvid", "CV-20", acbboard::ScannerKind::kBlock);
  if (HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  EXPECT_EQ(record(s).board[0].modelCode, 3u);
  EXPECT_EQ(record(s).uACBImagingVersion, 202u);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_EQ(ZVScannerOpen(s), -41);
  EXPECT_TRUE(scanner_->reserved());
  ZVSession& r = record(s);
  EXPECT_EQ(r.srGet.type, 2);
  r.srGet.modes.density = 0x40;
  r.uScanMode = 4;
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const auto writes = scanner_->mode_writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back()[3] >> 16, 0x40u) << "density beside the direction";
  EXPECT_EQ(writes.back()[5] & 0x80C, 0x800u) << "scan mode 4 as the function bit 0x800";
  // A stale scanner is reserved again and the write runs once more.
  scanner_->set_needs_reopen(true);
  EXPECT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  EXPECT_FALSE(r.bReserveRetry);
  EXPECT_FALSE(os_->taken_with(151).empty());
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_FALSE(scanner_->reserved());
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
}

TEST_F(BoardStackTest, AnAttributeScannerGetsItsItems) {
  board(11, "Corvid", "CV-20", acbboard::ScannerKind::kAttribute);
  if (HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  EXPECT_EQ(r.board[0].hScan[0], 1u);
  r.srGet.modes.dpi = 0x40;
  r.srGet.modes.contrast = 0x20;
  const size_t before = scanner_->attribute_calls().size();
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const std::vector<acbboard::AttributeCall> calls = scanner_->attribute_calls();
  std::vector<acbboard::AttributeCall> sets;
  for (size_t i = before; i < calls.size(); ++i) {
    if (calls[i].op == 5 && (calls[i].item == 1 || calls[i].item == 9)) sets.push_back(calls[i]);
  }
  EXPECT_EQ(sets, (std::vector<acbboard::AttributeCall>{{1, 5, 1, 0x40}, {1, 5, 9, 0x20}}));
  EXPECT_EQ(scanner_->item(1).value, 0x40u);
  EXPECT_EQ(scanner_->commits(), 2) << "the open's write and this one";
  // Board firmware of another model: the scanner does not open.
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  std::strcpy(r.szModelToken, "CV-90");
  EXPECT_EQ(ZVScannerOpen(s), -237);
}

// The vendor command channel on the disk source: the disk holds the scanner
// reservation that the channel asks for, and its zeroed scanner record frames
// the commands as type 0, so each record of the chain reaches the scanner on
// the board's cable and its four answer bytes come back one after another.
TEST_F(BoardStackTest, VendorCommandsReachTheScannerFromTheDiskSource) {
  board(3, "Corvid", "CV-20", acbboard::ScannerKind::kAttribute);
  if (HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVDiskOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  r.uCustomCmdDevice = 2;
  const BYTE chain[] = {3, 0x11, 0x22, 2, 0x33, 0};
  std::memcpy(r.bufCustomCmd, chain, sizeof chain);
  scanner_->set_vendor_answer({4, 'N', 7, 8});
  ASSERT_EQ(ZVSpecial(s), ZERR_OK);
  EXPECT_EQ(scanner_->vendor_commands(),
            (std::vector<acbboard::VendorCommand>{{2, {3, 0x11, 0x22}}, {2, {2, 0x33}}}));
  const BYTE answers[] = {4, 'N', 7, 8, 4, 'N', 7, 8, 0};
  EXPECT_EQ(std::vector<BYTE>(r.bufCustomRes, r.bufCustomRes + sizeof answers),
            std::vector<BYTE>(answers, answers + sizeof answers));
  EXPECT_EQ(ZVDiskClose(s), ZERR_OK);
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
}

// Both real board libraries bound: a loader script runs through the board
// loader against the board, and the board the run closed opens again.
TEST_F(BoardStackTest, TheBoardLoaderRunsAScript) {
  board(3, "Corvid", "CV-20", acbboard::ScannerKind::kBlock);
  if (HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  std::vector<DWORD> progress;
  struct Progress {
    static ZERR WINAPI step(DWORD_PTR value, LPCSTR, DWORD percent) {
      reinterpret_cast<std::vector<DWORD>*>(value)->push_back(percent);
      return ZERR_OK;
    }
  };
  // The loader finds the board's engine in its driver database.
  ztest::write_file(ztest::native("C:\\ACB\\BIN\\bpdriver.dat"), "[Engine1]\r\nProcessor=TX3090\r\nId=0x0400\r\n");
  const char script[] = "OPEN engine1\r\nHALTOS\r\nSTARTOS\r\nREM loaded\r\n";
  char failed[80] = "unchanged";
  const size_t before = os_->taken().size();
  ASSERT_EQ(ZVBoardLoad(s, &Progress::step, reinterpret_cast<DWORD_PTR>(&progress), script, sizeof script, failed,
                        sizeof failed),
            ZERR_OK)
      << failed;
  EXPECT_EQ(progress.front(), 0u);
  EXPECT_GT(os_->taken().size(), before) << "the loader's commands reached the board";
  EXPECT_TRUE(record(s).bBoardOpen) << "opened again after the run";
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  // A line the loader refuses stops the run and is given back.
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  const char bad[] = "OPEN engine1\r\nNOSUCH 1\r\n";
  EXPECT_NE(ZVBoardLoad(s, nullptr, 0, bad, sizeof bad, failed, sizeof failed), ZERR_OK);
  EXPECT_STREQ(failed, "NOSUCH 1");
}

// A job of the scanning API on the board's tasks: the tasks answer their
// version queries, the default pipeline and its parameter blocks reach the
// board, each page start brings a page side to the page output task as G4
// pieces in board memory, and the flush gives every record and piece back.
TEST_F(BoardStackTest, AJobRunsOnTheBoardsTasks) {
  board(11, "Corvid", "CV-20", acbboard::ScannerKind::kAttribute);
  if (HasFatalFailure()) return;
  auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
  acbboard::PageStack stack;
  acbboard::BoardTasks tasks(b, *os_, scanner_.get(), stack);
  const acbboard::ScanShape shape{100, 1, 1, 850, 1100};
  tasks.set_shape(shape);
  for (uint32_t n = 0; n < 2; ++n)
    stack.add({acbboard::generated_page(n, shape.width, shape.height, 1, 1), std::nullopt});

  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  ASSERT_EQ(ZVTasksOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  for (DWORD type : {0u, 1u, 2u, 3u, 4u, 8u, 9u, 10u}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(r.board[0].task[type].bOpen);
    EXPECT_NE(r.board[0].task[type].wVersion, 0);
  }
  ASSERT_EQ(ZVTaskSetDefaultLinks(s, FALSE, FALSE), ZERR_OK);
  const auto before = os_->allocations();
  // Room for both sides on the board before the host takes one (the board
  // scans ahead only as far as the job's pre-scan count lets it).
  r.uPreScan = 2;
  ASSERT_EQ(ZVScanJob(s, 2), ZERR_OK);
  ASSERT_TRUE(tasks.job_running());
  for (int page = 0; page < 2; ++page) ASSERT_EQ(ZVScanStart(s, nullptr, nullptr), ZERR_OK);
  EXPECT_EQ(tasks.sides_delivered(), 2u);

  // What the page output task holds: each side's pieces, decoded.
  std::vector<uint8_t> coded;
  int sides = 0;
  for (const acbboard::TaskMessage& m : tasks.mailbox(acbboard::kTaskOutput)) {
    ASSERT_EQ(m.word, acbboard::kMsgStart) << "status " << std::hex << m.second;
    uint8_t bytes[acbboard::kPageRecordBytes];
    b.read_bytes(m.second, bytes, sizeof bytes);
    const acbboard::PageRecord piece = acbboard::page_record_from(bytes);
    EXPECT_EQ(piece.format, acbboard::kFormatG4);
    const size_t had = coded.size();
    coded.resize(had + piece.count);
    b.read_bytes(piece.data, coded.data() + had, piece.count);
    if (piece.kind == acbboard::kPieceLast) {
      acbboard::reverse_bit_order(&coded);  // the board's bit order
      std::optional<acbboard::PageImage> side = acbboard::decode_g4(coded, shape.width, shape.height);
      ASSERT_TRUE(side);
      EXPECT_EQ(side->data, acbboard::generated_page(sides, shape.width, shape.height, 1, 1).data);
      coded.clear();
      ++sides;
    }
  }
  EXPECT_EQ(sides, 2);
  ASSERT_EQ(ZVTasksFlush(s), ZERR_OK);
  EXPECT_TRUE(tasks.mailbox(acbboard::kTaskOutput).empty());
  EXPECT_EQ(os_->allocations().size(), before.size()) << "the flush gave the pages back";
  EXPECT_EQ(ZVScanAbort(s), ZERR_OK);
  EXPECT_FALSE(tasks.job_running());
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
}

}  // namespace
}  // namespace zrqtest
