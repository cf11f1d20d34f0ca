// The back-end table, boards opened and closed by engine name, the
// environment text, and every export by its decorated name.

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "access_fixture.h"
#include "win/module.h"
#include "win/system.h"

namespace acbtest {
namespace {

using acbaccess::BackEnd;
using acbaccess::kBadParameter;
using acbaccess::kNoBoard;
using acbaccess::kNoService;

// The table's entries as plain addresses, in table order.
std::vector<const void*> entries(const BackEnd& table) {
  std::vector<const void*> out(39);
  std::memcpy(out.data(), &table, sizeof table);
  return out;
}

TEST(BackEndTable, ChosenByThePlatform) {
  for (DWORD platform : {VER_PLATFORM_WIN32_NT, VER_PLATFORM_WIN32_WINDOWS, VER_PLATFORM_WIN32s})
    for (const void* e : entries(acbaccess::backend_for(platform))) EXPECT_NE(e, nullptr) << platform;
  EXPECT_EQ(&acbaccess::backend_for(VER_PLATFORM_WIN32_WINDOWS), &acbaccess::vxd_backend());
  // The platform reports NT, so the table in use is the NT set.
  EXPECT_EQ(&acbaccess::backend(), &acbaccess::nt_backend());
  // An empty entry answers as a missing service.
  const BackEnd absent{};
  AcbGspDefinition record{1, 0, 0, 0, 0};
  EXPECT_EQ(acbaccess::call_on<&BackEnd::open>(absent, &record), kNoService);
  EXPECT_EQ(acbaccess::call_on<&BackEnd::read_dword>(absent, 1u, 0u, static_cast<DWORD*>(nullptr)), kNoService);
  EXPECT_EQ(acbaccess::call_on<&BackEnd::conditional_swap>(absent, static_cast<BYTE*>(nullptr), "", 0u), kNoService);
}

TEST_F(AccessTest, OpenTwiceAndCloseTwice) {
  boards(1);
  DWORD board = 99;
  ASSERT_EQ(AcbOpen("engine1", &board), 0u);
  ASSERT_EQ(AcbOpen("ENGINE1", &board), 0u);
  EXPECT_EQ(board, 1u);
  AcbGspDefinition record{};
  EXPECT_EQ(AcbClose(1), 0u);
  EXPECT_EQ(AcbGetGSPDefinition(1, &record), 0u);  // still open
  EXPECT_EQ(record.boardNumber, 1u);
  EXPECT_EQ(record.boardType, 11u);
  EXPECT_EQ(AcbClose(1), 0u);
  EXPECT_EQ(AcbGetGSPDefinition(1, &record), kBadParameter);  // the device is closed
  EXPECT_EQ(record.boardNumber, 1u);                          // set also on failure
  EXPECT_EQ(AcbClose(1), kNoBoard);
}

TEST_F(AccessTest, EngineNamesMatchWithoutRegardToCase) {
  boards(2);
  ASSERT_EQ(AcbPutCfgString(1, "ENGINE2 TX3000 2a0 -1"), 0u);
  struct Case {
    const char* name;
    AcbStatus status;
    DWORD board;
  };
  const Case cases[] = {
      {"engine2", 0, 2},
      {"Engine1", 0, 1},
      {"engine100", kBadParameter, 99},  // 9 characters never match a string's name
      {"engine", kBadParameter, 99},
      {"", kBadParameter, 99},
  };
  for (const Case& c : cases) {
    DWORD board = 99;
    EXPECT_EQ(AcbOpen(c.name, &board), c.status) << c.name;
    EXPECT_EQ(board, c.board) << c.name;
  }
  EXPECT_EQ(AcbOpen(nullptr, nullptr), kBadParameter);
}

// A name whose last character gives no board 0 to 3 is refused before the
// board table is touched.
TEST_F(AccessTest, NamesThatGiveNoBoardIndexAreRefused) {
  boards(2);
  ASSERT_EQ(AcbPutCfgString(0, "engine4 TX3000 2a0 -1"), 0u);
  ASSERT_EQ(AcbPutCfgString(1, "engineX TX3000 2a0 -1"), 0u);
  for (const char* name : {"engine4", "ENGINEX"}) {
    DWORD board = 99;
    EXPECT_EQ(AcbOpen(name, &board), kBadParameter) << name;
    EXPECT_EQ(board, 99u);
  }
  for (DWORD board = 0; board < acbaccess::kBoardSlots; ++board) EXPECT_EQ(AcbClose(board), kNoBoard);
}

TEST_F(AccessTest, OpenOfABoardWhoseDeviceIsMissing) {
  boards(1);
  ASSERT_EQ(AcbPutCfgString(0, "engine3 TX3000 2a0 -1"), 0u);
  DWORD board = 99;
  EXPECT_EQ(AcbOpen("engine3", &board), kNoBoard);
  EXPECT_EQ(board, 99u);
}

// With a complete L option the board opens whatever the log's start answers;
// a T option sets the driver's environment flag.
TEST_F(AccessTest, OptionsOfTheStringAtOpen) {
  boards(2);
  ASSERT_EQ(AcbPutCfgString(0, "engine1 TX3090 12D 59 T L 0 0 1"), 0u);
  ASSERT_EQ(AcbPutCfgString(1, "engine2 TX3090 12E 59 L f"), 0u);
  DWORD board = 99;
  AcbOpen("engine1", &board);
  EXPECT_EQ(board, 1u);
  AcbGspDefinition record{};
  EXPECT_EQ(AcbGetGSPDefinition(1, &record), 0u);
  // An incomplete L option starts no log: the open is plain.
  EXPECT_EQ(AcbOpen("engine2", &board), 0u);
  EXPECT_EQ(board, 2u);
}

TEST_F(AccessTest, CloseAllClosesEachBoardOnce) {
  EXPECT_EQ(AcbCloseAll(), 0u);
  boards(2);
  DWORD board;
  ASSERT_EQ(AcbOpen("engine1", &board), 0u);
  ASSERT_EQ(AcbOpen("engine1", &board), 0u);
  ASSERT_EQ(AcbOpen("engine2", &board), 0u);
  EXPECT_EQ(AcbCloseAll(), 0u);
  EXPECT_EQ(AcbClose(2), kNoBoard);
  EXPECT_EQ(AcbClose(1), 0u);  // one of its two opens was left
  EXPECT_EQ(AcbClose(1), kNoBoard);
  EXPECT_EQ(AcbClose(4), kNoBoard);
}

TEST(AcbSetEnvironment, TextsUnderEightyCharacters) {
  std::string text79(79, 'e');
  std::string text80(80, 'e');
  AcbEnvironment e{text79.c_str()};
  EXPECT_EQ(AcbSetEnvironment(&e), 0u);
  e.text = text80.c_str();
  EXPECT_EQ(AcbSetEnvironment(&e), kBadParameter);
  e.text = nullptr;
  EXPECT_EQ(AcbSetEnvironment(&e), 0u);
  EXPECT_EQ(AcbSetEnvironment(nullptr), kBadParameter);
  EXPECT_EQ(AcbPnPActive(), 1u);
}

// The decorated standard-call names with four bytes per argument.
constexpr const char* kExports[] = {
    "_AcbOpen@8", "_AcbClose@4", "_AcbCloseAll@0", "_AcbGetCFGRecord@12", "_AcbGetCfgString@8",
    "_AcbPutCfgString@8", "_AcbSetEnvironment@4", "_AcbPnPActive@0",
    "_AcbExecutePCB@12", "_AcbUpdatePCB@8", "_AcbWaitOnPCB@12", "_AcbWaitOnAnyPCB@8", "_AcbRemovePCB@8",
    "_AcbClearMemory@4", "_AcbGetMemoryStats@20", "_AcbGetFreeMemoryStats@20",
    "_AcbReadWord@12", "_AcbWriteWord@12", "_AcbReadDword@12", "_AcbWriteDword@12",
    "_AcbReadNWord@16", "_AcbWriteNWord@16", "_AcbReadNByte@16", "_AcbWriteNByte@16",
    "_AcbQReadNByte@20", "_AcbQWriteNByte@20", "_AcbReadImage@32", "_AcbWriteImage@32",
    "_AcbInitACBOS@4", "_AcbStartACBOS@4", "_AcbResetACBOS@4",
    "_AcbGetGSPDefinition@8", "_AcbGetSCB@8", "_AcbGetSCBState@8", "_AcbGetSCBStatus@8",
    "_AcbGetOptions@8", "_AcbPutOptions@8", "_AcbPutSCBBoard@8", "_AcbSetDriverEnvironment@8", "_AcbBitByte@8",
    "_AcbAllocMem@12", "_AcbReleaseMem@8", "_AcbDeleteFile@8", "_AcbSwap@8", "_AcbConditionalSwap@12",
};
static_assert(std::size(kExports) == 45);

TEST(AcbWin32Exports, EveryEntryByItsDecoratedName) {
  HMODULE library = LoadLibraryA("AcbWin32.Dll");
  ASSERT_NE(library, HMODULE{0});
  for (const char* name : kExports) EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  EXPECT_EQ(GetProcAddress(library, "_AcbOpenBoard@8"), nullptr);
  // Internal routines stay hidden.
  EXPECT_EQ(GetProcAddress(library, "_ZN9acbaccess7backendEv"), nullptr);
  FreeLibrary(library);
}

}  // namespace
}  // namespace acbtest
