// Property sheets in wizard mode: pages made from templates, the wizard
// buttons, the notifications of each step and their answers, and pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace uitest;
namespace automation = zwin::automation;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Consecutive on purpose: run_wizard makes page i from template kWelcome + i, so pages 0, 1 and 2
// use 500, 501 and 502.
constexpr int kWelcome = 500, kMiddle = 501, kLast = 502;

constexpr ZwinDialogItem kWelcomeItems[] = {{"Static", "Welcome to the wizard.", 10, kChild, 0, 7, 7, 150, 8}};
// The label must come right before the edit box: a Static takes no focus, so its access key passes
// the focus to the next control, id 11.
constexpr ZwinDialogItem kMiddleItems[] = {
    {"Static", "N&ame:", -1, kChild, 0, 7, 9, 30, 8},
    {"Edit", "", 11, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 40, 7, 100, 12}};
constexpr ZwinDialogItem kLastItems[] = {{"Static", "All done.", 12, kChild, 0, 7, 7, 100, 8}};
const ZwinDialogTemplate kPages[] = {
    {MAKEINTRESOURCE(kWelcome), DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 80, "Welcome", "MS Sans Serif", 8,
     kWelcomeItems, std::size(kWelcomeItems)},
    {MAKEINTRESOURCE(kMiddle), DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 220, 90, "Middle", "MS Sans Serif", 8,
     kMiddleItems, std::size(kMiddleItems)},
    {MAKEINTRESOURCE(kLast), DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 60, "Last", "MS Sans Serif", 8,
     kLastItems, std::size(kLastItems)},
};

}  // namespace

ZWIN_RESOURCES(kPages, nullptr)

namespace {

// What each page heard, and what it answers.
struct WizardRun {
  // One entry per message in order of arrival, a code's name and the page's index, such as "next
  // 1".
  std::vector<std::string> heard;
  // 0 lets the wizard go on, -1 keeps the page, and a template id such as kLast goes to that page.
  LRESULT next_answer = 0;      // of the middle page's PSN_WIZNEXT
  LRESULT finish_answer = 0;    // of the last page's PSN_WIZFINISH
  // Asked of whichever page is current; TRUE keeps the sheet open.
  BOOL refuse_cancel = FALSE;
  bool skip_middle = false;
  // Copied from the edit box when the middle page hears Next, so it can still be checked once the
  // sheet is gone.
  std::string name;
} g_run;

// An unlisted code is still recorded, as "other", so an unexpected notification breaks the exact
// comparison of the whole list.
const char* code_name(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_WIZNEXT: return "next";
    case PSN_WIZBACK: return "back";
    case PSN_WIZFINISH: return "finish";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_RESET: return "reset";
    default: return "other";
  }
}

// Serves all three pages. WM_INITDIALOG stores the page's index in DWLP_USER, and each later
// notification reads it back to tell which page is speaking. A notification is recorded before it
// is answered, so refused steps appear in the list too.
INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lparam);
    SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
    g_run.heard.push_back("init " + std::to_string(psp->lParam));
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  auto* nm = reinterpret_cast<PSHNOTIFY*>(lparam);
  int which = static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
  g_run.heard.push_back(std::string(code_name(nm->hdr.code)) + " " + std::to_string(which));
  HWND sheet = nm->hdr.hwndFrom;
  LRESULT answer = 0;
  switch (nm->hdr.code) {
    case PSN_SETACTIVE:
      // The answer -1 makes the sheet pass over this page. The buttons set below for page 1 do not
      // last, since the page activated next sets its own.
      if (which == 1 && g_run.skip_middle) answer = -1;
      // The pages share the sheet's one row of buttons, so each activation has to set them again,
      // also when coming back.
      PropSheet_SetWizButtons(sheet, which == 0 ? PSWIZB_NEXT : which == 1 ? PSWIZB_BACK | PSWIZB_NEXT
                                                                           : PSWIZB_BACK | PSWIZB_FINISH);
      if (which == 2) PropSheet_SetTitle(sheet, 0, "Closing");
      break;
    case PSN_WIZNEXT:
      if (which == 1) {
        char text[64] = {};
        // Copies at most 63 characters and the terminator.
        GetDlgItemTextA(page, 11, text, sizeof text);
        g_run.name = text;
        answer = g_run.next_answer;
      }
      break;
    case PSN_WIZFINISH: answer = g_run.finish_answer; break;
    case PSN_QUERYCANCEL: answer = g_run.refuse_cancel; break;
    default: break;
  }
  // A dialog procedure's return value only says that the message was handled; the sheet reads the
  // real answer from DWLP_MSGRESULT. It is written for every notification, 0 included, so that an
  // earlier -1 is not left standing.
  SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
  return TRUE;
}

