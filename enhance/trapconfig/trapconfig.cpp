// TrapConfig: the operator's trap configuration program. It takes no
// arguments, opens its one window and ends when the window closes; status 1
// when an unhandled error ended it, 2 with the usage for any argument.

#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "trap_config_window.h"
#include "win/ui/picture.h"
#include "windows.h"

namespace {

constexpr zvcli::Usage kUsage{
    "TrapConfig.exe",
    "TrapConfig.exe\n"
    "  Opens the trap configuration window: the action and threshold of each scan exception.\n"
    "  Save writes them to the active trap profile and tells a running enhancement module to reload them.\n"
    "  The program takes no arguments."};

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc > 1) return zvcli::bad_usage(kUsage, std::string("unexpected argument ") + argv[1]);
  if (FAILED(CoInitialize(nullptr))) return zvcli::fail(kUsage, "COM could not be started");
  zwin::forms::App::Title = "TrapConfig";
  int status = 0;
  {
    osprey::trapconfig::TrapConfigWindow window;
    window.Load();
    if (!window.failed()) {
      window.Show();
      // With ZVTRAPCONFIG_PICTURE naming a file, the window's picture as it
      // paints itself: what a test compares with the screen.
      const char* picture = std::getenv("ZVTRAPCONFIG_PICTURE");
      if (picture != nullptr && *picture != '\0') zwin::ui::save_window_png(window.hwnd(), picture);
      zwin::forms::wait_until_hidden(window);
    }
    status = window.failed() ? 1 : 0;
  }
  CoUninitialize();
  return status;
}
