// The scripted board module itself, as the hub's tests and examples use it
// through WHELK100: scripted answers, the call log with widths, values,
// capabilities and ranges, and the page of a successful command 1.

#include "filterhub.h"
#include "osprey_fixture.h"
#include "stgfilter.h"

namespace {

using ospreytest::BoardTest;

// Drives the scripted board through the scheduler and compares its answers and log with the
// script. A test writes the script first, then calls whelk(), which loads the chain, sets the
// handle that the helpers use and empties the log. set passes the value itself, whereas get passes
// the address of a buffer; size is the width in bytes that the board checks and logs.
class ScriptedBoard : public BoardTest {
 protected:
  ZERR command(DWORD n) { return ZPM_CallProcessProc(whelk_, ZPM_MSG_COMMAND, n, 0, 0, 0); }
  ZERR set(DWORD id, DWORD_PTR value, DWORD size = 4, LONG index = 0) {
    return ZPM_CallProcessProc(whelk_, ZPM_MSG_SET, id, index, value, size);
  }
  ZERR get(DWORD id, void* value, DWORD size = 4, LONG index = 0) {
    return ZPM_CallProcessProc(whelk_, ZPM_MSG_GET, id, index, reinterpret_cast<DWORD_PTR>(value), size);
  }
};

// Answers are used from left to right, and a used-up list answers 0: four entries serve six calls
// of command 1, one entry two calls of 451. That makes 6 + 2 = 8 log lines.
TEST_F(ScriptedBoard, CommandsAnswerFromTheScriptInTurn) {
  script("[Commands]\r\n1=-115, -115,0,-38\r\n451=-610\r\n");
  whelk();
  const ZERR expected[] = {-115, -115, 0, -38, 0, 0};
  for (ZERR e : expected) EXPECT_EQ(command(1), e);
  EXPECT_EQ(command(451), -610);
  EXPECT_EQ(command(451), 0);
  EXPECT_EQ(log_of("command").size(), 8u);
  EXPECT_EQ(log_of("command").front(), "command 1");
}

TEST_F(ScriptedBoard, ValuesCapabilitiesAndRanges) {
  script("[Values]\r\nbDuplex=1\r\nsrGet.modes.dpi=0x40\r\nnScannerStatus=-38\r\n"
         "[Capabilities]\r\nbWrenAutoContrast=0\r\n");
  whelk();
  DWORD v = 0;
  EXPECT_EQ(board_value(whelk_, 0x100F0001), 1u);
  EXPECT_EQ(board_value(whelk_, 0x100F0002), 0x40u);
  EXPECT_EQ(static_cast<ZERR>(board_value(whelk_, 0x100F041C)), -38);
  // Index -1 asks for the capability instead of the value: 0 as scripted here, 1 for the
  // unscripted one below.
  EXPECT_EQ(get(0x100F0820, &v, 4, -1), 0);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(get(0x100F081F, &v, 4, -1), 0);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(get(0x100F080C, &v, 4, -1), ZERR_BAD_INDEX);  // a number has no capability
  EXPECT_EQ(set(0x100F0801, 2), ZERR_BAD_VALUE);
  EXPECT_EQ(set(0x100F0819, 4), ZERR_BAD_VALUE);
  EXPECT_EQ(set(0x100F0413, 24, 2), ZERR_BAD_VALUE);
  EXPECT_EQ(set(0x100F0413, 150, 2), 0);
  WORD zoom = 0;
  EXPECT_EQ(get(0x100F0413, &zoom, 2), 0);
  EXPECT_EQ(zoom, 150);
  EXPECT_EQ(set(0x100F080C, 5, 1), ZERR_PARAM_SIZE);
  EXPECT_EQ(set(0x100F0999, 5), ZERR_BAD_ID);
  char text[48] = "";
  // "Wren 1.00" needs 10 bytes with its terminator, so 4 are refused.
  EXPECT_EQ(get(0x100F0834, text, 4), ZERR_BUFFER_SMALL);
  EXPECT_EQ(get(0x100F0834, text, sizeof text), 0);
  EXPECT_STREQ(text, "Wren 1.00");
  // A log line holds the id's low word, the index, the value for a set, and the width.
  const std::vector<std::string> logged = {"set 0413 0 150 2", "get 0413 0 2"};
  const auto zooms = log_of("set 0413 0 150");
  EXPECT_EQ(zooms, std::vector<std::string>{logged[0]});
  EXPECT_EQ(log_of("get 0413"), std::vector<std::string>{logged[1]});
}

TEST_F(ScriptedBoard, ASuccessfulPageLeavesAnImageInTheSchedulersHid) {
  script("[Page]\r\nWidth=64\r\nHeight=16\r\nDpi=200\r\n[Commands]\r\n1=-115,0,-38\r\n");
  whelk();
  DWORD page = 0;
  EXPECT_EQ(command(1), -115);
  EXPECT_EQ(get(ZPM_SET_IMAGE, &page), 0);
  // The failed command has left no page; only the answer 0 produces one.
  EXPECT_EQ(page, 0u);
  EXPECT_EQ(command(1), 0);
  EXPECT_EQ(get(ZPM_SET_IMAGE, &page), 0);
  ASSERT_NE(page, 0u);
  ZERR status = 0;
  EXPECT_EQ(GetImageAttr(page, IMGATTR_WIDTH, &status), 64u);
  EXPECT_EQ(GetImageAttr(page, IMGATTR_HEIGHT, &status), 16u);
  // The test frees the page it was handed.
  EXPECT_EQ(DeleteImageDesc(page), 0);
}

}  // namespace
