// Failed assertions: the trace line, and the box with the Assert route.

#include <string>

#include "zdb_fixture.h"

namespace {

using zdbtest::ZdbTest;

// Checks what a failed assertion prints, shows and returns. Each test hands answer_box and a Box
// to the message box policy; the callback records what the box was given and replies with the
// chosen answer. The policy is set before the assertion fails, since the box is answered during
// that call.
struct Box {
  int answer = IDIGNORE;
  int shown = 0;
  std::string text;
  std::string caption;
  UINT type = 0;
};

int answer_box(const char* text, const char* caption, UINT type, void* context) {
  auto* box = static_cast<Box*>(context);
  ++box->shown;
  box->text = text;
  box->caption = caption;
  box->type = type;
  return box->answer;
}

TEST_F(ZdbTest, AssertionIsATraceLine) {
  load("[ZDB]\r\nMono=on\r\n");
  Box box;
  zwin_test_message_box_policy(answer_box, &box);
  // One function entered puts the next line one level deep, seen below as three leading spaces.
  zdb.ZDB_log_fcn_entry("scan");
  debugger_.clear();
  const DWORD beeps = zwin_test_message_beeps(nullptr);
  EXPECT_EQ(zdb.ZDBAssertFailedLine("scan.c", "page != 0", 42), 0);
  EXPECT_EQ(debugger_, "   ASSERT FAIL: scan.c[42]: <page != 0>\r\n");
  EXPECT_EQ(box.shown, 0) << "no box without the Assert route";
  EXPECT_EQ(zwin_test_message_beeps(nullptr), beeps);

  debugger_.clear();
  EXPECT_EQ(zdb.ZDBAssertFailedLine(nullptr, nullptr, -1), 0);
  EXPECT_EQ(debugger_, "   ASSERT FAIL: (null)[-1]: <(null)>\r\n");
}

TEST_F(ZdbTest, AssertRouteAsksAbortRetryIgnore) {
  load("[ZDB]\r\nMono=on\r\nAssert=on\r\n");
  struct Case {
    int answer;
    int result;
  } cases[] = {{IDIGNORE, 0}, {IDRETRY, -1}, {IDCANCEL, 0}, {0, 0}};
  // One Box serves all the cases, so its count runs on from 1 to 4 and is compared with a running
  // total.
  Box box;
  zwin_test_message_box_policy(answer_box, &box);
  int shown = 0;
  // Beeps are compared with this starting count, so earlier ones do not matter.
  const DWORD beeps = zwin_test_message_beeps(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    box.answer = c.answer;
    debugger_.clear();
    EXPECT_EQ(zdb.ZDBAssertFailedLine("dlg.cpp", "ok", 7), c.result);
    EXPECT_EQ(debugger_, "ASSERT FAIL: dlg.cpp[7]: <ok>\r\n") << "the line comes before the box";
    EXPECT_EQ(box.shown, ++shown);
    EXPECT_EQ(box.text, "dlg.cpp[7]: <ok>");
    EXPECT_EQ(box.caption, "ASSERTION FAILED!");
    EXPECT_EQ(box.type, MB_SYSTEMMODAL | MB_ICONHAND | MB_ABORTRETRYIGNORE);
    UINT sound = 0;
    EXPECT_EQ(zwin_test_message_beeps(&sound), beeps + static_cast<DWORD>(shown));
    EXPECT_EQ(sound, MB_ICONEXCLAMATION);
  }
}

TEST_F(ZdbTest, AssertionBoxShowsEvenWhenTracingIsSilenced) {
  // The variable is set before the load, so the library finds it there from the start.
  SetEnvironmentVariableA("ZDB_LEVEL", "0");
  load("[ZDB]\r\nMono=on\r\nAssert=on\r\n");
  zdb.ZDB_start_logging("C:\\quiet.log");
  Box box;
  zwin_test_message_box_policy(answer_box, &box);
  EXPECT_EQ(zdb.ZDBAssertFailedLine("a.c", "x", 1), 0);
  EXPECT_EQ(box.shown, 1);
  EXPECT_EQ(debugger_, "");
}

TEST_F(ZdbTest, AbortEndsTheProcess) {
  load("[ZDB]\r\nAssert=on\r\n");
  Box box;
  box.answer = IDABORT;
  zwin_test_message_box_policy(answer_box, &box);
  // EXPECT_EXIT runs the call in a child process, so the abort ends that one with code 3 and the
  // test program goes on.
  EXPECT_EXIT(zdb.ZDBAssertFailedLine("main.c", "false", 1), testing::ExitedWithCode(3), "");
}

}  // namespace
