/*
 * Shows the progress and outcome of an upload that Program runs. Program sets the status text and
 * starts or stops the timer, while the page sends timer ticks, Cancel, Finish and the close box
 * back to it. The status box is itself the store of the lines shown, so adding one reads the text
 * back first.
 */
#include "loader_page.h"


#include "program.h"

namespace uploader {

namespace {

constexpr UINT_PTR kStatusTimer = 2;
// Windows raises so short an interval to its own minimum, so ticks come less often than each
// millisecond.
constexpr UINT kStatusTimerMs = 1;
constexpr WPARAM kCaretAtEnd = 9999;

}  // namespace

LoaderPage::LoaderPage(Program& program) : program_(program) {
  CreateForm(kLoaderCaption, 4905, 3960);
  const int bottom = ClientHeight();
  progress_ = Child(PROGRESS_CLASSA, "", 0, 10, 8, 300, 18, kProgressBar);
  SendMessageA(progress_, PBM_SETRANGE32, 0, 100);
  Child(WC_BUTTONA, "Progress", BS_GROUPBOX, 10, 32, 300, bottom - 76, kProgressFrame);
  status_box_ = Child(WC_EDITA, "", WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 18, 50,
                      284, bottom - 100, kStatusBox);
  cancel_ = Child(WC_BUTTONA, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 142, bottom - 34, 80, 24, kCancelButton);
  finish_ = Child(WC_BUTTONA, "Finish", BS_PUSHBUTTON | WS_TABSTOP, 230, bottom - 34, 80, 24, kFinishButton);
  // Finish waits for the end of an upload; until then Cancel is the enabled button.
  EnableWindow(finish_, FALSE);
}

std::string LoaderPage::StatusText() const { return WindowText(status_box_); }

void LoaderPage::SetStatusText(const std::string& text) {
  SetWindowTextA(status_box_, text.c_str());
  // Replacing the text moves the caret to the start, so it is set to the end again and scrolled
  // into view to show the newest line.
  SendMessageA(status_box_, EM_SETSEL, kCaretAtEnd, kCaretAtEnd);
  SendMessageA(status_box_, EM_SCROLLCARET, 0, 0);
}

void LoaderPage::AddStatusLine(const std::string& line) {
  std::string text = StatusText();
  if (!text.empty()) text += "\r\n";
  SetStatusText(text + line);
}

// Starting it again under the same id replaces the running timer rather than adding a second.
void LoaderPage::StartStatusTimer() { SetTimer(window(), kStatusTimer, kStatusTimerMs, nullptr); }
void LoaderPage::StopStatusTimer() { KillTimer(window(), kStatusTimer); }

void LoaderPage::OnClose() { program_.Cancel(); }

LRESULT LoaderPage::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Notifications other than clicks, such as those of the status box, go on to the base class.
      if (HIWORD(wparam) != BN_CLICKED) break;
      if (LOWORD(wparam) == kCancelButton) program_.Cancel();
      if (LOWORD(wparam) == kFinishButton) program_.Finish();
      return 0;
    case WM_TIMER:
      if (wparam == kStatusTimer) program_.StatusTick();
      return 0;
    default:
      break;
  }
  return Form::OnMessage(message, wparam, lparam);
}

}  // namespace uploader
