// The run-time binding of the board libraries, over the small stand-ins of
// the test folder: the use count, the statuses of a failed bind, and what
// each kind of thunk does around its call.

#include <windows.h>

#include <cstring>

#include "acb_stub_fixture.h"

namespace zrqtest {
namespace {

using namespace zrq::acb;

bool loaded(const char* name) { return GetModuleHandleA(name) != 0; }

// Walks every service slot, so a bind that fails partway and leaves even one entry set is noticed.
bool no_entry_bound() {
  for (size_t i = 0; i < ACB_SERVICE_COUNT; ++i) {
    if (entry_bound(i)) return false;
  }
  return true;
}

using AcbBindingTest = AcbStubTest;

TEST_F(AcbBindingTest, AFailedBindLeavesNothingLoaded) {
  struct Case {
    const char* what;
    AccessStub access;
    bool loader;
    AcbStatus status;
  };
  const Case cases[] = {
      {"no libraries", AccessStub::kNone, false, kLoadFailed},
      {"no loader", AccessStub::kFull, false, kLoadFailed},
      {"no access library", AccessStub::kNone, true, kLoadFailed},
      {"last export missing", AccessStub::kWithoutLoadFont, true, kMissingExport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install(c.access, c.loader);
    // The 77 is a marker: finding it unchanged shows that a failed open does not write the board
    // number.
    DWORD board = 77;
    EXPECT_EQ(AcbDynOpen("ENGINE0", &board), c.status);
    EXPECT_EQ(board, 77u);
    EXPECT_EQ(use_count(), 0);
    EXPECT_TRUE(no_entry_bound());
    EXPECT_FALSE(loaded(kAccessLibrary));
    EXPECT_FALSE(loaded(kLoaderLibrary));
  }
}

TEST_F(AcbBindingTest, TheLibrariesStayWhileAnyBoardIsOpen) {
  install(AccessStub::kFull, true);
  DWORD first = 0, second = 0;
  ASSERT_EQ(AcbDynOpen("ENGINE0", &first), 0u);
  ASSERT_EQ(AcbDynOpen("ENGINE1", &second), 0u);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 1u);
  EXPECT_EQ(use_count(), 2);
  for (size_t i = 0; i < ACB_SERVICE_COUNT; ++i) EXPECT_TRUE(entry_bound(i)) << i;

  // The first close takes the count from 2 to 1 and must leave both libraries loaded; only the
  // second, reaching 0, unloads them and clears the entries.
  EXPECT_EQ(AcbDynClose(first), 0u);
  EXPECT_EQ(use_count(), 1);
  EXPECT_TRUE(loaded(kAccessLibrary));
  EXPECT_TRUE(loaded(kLoaderLibrary));

  EXPECT_EQ(AcbDynClose(second), 0u);
  EXPECT_EQ(use_count(), 0);
  EXPECT_FALSE(loaded(kAccessLibrary));
  EXPECT_FALSE(loaded(kLoaderLibrary));
  EXPECT_TRUE(no_entry_bound());
}

TEST_F(AcbBindingTest, NothingIsCalledWhileUnbound) {
  // The libraries are in place but nothing has bound them, so kNotBound comes from the missing
  // reference and not from a missing file. The last check shows that none of these calls loads the
  // library by itself.
  install(AccessStub::kFull, true);
  BYTE block[80] = {};
  WORD word = 0;
  EXPECT_EQ(AcbDynUnbind(), kNotBound);
  EXPECT_EQ(AcbDynClose(0), kNotBound);
  EXPECT_EQ(AcbDynResetACBOS(0), kNotBound);
  EXPECT_EQ(AcbDynExecutePCB(0, block, 20), kNotBound);
  EXPECT_EQ(AcbDynReadWord(0, 4, &word), kNotBound);
  EXPECT_EQ(AcbDynLoadAcbClose(), kNotBound);
  EXPECT_EQ(AcbDynSwap(block, "2d"), kNotBound);
  EXPECT_FALSE(loaded(kAccessLibrary));
}

// A failing close keeps its status, and the reference is dropped all the same.
TEST_F(AcbBindingTest, AFailingCloseStillUnbinds) {
  install(AccessStub::kFull, true);
  DWORD board = 0;
  ASSERT_EQ(AcbDynOpen("ENGINE9", &board), 0u);
  EXPECT_EQ(AcbDynClose(board), 0x4000300Eu);
  EXPECT_EQ(use_count(), 0);
}

TEST_F(AcbBindingTest, PlainThunksForwardTheirArguments) {
  install(AccessStub::kFull, true);
  ASSERT_EQ(AcbDynBind(), 0u);
  BYTE record[16] = {};
  BYTE buffer[4] = {};
  WORD word = 0;
  // The result carries the board number: 0x100 plus 3.
  EXPECT_EQ(AcbDynResetACBOS(3), 0x103u);
  EXPECT_EQ(AcbDynBitByte(2, record), 0u);
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(AcbDynSwap(record, "4d"), 0u);  // the position the conversion gives is dropped
  EXPECT_EQ(AcbDynReadNByte(5, 0x1AB, buffer, 4), 0u);
  EXPECT_EQ(AcbDynReadNByte(8, 0x1AB, buffer, 4), ACB_ERR_DEVICE_CALL);
  // The last byte holds the low byte of address 0x1AB.
  EXPECT_EQ(buffer[3], 0xAB);
  EXPECT_EQ(AcbDynQReadNByte(0, 0, buffer, 4, 42), 42u);
  EXPECT_EQ(AcbDynReadWord(0, 0x1234, &word), 0u);
  EXPECT_EQ(word, 0x1234);
  // The sum of the numbers passed: 1+2+4+5+6+7+8 is 33, so a dropped or altered one would show.
  EXPECT_EQ(AcbDynReadImage(1, 2, buffer, 4, 5, 6, 7, 8), 33u);  // every number passed on
  EXPECT_EQ(AcbDynWriteNByte(0, buffer, 0x1000, 4), 0x1004u);
  EXPECT_EQ(AcbDynQWriteNByte(0, buffer, 0, 4, 43), 43u);
  // The result has the address 0x1234 in its upper half and the word, 0xABCDE cut to 0xBCDE, in
  // its lower half.
  EXPECT_EQ(AcbDynWriteWord(0, 0xABCDE, 0x1234), 0x1234BCDEu);  // the word cut to 16 bits
  EXPECT_EQ(AcbDynWriteImage(2, buffer, 4, 5, 6, 7, 8, 9), 41u);
  ::setenv("ACB_STUB_PCB_STATUS", "1234", 1);
  EXPECT_EQ(AcbDynExecutePCB(0, record, 20), 0x1234u);
  ::unsetenv("ACB_STUB_PCB_STATUS");
  EXPECT_EQ(AcbDynUpdatePCB(6, record), 6u);
  // Size 32 is 0x20 in the upper half, and 0x10001 cut to 16 bits leaves 1, giving 0x200001.
  EXPECT_EQ(AcbDynLoadFont(0, "F", 32, 0x10001), 0x200001u);  // the flag cut to 16 bits
  // Plain thunks take no reference of their own, so only the explicit bind is counted.
  EXPECT_EQ(use_count(), 1);
}

TEST_F(AcbBindingTest, OneCallQueriesBindForTheCallOnly) {
  install(AccessStub::kFull, true);
  ::setenv("ACB_STUB_BOARDS", "ENGINE0,6,300,10", 1);
  char engine[9] = {};
  AcbCfgValues values{};
  EXPECT_EQ(AcbDynGetCFGRecord(0, engine, &values), 0u);
  EXPECT_STREQ(engine, "ENGINE0");
  EXPECT_EQ(values.boardType, 6u);
  EXPECT_EQ(use_count(), 0);
  EXPECT_FALSE(loaded(kAccessLibrary));
  // The variable lists one board, so index 1 fails; the reference taken for the call must be
  // dropped on this path too.
  EXPECT_EQ(AcbDynGetCFGRecord(1, engine, &values), ACB_ERR_DEVICE_CALL);
  EXPECT_EQ(use_count(), 0);

  char text[8];
  // Filling the buffer first proves that the call writes the terminator itself: eight bytes hold
  // the seven letters of "Untrans" and the zero.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(AcbDynGlobalError(0x12345678, text, sizeof text), 0u);
  EXPECT_STREQ(text, "Untrans");
  EXPECT_EQ(use_count(), 0);
  EXPECT_EQ(AcbDynGlobalError(1, nullptr, 8), kNullTextBuffer);
  EXPECT_FALSE(loaded(kAccessLibrary));

  // Held references stay held across the query.
  ASSERT_EQ(AcbDynBind(), 0u);
  // With a reference already held, the query's own bind and unbind must balance, leaving the count
  // at 1 and not 0.
  EXPECT_EQ(AcbDynGetCFGRecord(0, engine, &values), 0u);
  EXPECT_EQ(use_count(), 1);
  ::unsetenv("ACB_STUB_BOARDS");
}

TEST_F(AcbBindingTest, TheLoaderHoldsAReferenceForItsRun) {
  install(AccessStub::kFull, true);
  const LoadAcbOptions options{0, nullptr, nullptr};
  ASSERT_EQ(AcbDynLoadAcbOpen(&options), 0u);
  EXPECT_EQ(use_count(), 1);
  // A failing open keeps the reference its bind took.
  EXPECT_EQ(AcbDynLoadAcbOpen(&options), LOADACB_ERR_OPEN);
  EXPECT_EQ(use_count(), 2);
  const char* cursor = "LOADOS\r\nSTARTOS\r\n";
  DWORD done = 0;
  // Asked for one command, the call moves the cursor past "LOADOS" and its line end, leaving it on
  // the next command.
  EXPECT_EQ(AcbDynLoadAcbExecute(1, &cursor, &done), 0u);
  EXPECT_STREQ(cursor, "STARTOS\r\n");
  // The close drops one of the two references; the one kept by the failed open remains for
  // TearDown.
  EXPECT_EQ(AcbDynLoadAcbClose(), 0u);
  EXPECT_EQ(use_count(), 1);
}

}  // namespace
}  // namespace zrqtest
