#pragma once
// The scanning API over the whole board stack: the real board access
// library (bound from a module folder of the test's own, beside the loader's
// stand-in), the driver, the board on the kernel host's bus, the board OS
// stand-in and the scanner behind it. What the board received is read from
// the board OS stand-in, what the scanner received from the scanner's.

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/scanner.h"
#include "acb_stub_fixture.h"
#include "binding/command_blocks.h"
#include "session_fixture.h"
#include "win/kernel/host.h"
#include "win/testing.h"

namespace zrqtest {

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
    set_command(29, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      acbboard::OsAnswer a;
      a.data.assign(8, 0);
      acbboard::put_dword(a.data, 4, 13);
      return a;
    });
    set_command(30, [](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> { return acbboard::OsAnswer{}; });
    for (WORD code : {142, 202, 182, 462, 542, 332, 252}) {
      set_command(code, [code](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
        acbboard::OsAnswer a;
        a.data.assign(16, 0);
        acbboard::put_dword(a.data, 0, code);
        return a;
      });
    }
    set_command(56, [model](const acbboard::OsCommand&) -> std::optional<acbboard::OsAnswer> {
      acbboard::OsAnswer a;
      a.data.assign(36, 0);
      a.data[0] = static_cast<uint8_t>(model);
      acbboard::put_dword(a.data, 8, 0x1000000);
      return a;
    });
  }
  std::vector<acbboard::OsCommand> taken_with(WORD code) {
    std::vector<acbboard::OsCommand> out;
    for (const acbboard::OsCommand& c : taken()) {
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
    while (zrq::acb::use_count() > 0) zrq::acb::AcbDynUnbind();
    // The driver goes with the board's devices, which the bus removes while
    // this test's board is still on it; the next test's first open loads it
    // again for the board that test puts on the bus.
    zwin::kernel::unload_service("acb");
    remove_board_stubs();
    zwin_test_clock_release();
    baseline_ = zwin_handle_count();  // the kernel host keeps its own objects
    SessionTest::TearDown();
  }

  // One board on the bus with its OS running and a scanner behind it.
  // The profile may be adjusted (a road, a back side) before the scanner is
  // made.
  void board(WORD model, const char* make, const char* scannerModel, acbboard::ScannerKind kind,
             const std::function<void(acbboard::ScannerProfile&)>& adjust = {}) {
    zwin::kernel::pci::SlotConfig slot;
    slot.vector = 59;
    slot.properties["PromKind"] = "0";
    zwin::kernel::configure_bus({slot});
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    os_ = std::make_shared<BoardOs>(b.settings(), model);
    b.set_os(os_);
    acbboard::ScannerProfile profile;
    ASSERT_TRUE(acbboard::profile_from_database(ACB_SCANNER_DB, make, scannerModel, kind, &profile));
    if (adjust) adjust(profile);
    scanner_ = std::make_unique<acbboard::ScannerStandIn>(profile);
    scanner_->attach(b, *os_);
    install_board_stubs(AccessStub::kReal, true, true);
    library_ = LoadLibraryA("AcbWin32.Dll");
    ASSERT_NE(GetProcAddress(library_, "_AcbLoadFont@16"), nullptr) << "every entry the binding looks up";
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

}  // namespace zrqtest
