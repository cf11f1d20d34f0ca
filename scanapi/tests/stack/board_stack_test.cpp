// The scanning API over the whole board stack: the real board access
// library (bound from a module folder of the test's own, beside the loader's
// stand-in), the driver, the board on the kernel host's bus, the board OS
// stand-in and the scanner behind it. What the board received is read from
// the board OS stand-in.

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/scanner.h"
#include "acb_stub_fixture.h"
#include "command_blocks.h"
#include "session_fixture.h"
#include "win/kernel/host.h"
#include "win/testing.h"

namespace zrqtest {
namespace {

using acbboard::OsAnswer;
using acbboard::OsCommand;
using namespace zrq::acb;

using AcbOpenEntry = AcbStatus(WINAPI*)(LPCSTR, DWORD*);
using AcbBoardEntry = AcbStatus(WINAPI*)(DWORD);

// An export of the access library as the entry type it has.
template <typename Entry>
Entry entry(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The board OS also answers what a board open asks: board objects (29, 30),
// the scanner version (142) and the version queries.
class BoardOs : public acbboard::StandInOs {
 public:
  BoardOs(const acbboard::BoardSettings& settings, WORD model) : StandInOs(settings) {
    set_command(29, [](const OsCommand&) -> std::optional<OsAnswer> {
      OsAnswer a;
      a.data.assign(8, 0);
      acbboard::put_dword(a.data, 4, 13);
      return a;
    });
    set_command(30, [](const OsCommand&) -> std::optional<OsAnswer> { return OsAnswer{}; });
    for (WORD code : {142, 202, 182, 462, 542, 332, 252}) {
      set_command(code, [code](const OsCommand&) -> std::optional<OsAnswer> {
        OsAnswer a;
        a.data.assign(16, 0);
        acbboard::put_dword(a.data, 0, code);
        return a;
      });
    }
    set_command(56, [model](const OsCommand&) -> std::optional<OsAnswer> {
      OsAnswer a;
      a.data.assign(36, 0);
      a.data[0] = static_cast<uint8_t>(model);
      acbboard::put_dword(a.data, 8, 0x1000000);
      return a;
    });
  }
  std::vector<OsCommand> taken_with(WORD code) {
    std::vector<OsCommand> out;
    for (const OsCommand& c : taken()) {
      if (c.code == code) out.push_back(c);
    }
    return out;
  }
};

class BoardStackTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    chain_file({});
    acbboard::register_board_model();
    zwin_test_clock_set(0);
  }
  void TearDown() override {
    for (HANDLE s : sessions_) ZVClose(s);
    sessions_.clear();
    if (library_ != 0) {
      entry<AcbBoardEntry>(library_, "AcbClose")(1);
      FreeLibrary(library_);
    }
    while (use_count() > 0) AcbDynUnbind();
    remove_board_stubs();
    zwin_test_clock_release();
    baseline_ = zwin_handle_count();  // the kernel host keeps its own objects
    SessionTest::TearDown();
  }

  // One board on the bus with its OS running and a scanner behind it.
  void board(WORD model, const char* make, const char* scannerModel, acbboard::ScannerKind kind) {
    zwin::kernel::pci::SlotConfig slot;
    slot.vector = 59;
    slot.properties["PromKind"] = "0";
    zwin::kernel::configure_bus({slot});
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    os_ = std::make_shared<BoardOs>(b.settings(), model);
    b.set_os(os_);
    acbboard::ScannerProfile profile;
    ASSERT_TRUE(acbboard::profile_from_database(ACB_SCANNER_DB, make, scannerModel, kind, &profile));
    scanner_ = std::make_unique<acbboard::ScannerStandIn>(profile);
    scanner_->attach(b, *os_);
    install_board_stubs(AccessStub::kReal, true);
    if (GetProcAddress(library_ = LoadLibraryA("AcbWin32.Dll"), "_AcbLoadFont@16") == nullptr) {
      GTEST_SKIP() << "the board access library does not export every entry the binding looks up yet";
    }
    // As the loader's script would: open the board and start its OS.
    ASSERT_NE(library_, HMODULE{0});
    DWORD index = 0;
    ASSERT_EQ(entry<AcbOpenEntry>(library_, "AcbOpen")("engine1", &index), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbResetACBOS")(1), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbInitACBOS")(1), 0u);
  }
  HANDLE session(const char* make, const char* model) {
    HANDLE s = open();
    ZVSession& r = record(s);
    std::strcpy(r.board[0].szName, "engine1");
    std::strcpy(r.szMakeToken, make);
    std::strcpy(r.szModelToken, model);
    return s;
  }

  std::shared_ptr<BoardOs> os_;
  std::unique_ptr<acbboard::ScannerStandIn> scanner_;
  HMODULE library_ = 0;
};

// Each builder's block as the board OS received it: class 346, the code, the
// parameter count and bytes.
TEST_F(BoardStackTest, EveryBuilderAsTheBoardReceivedIt) {
  board(3, "Corvid", "CV-20", acbboard::ScannerKind::kBlock);
  if (IsSkipped() || HasFatalFailure()) return;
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
  if (IsSkipped() || HasFatalFailure()) return;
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
  if (IsSkipped() || HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  EXPECT_EQ(r.board[0].hScan[0], 1u);
  r.srGet.modes.dpi = 0x40;
  r.srGet.modes.contrast = 0x20;
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  std::vector<acbboard::AttributeCall> sets;
  for (const acbboard::AttributeCall& call : scanner_->attribute_calls()) {
    if (call.op == 5) sets.push_back(call);
  }
  ASSERT_GE(sets.size(), 10u);
  const std::vector<acbboard::AttributeCall> last(sets.end() - 10, sets.end());
  EXPECT_EQ(last[0], (acbboard::AttributeCall{1, 5, 1, 0x40}));
  EXPECT_EQ(last[6], (acbboard::AttributeCall{1, 5, 9, 0x20}));
  EXPECT_EQ(scanner_->item(1).value, 0x40u);
  EXPECT_EQ(scanner_->commits(), 2) << "the open's write and this one";
  // Board firmware of another model: the scanner does not open.
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  std::strcpy(r.szModelToken, "CV-90");
  EXPECT_EQ(ZVScannerOpen(s), -237);
}

}  // namespace
}  // namespace zrqtest
