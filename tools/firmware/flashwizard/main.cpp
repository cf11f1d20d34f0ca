// FlashWizard: updates the firmware of the scanner on the accelerator
// board's serial line, step by step.
//
//   FlashWizard [--display]
//
// Description files are looked for in the current directory, then in
// "Zivra200.ini" [Defaults] Directory. With --display the wizard shows on
// the X display ($DISPLAY).

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "win/ui/display.h"
#include "wizard_form.h"

namespace {

constexpr char kUsage[] =
    "usage: FlashWizard [--display]\n"
    "Updates the firmware of the scanner on the accelerator board's serial line.\n"
    "  --display  show the wizard on the X display ($DISPLAY)\n"
    "The description files (\"<edition>fw.ini\") are looked for in the current\n"
    "directory, then in \"Zivra200.ini\" [Defaults] Directory.\n"
    "Exit status 0 when the wizard ended, 1 on a fatal error or a display that\n"
    "cannot be opened, 2 for a wrong argument.\n";

int run(bool display) {
  if (display && !zwin_display_open(nullptr)) return 1;  // the display layer has said why, in one line
  if (FAILED(CoInitialize(nullptr))) return 1;
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  int status = 0;
  {
    flashwiz::WizardForm wizard(folder);
    wizard.Show();
    MSG msg;
    while (!wizard.ended() && GetMessageA(&msg, 0, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    status = wizard.fatal_error().empty() ? 0 : 1;
  }
  CoUninitialize();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool display = argc == 2 && std::strcmp(argv[1], "--display") == 0;
  if (argc > 2 || (argc == 2 && !display)) {
    std::fprintf(stderr, "FlashWizard: unknown argument %s\n%s", argv[1], kUsage);
    return 2;
  }
  return run(display);
}
