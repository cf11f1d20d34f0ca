/*
 * Builds a simulated board for a test and reads back the commands the code under test sent to it.
 * A test first calls board() with the slot's keys, which configures the bus, loads the access
 * library and opens, resets and initialises board 1. It then notes the size of os().taken(), runs
 * a module command, and passes that size to codes_from or attributes_from to see only what the
 * command added. TearDown closes the board and removes the stubs, and may run more than once.
 */
#pragma once
// The board module's fixture on a simulated board: the real board access
// library, driver and loader over the board of a bus slot with its OS, its
// primitives and the scanner its keys name; the board's commands read back
// from the board OS.

#include <windows.h>

#include <algorithm>
#include <map>

#include "acb_stub_fixture.h"
#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/scanner.h"
#include "pipeline/connection.h"
#include "trn_fixture.h"
#include "win/kernel/host.h"

namespace trntest {

using AcbOpenEntry = AcbStatus(WINAPI*)(LPCSTR, DWORD*);
using AcbBoardEntry = AcbStatus(WINAPI*)(DWORD);

// GetProcAddress gives null for a name the library does not export, and the cast passes it on, so
// a misspelt name fails at the call.
template <typename Entry>
inline Entry entry(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

constexpr WORD kScannerAttribute = 158;

// The field order matters: attributes_from fills it by position.
struct AttributeCall {
  WORD cls, item;
  DWORD handle = 0, value = 0;
};

class TrnBoardTest : public testing::Test {
 protected:
  void SetUp() override {
    acbboard::register_board_model();
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    main_ini("[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nFont=C:\\FONTS\\HELV3P10.BFF\r\n");
  }
  void TearDown() override {
    // The board is closed while its library is still loaded. Zeroing the handle lets a test call
    // TearDown and SetUp itself in a loop without a second close.
    if (library_ != 0) {
      entry<AcbBoardEntry>(library_, "AcbClose")(1);
      FreeLibrary(library_);
      library_ = 0;
    }
    zwin::kernel::unload_service("acb");
    zrqtest::remove_board_stubs();
  }

  // The board of a slot with its OS started, as a loader script leaves it.
  void board(const std::map<std::string, std::string>& keys) {
    zwin::kernel::pci::SlotConfig slot;
    slot.vector = 59;
    slot.properties = {{"PromKind", "0"}, {"Os", "1"}, {"Primitives", "1"}, {"BoardModel", "11"}};
    // Applied after the defaults, so a test's key can replace one of them.
    for (const auto& [key, value] : keys) slot.properties[key] = value;
    zwin::kernel::configure_bus({slot});
    zrqtest::install_board_stubs(zrqtest::AccessStub::kReal, true, true);
    library_ = LoadLibraryA("AcbWin32.Dll");
    // A failed assertion leaves only this function, which is why tests check HasFatalFailure()
    // after calling it.
    ASSERT_NE(library_, HMODULE{0});
    DWORD index = 0;
    ASSERT_EQ(entry<AcbOpenEntry>(library_, "AcbOpen")("engine1", &index), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbResetACBOS")(1), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbInitACBOS")(1), 0u);
  }
  std::map<std::string, std::string> scanner(const char* model, const char* make = "Corvid") {
    return {{"Scanner", "attribute"}, {"ScannerMake", make}, {"ScannerModel", model},
            {"ScannerDatabase", ACB_SCANNER_DB}};
  }
  acbboard::ScannerStandIn& scanner_standin() { return *acbboard::slot_scanner(os()); }
  // Needs a successful board() first, as the bus has no such device before it.
  acbboard::StandInOs& os() {
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    return static_cast<acbboard::StandInOs&>(*b.os());
  }
  // With 40 commands noted before and 43 now, returns the last three codes; with nothing new, an
  // empty list.
  std::vector<WORD> codes_from(size_t first) {
    std::vector<WORD> codes;
    const auto taken = os().taken();
    for (size_t i = first; i < taken.size(); ++i) codes.push_back(taken[i].code);
    return codes;
  }
  std::vector<AttributeCall> attributes_from(size_t first) {
    std::vector<AttributeCall> calls;
    const auto taken = os().taken();
    for (size_t i = first; i < taken.size(); ++i) {
      if (taken[i].code != kScannerAttribute) continue;
      // Holds the class in the low half and the item in the high half: 0x00110003 is class 3, item
      // 17.
      const DWORD word = taken[i].parameter(4);
      calls.push_back({static_cast<WORD>(word & 0xFFFF), static_cast<WORD>(word >> 16), taken[i].parameter(0),
                       taken[i].parameter(8)});
    }
    return calls;
  }
  static bool has(const std::vector<WORD>& codes, WORD code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  static void configure(MemoryInstance& m, const char* config) {
    // The size passed includes the terminating zero.
    ASSERT_EQ(m.set(trn::kConfigStr, reinterpret_cast<DWORD_PTR>(config), static_cast<DWORD>(std::strlen(config) + 1)),
              ZERR_OK);
  }
  static ZERR command(MemoryInstance& m, DWORD number) { return trn::run_command(*m, number, 0, 0, 0); }
  static void closed(MemoryInstance& m) {
    EXPECT_FALSE(m->bConnectionOpen);
    EXPECT_FALSE(m->bBoardOpen);
    EXPECT_FALSE(m->bScannerOpen);
  }

  HMODULE library_ = 0;
};

}  // namespace trntest
