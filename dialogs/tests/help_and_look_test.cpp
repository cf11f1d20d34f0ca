// The F1 hook, the help request and the 3-D look on their own: what they
// answer for the messages they take and for those they leave.

#include "helpers_fixture.h"

namespace zdtest {
namespace {

// Calls the F1 hook, the help request and the look's message handler directly and checks their
// status, their handled flag and whether help was opened. SetUp clears the recorded help calls
// once the base fixture is ready, so an empty list means that the test itself opened none.
class HelpAndLook : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    ui::clear_help_calls();
  }
};

TEST_F(HelpAndLook, TheHookTakesOnlyF1GoingDown) {
  struct Case {
    int code;
    WPARAM key;
    LPARAM data;
    LRESULT answer;
  };
  // Bit 31 of a keyboard message's lParam is set when the key goes up. The low 1 in the rows is
  // the repeat count.
  const LPARAM up = static_cast<LPARAM>(1) << 31;
  // The last row has a negative hook code, which a Windows hook must pass on unprocessed, even for
  // F1.
  const Case cases[] = {
      {0, VK_F1, 1, 1},
      {0, VK_F1, up | 1, 0},
      {0, VK_F2, 1, 0},
      {-1, VK_F1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZDHelpKeyHook(c.code, c.key, c.data), c.answer) << c.code << " " << c.key << " " << c.data;
  }
  EXPECT_TRUE(ui::help_calls().empty()) << "a dialog without a request opens no help";
}

TEST_F(HelpAndLook, HelpRequestsNeedTheRequestOfAModuleDialog) {
  // Starts as TRUE, so the FALSE below must have been written by the handler.
  BOOL handled = TRUE;
  EXPECT_EQ(ZDHelpRequest(dialog_, WM_COMMAND, 0, 0, &handled), 0);
  EXPECT_FALSE(handled) << "only the help request is taken";
  EXPECT_EQ(ZDHelpRequest(dialog_, ZD_HELP_REQUEST, 0, 0, &handled), -108) << "no request";
  EXPECT_EQ(ZDHelpRequest(dialog_, ZD_HELP_REQUEST, 0, 0, nullptr), -108);

  // All zero, so it holds neither an installed hook nor a dialog procedure, and both calls on it
  // fail.
  ZDModuleDialogRequest request{};
  EXPECT_EQ(ZDHelpHookRemove(&request), -16) << "no hook to remove";
  EXPECT_EQ(ZDHelpHookRemove(nullptr), -108);
  EXPECT_EQ(ZDHelpHookInstall(nullptr), -108);
  EXPECT_EQ(ZDHelpHookInstall(&request), -108) << "no procedure to read the module's file name";
}

TEST_F(HelpAndLook, TheLookTakesTheFrameColourAndInitMessages) {
  struct Case {
    UINT message;
    BOOL handled;
  };
  const Case cases[] = {
      {WM_NCPAINT, TRUE},        {WM_NCACTIVATE, TRUE}, {WM_SYSCOLORCHANGE, TRUE},
      {WM_INITDIALOG, TRUE},     {WM_COMMAND, FALSE},   {WM_PAINT, FALSE},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a handler that leaves the flag alone fails
    // the row.
    BOOL handled = !c.handled;
    EXPECT_EQ(ZDDlgDefaultMessage(dialog_, c.message, 0, 0, &handled), 0) << c.message;
    EXPECT_EQ(handled, c.handled) << c.message;
  }
  BOOL handled = FALSE;
  EXPECT_EQ(ZDDlgDefaultMessage(dialog_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Framed"), &handled), 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(ui::text(dialog_), "Framed") << "the frame painter sets the text";
  EXPECT_EQ(ZDDlgDefaultMessage(dialog_, WM_PAINT, 0, 0, nullptr), -108);

  EXPECT_EQ(ZDCtl3dRegister(program()), 0);
  EXPECT_EQ(ZDCtl3dWrap3(program()), 0);
  EXPECT_EQ(ZDCtl3dWrap2(program()), 0);
}

}  // namespace
}  // namespace zdtest
