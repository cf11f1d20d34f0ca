#pragma once
// Presenting a dialog of the library as a caller does, driven by a script
// that acts on it as a user would (win/ui/automation.h), with a picture of
// it as it opened.
//
//   zdtest::Presentation p = zdtest::present(session, 8, [](HWND dialog) {
//     ui::click(ui::find_by_text(dialog, "&Enable"));
//     ui::click(ui::find_control(dialog, IDOK));
//   }, {.picture = "deskew-enabled"});
//   EXPECT_EQ(p.result, 0);

#include <functional>
#include <string>

#include <win/ui/automation.h>

#include "zrq310.h"

namespace zdtest {

namespace ui = zwin::automation;

struct PresentOptions {
  LPARAM callerValue = 0;
  const char* caption = nullptr;
  const char* version = nullptr;
  const char* product = nullptr;
  DWORD units = 1;
  HWND parent = 0;
  // The name of the picture taken when the script starts (none when empty),
  // a PNG in picture_dir().
  std::string picture = {};
};

struct Presentation {
  ZERR result = 0;
  bool shown = false;  // the script ran: a dialog came up
  std::string caption; // its caption when it came up
};

// Queues the script for the next dialog, presents `number` and gives the
// result. Without a script an unattended dialog is cancelled.
Presentation present(HANDLE session, LONG number, std::function<void(HWND)> script = nullptr,
                     const PresentOptions& options = {});

// The folder of the dialogs' pictures: <build>/pictures/dialogs, or
// ZV_PICTURE_DIR of the environment.
std::string picture_dir();
// Saves a picture of the window as <picture_dir>/<name>.png; false when it
// cannot be taken.
bool picture(HWND window, const std::string& name);

}  // namespace zdtest
