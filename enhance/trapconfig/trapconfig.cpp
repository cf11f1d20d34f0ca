// TrapConfig: the operator's trap configuration program. It reads no
// command line, opens its one window and ends when the window closes;
// status 1 when an unhandled error ended it.

#include <cstdio>
#include <cstring>

#include "trap_config_window.h"
#include "windows.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: TrapConfig\n"
        "  Opens the trap configuration window: the action and threshold of each scan exception.\n"
        "  Save writes them to the active trap profile and tells a running enhancement module to reload them.\n");
    return 0;
  }
  if (FAILED(CoInitialize(nullptr))) {
    std::fprintf(stderr, "TrapConfig: COM could not be started\n");
    return 1;
  }
  zwin::forms::App::Title = "TrapConfig";
  int status = 0;
  {
    osprey::trapconfig::TrapConfigWindow window;
    window.Load();
    if (!window.failed()) {
      window.Show();
      zwin::forms::wait_until_hidden(window);
    }
    status = window.failed() ? 1 : 0;
  }
  CoUninitialize();
  return status;
}
