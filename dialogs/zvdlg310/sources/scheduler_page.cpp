// ZPM Scheduler (dialog 29, resource 4100): the chain of process modules of
// the session's scheduler: their order, adding and removing modules, a
// module's settings, and the scheduler's project INI file. Every change of
// the chain goes straight to the scheduler and stays after Cancel.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "resources/resources_sources.h"
#include "session/session_reads.h"
#include "sources/source_pages.h"
#include "table/table_proc.h"
#include "zpm310.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace scheduler;

// The scheduler's own settings.
constexpr DWORD kProcess = 10;       // the module at an index
constexpr DWORD kProcessCount = 11;  // how many are chained
constexpr DWORD kChainEdit = 12;     // read: takes the module at an index out; write: puts one in
constexpr DWORD kFileSize = 256;
constexpr DWORD kFileDialogFlags = 0x1814;  // file and path must exist, help button, no read-only box
// A project may be saved as a new file: the save dialog asks only that the
// folder exists.
constexpr DWORD kSaveDialogFlags = kFileDialogFlags & ~OFN_FILEMUSTEXIST;
constexpr DWORD kLoadCommand = 5;           // read the settings from the INI file
constexpr DWORD kSaveCommand = 4;           // write them to it
constexpr DWORD kProjectFileSetting = 0x100C8014;  // the scheduler's szIniFilename through the session
constexpr LONG kMaximum = -4;               // selector of a setting's upper limit

// The session's module settings and the dialogs that show their settings.
struct ModuleDialog {
  DWORD setting;
  LONG dialog;
};
constexpr ModuleDialog kModuleDialogs[] = {
    {ZVS_hBarcode, 5}, {ZVS_hPatchcode, 7}, {ZVS_hDespeckle, 24}, {ZVS_hDeskew, 8},
    {ZVS_hLineRemoval, 25}, {ZVS_hBorder, 22}, {ZVS_hDeshade, 23}, {ZVS_hFormRec, 27},
};

ZERR usable(const ZDDialogRequest* r) {
  if (r == nullptr) return ZERR_BAD_POINTER;
  return r->handle == 0 ? ZERR_BAD_SPEC : ZERR_OK;
}

class Chain {
 public:
  explicit Chain(ZPMHandle scheduler) : scheduler_(scheduler) {}
  ZERR count(DWORD* out) const { return get(kProcessCount, 0, out); }
  ZERR module(LONG index, DWORD* out) const { return get(kProcess, index, out); }
  ZERR take_out(LONG index, DWORD* out) const { return get(kChainEdit, index, out); }
  ZERR put_in(LONG index, DWORD module) const {
    return ZPM_CallProcessProc(scheduler_, ZPM_MSG_SET, kChainEdit, index, module, sizeof module);
  }
  ZERR command(DWORD number) const { return ZPM_CallProcessProc(scheduler_, ZPM_MSG_COMMAND, number, 0, 0, 0); }

 private:
  ZERR get(DWORD id, LONG index, DWORD* out) const {
    *out = 0;
    return ZPM_CallProcessProc(scheduler_, ZPM_MSG_GET, id, index, reinterpret_cast<DWORD_PTR>(out), sizeof *out);
  }
  ZPMHandle scheduler_;
};

ZERR chain_of(HWND dialog, ZPMHandle* scheduler) {
  const ZDDialogRequest* r = request_of(dialog);
  if (ZERR status = usable(r)) return status;
  return read_number(r->handle, ZVS_hScheduler, scheduler);
}

