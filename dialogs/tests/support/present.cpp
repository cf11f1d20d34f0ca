// Presenting a dialog under a script.

#include "present.h"

#include <cstdlib>

#include <win/ui/picture.h>

#include "zvdlg310.h"

namespace zdtest {

// Saves pictures of windows and runs one dialog to its end under a script. The handler is queued
// before the dialog is shown, and takes caption and picture before the script changes anything. An
// environment variable overrides the built-in picture folder.
std::string picture_dir() {
  if (const char* dir = std::getenv("ZV_PICTURE_DIR")) return dir;
#ifdef ZV_PICTURE_FOLDER
  return ZV_PICTURE_FOLDER;
#else
  return "pictures/dialogs";
#endif
}

bool picture(HWND window, const std::string& name) {
  return zwin::ui::save_window_png(window, picture_dir() + "/" + name + ".png");
}

Presentation present(HANDLE session, LONG number, std::function<void(HWND)> script, const PresentOptions& options) {
  Presentation out;
  ui::clear_scripts();
  ui::on_dialog([&](HWND dialog) {
    out.shown = true;
    out.caption = ui::text(dialog);
    if (!options.picture.empty()) picture(dialog, options.picture);
    if (script) {
      script(dialog);
    } else {
      ui::click(ui::find_control(dialog, IDCANCEL));
    }
  });
  out.result = ZDPresentDialog(options.parent, session, number, options.callerValue, options.caption,
                               options.version, options.product, options.units);
  // The handler refers to locals of this call, so it must not stay queued when no dialog came up.
  ui::clear_scripts();
  return out;
}

}  // namespace zdtest
