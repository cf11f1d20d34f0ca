// SettingsUploader: edit the scanner's image-processing settings page by
// page, or pick a settings file, and upload it to the scanner through the
// firmware load module.
//
//   SettingsUploader [--display]

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "program.h"
#include "win/ui/display.h"

namespace {

constexpr char kUsage[] =
    "usage: SettingsUploader [--display]\n"
    "  Shows the settings upload wizard; FlashLoad.zpm is taken from\n"
    "  \"zivra200.ini\" [Defaults] ZPMPath.\n"
    "  --display  show the windows on the X display ($DISPLAY)\n";

int run() {
  uploader::Program program;
  MSG message;
  while (!program.ended() && GetMessageA(&message, 0, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The process's end frees what a cancelled run leaves of the module.
  if (program.exit_path() == uploader::ExitPath::kCancelled && program.module() != nullptr) {
    program.module()->Destroy();
  }
  return program.exit_path() == uploader::ExitPath::kNoModule ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool display = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--display") == 0) {
      display = true;
      continue;
    }
    std::fprintf(stderr, "SettingsUploader: unknown argument %s\n%s", argv[i], kUsage);
    return 2;
  }
  if (display && !zwin_display_open(nullptr)) return 1;
  return run();
}