LONG selection(HWND dialog) { return static_cast<LONG>(SendDlgItemMessageA(dialog, kInUse, LB_GETCURSEL, 0, 0)); }
LONG entries(HWND dialog) { return static_cast<LONG>(SendDlgItemMessageA(dialog, kInUse, LB_GETCOUNT, 0, 0)); }
void select(HWND dialog, LONG index) { SendDlgItemMessageA(dialog, kInUse, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// The modules' file names in chain order; the first selected.
ZERR fill_list(HWND dialog) {
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  const Chain chain(scheduler);
  DWORD count = 0;
  if (ZERR status = chain.count(&count)) return status;
  HWND list = GetDlgItem(dialog, kInUse);
  if (list == 0) return kCorrupt;
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (DWORD i = 0; i < count; ++i) {
    DWORD module = 0;
    if (ZERR status = chain.module(static_cast<LONG>(i), &module)) return status;
    char name[kFileSize] = "";
    if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_FILENAME, 0, reinterpret_cast<DWORD_PTR>(name),
                                          sizeof name)) {
      return status;
    }
    name[kFileSize - 1] = '\0';
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  return ZERR_OK;
}

ZERR init(HWND dialog, UINT, WPARAM, LPARAM, BOOL*) { return fill_list(dialog); }

// Takes the module at `from` out and puts it in at `to`; the list follows
// and selects `selected`.
ZERR move(HWND dialog, LONG from, LONG to, LONG selected) {
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  const Chain chain(scheduler);
  DWORD module = 0;
  if (ZERR status = chain.take_out(from, &module)) return status;
  if (ZERR status = chain.put_in(to, module)) {
    chain.put_in(from, module);  // back where it was, so that no module is lost
    return status;
  }
  if (ZERR status = fill_list(dialog)) return status;
  select(dialog, selected);
  return ZERR_OK;
}

ZERR up(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const LONG at = selection(dialog);
  if (at <= 0) return ZERR_OK;
  return move(dialog, at - 1, at, at - 1);
}

ZERR down(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const LONG at = selection(dialog);
  if (at < 0) return ZERR_BAD_VALUE;
  if (at >= entries(dialog) - 1) return ZERR_OK;
  return move(dialog, at, at + 1, at + 1);
}

// What the user chose in a file dialog that starts in the Windows folder.
struct Chosen {
  char path[kFileSize] = "";
  char title[kFileSize] = "";
  char folder[MAX_PATH] = "";
};

bool same_text(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A file of the Windows folder goes by its name, any other by its whole
// path, so that a file chosen elsewhere is the one read and written.
const char* setting_text(const Chosen& c) {
  const char* slash = std::strrchr(c.path, '\\');
  if (slash == nullptr) return c.path;
  const auto folder = static_cast<size_t>(slash - c.path);
  const bool windows = folder == std::strlen(c.folder) && same_text(c.path, c.folder, folder);
  return windows ? slash + 1 : c.path;
}

ZERR choose(HWND dialog, bool save, const char* proposal, const char* extension, Chosen& c) {
  GetWindowsDirectoryA(c.folder, sizeof c.folder);
  const size_t length = strnlen(proposal, sizeof c.path - 1);
  std::memcpy(c.path, proposal, length);
  c.path[length] = '\0';
  if (save) {
    return ZDSaveFileDialog(dialog, c.path, sizeof c.path, c.title, sizeof c.title, c.folder, "\0", extension,
                            kSaveDialogFlags);
  }
  return ZDOpenFileDialog(dialog, c.path, sizeof c.path, c.title, sizeof c.title, c.folder, "\0", extension,
                          kFileDialogFlags);
}

// A module that no chain holds is destroyed at once.
ZERR add(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  const LONG at = std::max<LONG>(selection(dialog), 0);
  Chosen c;
  ZERR status = choose(dialog, false, "*.zpm", "zpm", c);
  if (status == kCancelled) return ZERR_OK;
  if (status != ZERR_OK) return status;
  ZPMHandle module = 0;
  if ((status = ZPM_ProcessCreate(c.path, nullptr, &module)) != ZERR_OK) return status;
  if ((status = Chain(scheduler).put_in(at, module)) != ZERR_OK) {
    ZPM_ProcessDestroy(module);
    return status;
  }
  if ((status = fill_list(dialog)) != ZERR_OK) return status;
  select(dialog, at);
  return ZERR_OK;
}

ZERR remove(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const LONG at = selection(dialog);
  if (at < 0) return ZERR_BAD_VALUE;
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  DWORD module = 0;
  if (ZERR status = Chain(scheduler).take_out(at, &module)) return status;
  ZERR status = ZPM_ProcessDestroy(module);
  const ZERR filled = fill_list(dialog);
  if (status == ZERR_OK) status = filled;
  select(dialog, std::min(at, entries(dialog) - 1));
  return status;
}

// A module without a dialog of the library shows its own when it has one.
ZERR own_dialog(HWND dialog, DWORD module) {
  DWORD most = 0;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, kMaximum,
                                        reinterpret_cast<DWORD_PTR>(&most), sizeof most)) {
    return status;
  }
  if (most == 0) return ZERR_OK;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 1, sizeof(DWORD))) {
    return status;
  }
  return ZPM_CallProcessProc(module, ZPM_MSG_DIALOG, 0, 0, static_cast<DWORD_PTR>(dialog), 0);
}

