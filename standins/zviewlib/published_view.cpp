// The viewer build's refresh without a file: the hub's published page, read
// from its mapping into a private temporary file and loaded as any file's
// page, then the file removed.

#include <string>

#include "published_page.h"
#include "view_ctrl.h"
#include "zctl/services.h"
#include "win/path.h"

namespace {

// A new file of the user's temporary folder, readable by the owner only;
// empty when none can be made.
std::string new_temporary_file() {
  char folder[MAX_PATH] = "";
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return {};
  char name[MAX_PATH] = "";
  if (GetTempFileNameA(folder, "zvl", 0, name) == 0) return {};
  return name;
}

}  // namespace

void CZViewCtrl::DisplayPublishedPage(BOOL paint) {
  const std::string file = new_temporary_file();
  if (file.empty()) ThrowErrorId(ZGERRVBPATHFILEACCESSERROR);
  std::string why;
  const zviewlib::Published published = zviewlib::WritePublishedPage(zviewlib::kPublishedMapping,
                                                                     zwin::native_path(file.c_str()), &why);
  if (published != zviewlib::Published::kWritten) {
    DeleteFileA(file.c_str());
    if (published == zviewlib::Published::kNone && published_held_ && image_ != 0) {
      // The hub withdrew the page after this view read it: keep showing it.
      reload_ = FALSE;
      DisplayLoaded(paint);
      return;
    }
    published_held_ = FALSE;
    CloseImage();
    if (published == zviewlib::Published::kBad) {
      zctl::Services().log_msg(("Published page refused: " + why).c_str());
      ThrowErrorId(ZGERRVBINVALIDFILEFORMAT);
    }
    return;
  }
  const SHORT page = Page;
  FileName = file;
  Page = 1;
  reload_ = TRUE;
  try {
    DisplayLoaded(paint);
  } catch (...) {
    FileName.clear();
    Page = page;
    published_held_ = FALSE;
    DeleteFileA(file.c_str());
    throw;
  }
  FileName.clear();
  Page = page;
  published_held_ = TRUE;
  DeleteFileA(file.c_str());
}