// Runs the sheet modally and returns only when it closes: 1 after Finish, 0 after Cancel. The
// script that clicks through it must therefore be registered with on_dialog before this call.
INT_PTR run_wizard(HWND owner) {
  PROPSHEETPAGEA pages[3] = {};
  for (int i = 0; i < 3; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEA);
    pages[i].hInstance = GetModuleHandleA(nullptr);
    pages[i].pszTemplate = MAKEINTRESOURCE(kWelcome + i);
    pages[i].pfnDlgProc = page_proc;
    pages[i].lParam = i;
  }
  HPROPSHEETPAGE handles[3];
  // PropertySheetA takes over these handles, so they are not destroyed here.
  for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPageA(&pages[i]);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD;
  header.hwndParent = owner;
  header.hInstance = GetModuleHandleA(nullptr);
  header.pszCaption = "Test Wizard";
  header.nPages = 3;
  // The header is read through phpage because PSH_PROPSHEETPAGE is not set; with that flag it
  // would be ppsp, as in BadSheetsAreRefused.
  header.phpage = handles;
  return PropertySheetA(&header);
}

class Wizard : public testing::Test {
 protected:
  void SetUp() override {
    // The record and the scripts are global, so what an earlier test left would otherwise show up
    // in this one.
    g_run = WizardRun{};
    automation::clear_scripts();
    owner_ = make_top("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 450);
    pump();
  }
  void TearDown() override {
    automation::clear_scripts();
    DestroyWindow(owner_);
  }
  HWND owner_ = 0;
};

TEST_F(Wizard, NextBackAndFinishWalkThePagesWithTheirButtons) {
  // Each flag starts as the opposite of what is expected, so the test fails if the script never
  // runs.
  struct Seen {
    bool back_enabled = true;
    bool next_visible = false, finish_visible = true;
    std::string caption, last_caption;
    bool finish_shown_last = false;
  } seen;
  automation::on_dialog([&](HWND sheet) {
    seen.caption = automation::text(sheet);
    seen.back_enabled = automation::enabled(GetDlgItem(sheet, ID_WIZBACK));
    seen.next_visible = automation::visible(GetDlgItem(sheet, ID_WIZNEXT));
    seen.finish_visible = automation::visible(GetDlgItem(sheet, ID_WIZFINISH));
    zwin::ui::save_window_png(sheet, ztest::picture_dir() + "/wizard_welcome.png");
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::type(automation::find_control(sheet, 11), "Front desk");
    zwin::ui::save_window_png(sheet, ztest::picture_dir() + "/wizard_middle.png");
    // Going back and forth shows that the middle page keeps its window: it is activated again
    // without a second "init 1", and the typed text is still there for the last Next.
    automation::click(GetDlgItem(sheet, ID_WIZBACK));
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    // Has to be read before Finish, which closes the sheet.
    seen.last_caption = automation::text(sheet);
    seen.finish_shown_last = automation::visible(GetDlgItem(sheet, ID_WIZFINISH)) &&
                             !automation::visible(GetDlgItem(sheet, ID_WIZNEXT));
    zwin::ui::save_window_png(sheet, ztest::picture_dir() + "/wizard_last.png");
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  EXPECT_EQ(run_wizard(owner_), 1);
  EXPECT_EQ(seen.caption, "Test Wizard");
  EXPECT_FALSE(seen.back_enabled);
  EXPECT_TRUE(seen.next_visible);
  EXPECT_FALSE(seen.finish_visible);
  EXPECT_EQ(seen.last_caption, "Closing");
  EXPECT_TRUE(seen.finish_shown_last);
  EXPECT_EQ(g_run.name, "Front desk");
  // A page is made on its first visit, so "init 1" follows "next 0" and occurs once. Finish is
  // heard by the last page alone, and no page hears a reset.
  const std::vector<std::string> expected = {
      "init 0", "setactive 0", "next 0", "init 1", "setactive 1", "back 1", "setactive 0",
      "next 0", "setactive 1", "next 1", "init 2", "setactive 2", "finish 2"};
  EXPECT_EQ(g_run.heard, expected);
}

// The access keys of a page's controls work from the sheet, beside the
// sheet's own buttons.
TEST_F(Wizard, AccessKeysReachThePageAndTheSheet) {
  HWND focused = 0, field = 0;
  automation::on_dialog([&](HWND sheet) {
    automation::press_key('N', false, false, true);
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    field = GetDlgItem(page, 11);
    // Takes the focus off the page first, so that the check cannot pass merely because the field
    // already had it.
    SetFocus(GetDlgItem(sheet, ID_WIZBACK));
    automation::press_key('A', false, false, true);
    focused = GetFocus();
    automation::type(field, "Back office");
    automation::press_key('N', false, false, true);
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  EXPECT_EQ(run_wizard(owner_), 1);
  EXPECT_NE(field, 0u);
  EXPECT_EQ(focused, field) << "Alt+A focuses the field after the page's label N&ame";
  EXPECT_EQ(g_run.name, "Back office");
}

TEST_F(Wizard, AnswersKeepThePageSkipItOrJump) {
  g_run.skip_middle = true;
  g_run.finish_answer = 1;  // Finish refused once
  automation::on_dialog([&](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));  // the middle page skips itself
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    // Control 12 exists only on the last page and control 11 only on the middle one, so finding
    // them tells which page is shown.
    EXPECT_NE(automation::find_control(page, 12), 0u);
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
    EXPECT_TRUE(IsWindowVisible(sheet));
    g_run.finish_answer = 0;
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  EXPECT_EQ(run_wizard(owner_), 1);
  // One refused and one accepted.
  EXPECT_EQ(std::count(g_run.heard.begin(), g_run.heard.end(), "finish 2"), 2);

  // A page's id as the answer of Next jumps to that page; -1 stays.
  g_run = WizardRun{};
  g_run.next_answer = -1;
  automation::on_dialog([&](HWND sheet) {
    // Leaves the welcome page, whose answer to Next is 0 whatever next_answer holds.
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));  // stays on the middle page
    EXPECT_NE(automation::find_control(PropSheet_GetCurrentPageHwnd(sheet), 11), 0u);
    g_run.next_answer = kLast;
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    EXPECT_NE(automation::find_control(PropSheet_GetCurrentPageHwnd(sheet), 12), 0u);
    automation::click(GetDlgItem(sheet, ID_WIZFINISH));
  });
  EXPECT_EQ(run_wizard(owner_), 1);
}

TEST_F(Wizard, CancelAsksThePageThenResetsEveryPageMade) {
  g_run.refuse_cancel = TRUE;
  automation::on_dialog([&](HWND sheet) {
    automation::click(GetDlgItem(sheet, ID_WIZNEXT));
    automation::click(GetDlgItem(sheet, IDCANCEL));  // refused
    EXPECT_TRUE(IsWindowVisible(sheet));
    // The page reads the flag anew at each request, so the Escape below, which acts as Cancel, is
    // asked again and accepted.
    g_run.refuse_cancel = FALSE;
    automation::press_key(VK_ESCAPE);
  });
  EXPECT_EQ(run_wizard(owner_), 0);
  // Both requests go to page 1, the current one, then the resets follow in page order. Page 2 was
  // never visited, so it has no window and hears nothing.
  const std::vector<std::string> tail(g_run.heard.end() - 4, g_run.heard.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"querycancel 1", "querycancel 1", "reset 0", "reset 1"}));
}

TEST_F(Wizard, BadSheetsAreRefused) {
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD;
  EXPECT_EQ(PropertySheetA(&header), -1);  // no pages
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.hInstance = GetModuleHandleA(nullptr);
  page.pszTemplate = MAKEINTRESOURCE(999);  // no such template
  page.pfnDlgProc = page_proc;
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
  header.nPages = 1;
  header.ppsp = &page;
  EXPECT_EQ(PropertySheetA(&header), -1);
  // With a template that exists, the absent PSH_WIZARD is the only reason left to refuse the
  // sheet.
  page.pszTemplate = MAKEINTRESOURCE(kWelcome);
  header.dwFlags = PSH_PROPSHEETPAGE;  // not a wizard
  EXPECT_EQ(PropertySheetA(&header), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  // Smaller than the structure, so no page is made from it.
  page.dwSize = 4;
  EXPECT_EQ(CreatePropertySheetPageA(&page), nullptr);
}

}  // namespace