ZERR module_settings(HWND dialog, const ZDDialogRequest& r, DWORD module) {
  for (const ModuleDialog& m : kModuleDialogs) {
    DWORD owner = 0;
    if (read_number(r.handle, m.setting, &owner) != ZERR_OK || owner != module) continue;
    return ZDPresentDialog(dialog, r.handle, m.dialog, 0, nullptr, "", "", r.units);
  }
  return own_dialog(dialog, module);
}

ZERR settings(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  const LONG at = selection(dialog);
  if (at < 0) return ZERR_OK;
  const ZDDialogRequest* r = request_of(dialog);
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  DWORD module = 0;
  if (ZERR status = Chain(scheduler).module(at, &module)) return status;
  const ZERR status = module_settings(dialog, *r, module);
  if (status == ZERR_OK || status == kCancelled) return ZERR_OK;
  ZDStatusBox(status);
  return status;
}

ZERR set_project_file(HWND dialog, const Chosen& c) {
  const ZDDialogRequest* r = request_of(dialog);
  const char* text = setting_text(c);
  if (ZERR status = ZVSetSetting(r->handle, kProjectFileSetting, reinterpret_cast<DWORD_PTR>(text), kFileSize)) {
    return status;
  }
  return ZDSetItemText(dialog, kProjectFileEdit, text);
}

ZERR browse(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  Chosen c;
  ZERR status = choose(dialog, false, "*.ini", "ini", c);
  if (status == kCancelled) return ZERR_OK;
  if (status != ZERR_OK) return status;
  if ((status = set_project_file(dialog, c)) != ZERR_OK) return status;
  if ((status = Chain(scheduler).command(kLoadCommand)) != ZERR_OK) return status;
  return fill_list(dialog);
}

ZERR save_as(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  ZPMHandle scheduler = 0;
  if (ZERR status = chain_of(dialog, &scheduler)) return status;
  char proposal[kFileSize] = "";
  if (ZERR status = read_text(request_of(dialog)->handle, kProjectFileSetting, proposal, sizeof proposal)) return status;
  Chosen c;
  ZERR status = choose(dialog, true, proposal, "ini", c);
  if (status == kCancelled) return ZERR_OK;
  if (status != ZERR_OK) return status;
  if ((status = set_project_file(dialog, c)) != ZERR_OK) return status;
  return Chain(scheduler).command(kSaveCommand);
}

constexpr ZDControlRow kRows[] = {
    {ZD_CTL_TEXT, kProjectFileEdit, kProjectFileSetting, 0, nullptr, nullptr},
    {ZD_CTL_PLAIN, kBrowse, 0, ZD_CTL_INERT, nullptr, browse},
    {ZD_CTL_PLAIN, kSaveAs, 0, ZD_CTL_INERT, nullptr, save_as},
    {ZD_CTL_PLAIN, kInUse, 0, ZD_CTL_INERT, nullptr, nullptr},
    {ZD_CTL_PLAIN, kUp, 0, ZD_CTL_INERT, nullptr, up},
    {ZD_CTL_PLAIN, kDown, 0, ZD_CTL_INERT, nullptr, down},
    {ZD_CTL_PLAIN, kAdd, 0, ZD_CTL_INERT, nullptr, add},
    {ZD_CTL_PLAIN, kRemove, 0, ZD_CTL_INERT, nullptr, remove},
    {ZD_CTL_PLAIN, kSettings, 0, ZD_CTL_INERT, nullptr, settings},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

const ZDControlTable kSchedulerTable = {ZD_CONTROL_TABLE_VERSION, kDialog, 0, 0, nullptr, init, kRows};

}  // namespace zvdlg
