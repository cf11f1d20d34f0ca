/*
 * Lets the user choose between the settings pages and a file from disk, and hands that choice to
 * Program. The constructor builds the controls with the wizard option checked. Clicks come through
 * OnMessage to OnCommand, where the two options switch the file controls through ChooseFileOption
 * and Browse fills the box. Nothing is kept from those clicks but the box's colour: Next reads the
 * radio button and the box afresh.
 */
#include "intro_form.h"

#include <string>

#include "program.h"

namespace uploader {

namespace {

constexpr char kIntroWords[] =
    "This wizard will allow you to configure your scanner's settings. It will do this by loading an "
    "initialization (.ini) file into the scanner. Please select from the following options:";
// The box's background: system colour 9 while a file may be typed, 0 while not.
constexpr int kBoxEnabledColour = 9;
constexpr int kBoxDisabledColour = 0;
// Pairs of label and pattern, each ended by a NUL. The literal's own final NUL supplies the empty
// string that closes the list.
constexpr char kFilter[] = "All Files (*.*)\0*.*\0Initialization Files (*.ini)\0*.ini\0";
// Filter indexes count from 1, so 2 is the .ini pair.
constexpr DWORD kIniFilter = 2;

}  // namespace

IntroForm::IntroForm(Program& program) : program_(program) {
  CreateForm(kIntroCaption, 4980, 3675);
  const int bottom = ClientHeight();
  Child(WC_STATICA, kIntroWords, SS_LEFT, 10, 8, 305, 64, kIntroText);
  wizard_option_ = Child(WC_BUTTONA, "Use the wizard to configure your scanner", BS_AUTORADIOBUTTON | WS_GROUP, 16, 76,
                         300, 20, kWizardOption);
  file_option_ = Child(WC_BUTTONA, "Select an file from disk.", BS_AUTORADIOBUTTON, 16, 98, 300, 20, kFileOption);
  file_box_ = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 16, 124, 220, 21, kFileBox);
  browse_ = Child(WC_BUTTONA, "Browse...", BS_PUSHBUTTON | WS_TABSTOP, 242, 123, 74, 23, kBrowseButton);
  Child(WC_BUTTONA, "Next >", BS_DEFPUSHBUTTON | WS_TABSTOP, 156, bottom - 32, 76, 24, kNextButton);
  Child(WC_BUTTONA, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 240, bottom - 32, 76, 24, kCancelButton);
  // BM_SETCHECK sends no click, so the matching state of the file controls is set by the call
  // below. It needs both controls to exist already.
  SendMessageA(wizard_option_, BM_SETCHECK, BST_CHECKED, 0);
  ChooseFileOption(false);
}

void IntroForm::OnClose() { program_.Cancel(); }

LRESULT IntroForm::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // The edit box also reports its changes through WM_COMMAND; the check on the code keeps
      // those out.
      if (HIWORD(wparam) == BN_CLICKED) OnCommand(LOWORD(wparam));
      return 0;
    case WM_CTLCOLOREDIT:
    // A disabled edit control asks for its colour with the static message, so both are needed to
    // colour the box in either state.
    case WM_CTLCOLORSTATIC:
      if (static_cast<HWND>(lparam) == file_box_) return BoxColour(static_cast<HDC>(wparam), file_box_);
      break;
    default:
      break;
  }
  return Form::OnMessage(message, wparam, lparam);
}

void IntroForm::OnCommand(int id) {
  switch (id) {
    case kWizardOption: ChooseFileOption(false); break;
    case kFileOption: ChooseFileOption(true); break;
    case kBrowseButton: Browse(); break;
    case kNextButton: Next(); break;
    case kCancelButton: program_.Cancel(); break;
    default: break;
  }
}

void IntroForm::ChooseFileOption(bool file) {
  EnableWindow(file_box_, file);
  EnableWindow(browse_, file);
  box_colour_ = file ? kBoxEnabledColour : kBoxDisabledColour;
  // The control asks for its colours only when it paints, so the change needs a repaint to show.
  InvalidateRect(file_box_, nullptr, TRUE);
}

LRESULT IntroForm::BoxColour(HDC dc, HWND) {
  SetBkColor(dc, GetSysColor(box_colour_));
  // System colour brushes belong to Windows and must not be deleted.
  return static_cast<LRESULT>(GetSysColorBrush(box_colour_));
}

void IntroForm::Browse() {
  // The buffer must start empty, as the dialog takes its contents as the initial file name.
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window();
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = kIniFilter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  SetWindowTextA(file_box_, file);
  const auto end = static_cast<WPARAM>(GetWindowTextLengthA(file_box_));
  // Equal start and end select nothing and put the caret after the last character.
  SendMessageA(file_box_, EM_SETSEL, end, static_cast<LPARAM>(end));
}

void IntroForm::Next() {
  // The option decides, not the text: a path left in the box is ignored once the wizard option is
  // chosen again.
  if (SendMessageA(file_option_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    program_.StartFromFile(WindowText(file_box_));
  } else {
    program_.StartWizard();
  }
}

}  // namespace uploader
