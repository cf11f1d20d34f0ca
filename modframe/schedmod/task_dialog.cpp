// The task-list dialog. It holds no copy of the chain: every button calls
// the scheduler at once (Cancel undoes nothing) and the list is read back
// from the scheduler after each change.

#include "task_dialog.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "scheduler.h"
#include "window_calls.h"

namespace schedmod {
namespace {

constexpr ZERR kCancelled = -52;    // "the user cancelled"
constexpr ZERR kNoDialog = -32250;  // the dialog could not be made
constexpr ZERR kNoSelection = ZERR_BAD_VALUE;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP;

const ZwinDialogItem kItems[] = {
    {"Button", "Project File", -1, kChild | BS_GROUPBOX, 0, 7, 4, 236, 48},
    {"Edit", "", kProjectFileEdit, kPush | WS_BORDER | WS_GROUP | ES_AUTOHSCROLL, 0, 14, 16, 222, 12},
    {"Button", "&Browse...", kBrowseButton, kPush | WS_GROUP, 0, 132, 33, 50, 14},
    {"Button", "Sa&ve As...", kSaveAsButton, kPush, 0, 186, 33, 50, 14},
    {"Button", "Task List", -1, kChild | BS_GROUPBOX, 0, 7, 56, 236, 104},
    {"Static", "&In Use:", -1, kChild | SS_LEFT | WS_GROUP, 0, 14, 68, 60, 8},
    {"ListBox", "", kTaskList, kPush | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 14, 78, 150, 76},
    {"Static", "Reorder", -1, kChild | SS_LEFT | WS_GROUP, 0, 172, 68, 64, 8},
    {"Button", "&Up", kUpButton, kPush | WS_GROUP, 0, 172, 78, 31, 14},
    {"Button", "&Down", kDownButton, kPush, 0, 205, 78, 31, 14},
    {"Button", "&Add...", kAddButton, kPush, 0, 172, 102, 64, 14},
    {"Button", "&Remove", kRemoveButton, kPush, 0, 172, 120, 64, 14},
    {"Button", "&Settings...", kSettingsButton, kPush, 0, 172, 138, 64, 14},
    {"Button", "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 0, 139, 166, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 193, 166, 50, 14},
};

const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kTaskDialog), DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0,
     250, 186, "ZPM Scheduler", "MS Sans Serif", 8, kItems, static_cast<UINT>(std::size(kItems))},
};

// Registered when the dialog is first run, not when the module is loaded.
zv::LateResources resources{ui::window_library, kDialogs, nullptr};

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// The flags of both file dialogs: the folder must exist, no read-only box,
// a help button; the open dialog's file must exist too. (Save As must be
// able to name a new project file, so its file need not exist.)
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHOWHELP;
constexpr DWORD kOpenFlags = kSaveFlags | OFN_FILEMUSTEXIST;

// Asks for a file in the Windows folder; `name` receives the chosen file's
// name without its folder. -52 when the user cancelled.
ZERR choose_file(HWND owner, bool save, const std::string& proposed, const char* extension, std::string* name) {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, sizeof folder);
  char file[MAX_PATH] = "";
  proposed.copy(file, sizeof file - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder;
  ofn.Flags = save ? kSaveFlags : kOpenFlags;
  ofn.lpstrDefExt = extension;
  if (!(save ? ui::GetSaveFileNameA(&ofn) : ui::GetOpenFileNameA(&ofn))) {
    return ui::CommDlgExtendedError() == 0 ? kCancelled : ZERR_GENERAL;
  }
  *name = file + std::min<size_t>(ofn.nFileOffset, std::char_traits<char>::length(file));
  return ZERR_OK;
}

// The scheduler as the dialog reaches it: through its process procedure.
class TaskList {
 public:
  TaskList(void* instance, ZPMProcessProc proc) : instance_(instance), proc_(proc) {}

  ZERR call(DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) const {
    return proc_(instance_, message, id, index, value, size);
  }
  ZERR count(DWORD* count) const { return call(ZPM_MSG_GET, sched::kProcessCount, 0, ptr(count), sizeof *count); }
  ZERR module_at(DWORD place, ZPMHandle* module) const {
    return call(ZPM_MSG_GET, sched::kProcessList, static_cast<LONG>(place), ptr(module), sizeof *module);
  }
  ZERR take_out(DWORD place, ZPMHandle* module) const {
    return call(ZPM_MSG_GET, sched::kListOperation, static_cast<LONG>(place), ptr(module), sizeof *module);
  }
  ZERR put_in(DWORD place, ZPMHandle module) const {
    return call(ZPM_MSG_SET, sched::kListOperation, static_cast<LONG>(place), module, sizeof module);
  }
  ZERR project_file(std::string* file) const {
    char text[ZPM_INI_FILE_SIZE] = "";
    ZERR status = call(ZPM_MSG_GET, ZPM_SET_INI_FILE, 0, ptr(text), sizeof text);
    if (status == ZERR_OK) *file = text;
    return status;
  }
  ZERR set_project_file(const std::string& file) const {
    return call(ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, ptr(file.c_str()), static_cast<DWORD>(file.size() + 1));
  }
  ZERR command(DWORD number) const { return call(ZPM_MSG_COMMAND, number, 0, 0, 0); }

  // Fills the list with the chain's module files in running order (an
  // empty line for an empty place, so lines and places stay aligned) and
  // selects `select`, or the last line when the chain got shorter.
  ZERR refresh(HWND dialog, int select) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    HWND list = ui::GetDlgItem(dialog, kTaskList);
    ui::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (DWORD place = 0; place < places; ++place) {
      ZPMHandle module = 0;
      if (ZERR status = module_at(place, &module)) return status;
      char file[ZPM_FILENAME_SIZE] = "";
      if (module != 0) {
        ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_FILENAME, 0, ptr(file), sizeof file);
        if (status != ZERR_OK) return status;
      }
      ui::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file));
    }
    if (places > 0) ui::SendMessageA(list, LB_SETCURSEL, std::min<WPARAM>(select, places - 1), 0);
    return ZERR_OK;
  }

  // ---- The buttons. Each reads the count first; a failure there stops it.

  ZERR up(HWND dialog) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    int s = selection(dialog);
    if (s <= 0 || static_cast<DWORD>(s) >= places) return ZERR_OK;
    return move(dialog, static_cast<DWORD>(s) - 1, static_cast<DWORD>(s), s - 1);
  }

  ZERR down(HWND dialog) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    int s = selection(dialog);
    if (s < 0) return kNoSelection;
    if (static_cast<DWORD>(s) + 1 >= places) return ZERR_OK;
    return move(dialog, static_cast<DWORD>(s), static_cast<DWORD>(s) + 1, s + 1);
  }

  ZERR add(HWND dialog) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    std::string name;
    ZERR status = choose_file(dialog, false, "*.zpm", "zpm", &name);
    if (status != ZERR_OK) return status == kCancelled ? ZERR_OK : status;
    ZPMHandle module = 0;
    // Made from ZPMPath, as the loader makes the chain's modules.
    if ((status = sched::create_chained(name.c_str(), &module)) != ZERR_OK) return status;
    int s = selection(dialog);
    if ((status = put_in(s < 0 ? 0 : static_cast<DWORD>(s), module)) != ZERR_OK) {
      // The chain did not take it (full): nobody else owns it.
      ZPM_ProcessDestroy(module);
      return status;
    }
    return refresh(dialog, 0);
  }

  ZERR remove(HWND dialog) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    int s = selection(dialog);
    if (s < 0) return kNoSelection;
    ZPMHandle module = 0;
    ZERR status = take_out(static_cast<DWORD>(s), &module);
    if (status == ZERR_OK && module != 0) status = ZPM_ProcessDestroy(module);
    ZERR shown = refresh(dialog, s);
    return status != ZERR_OK ? status : shown;
  }

  ZERR settings(HWND dialog) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    int s = selection(dialog);
    if (s < 0) return kNoSelection;
    ZPMHandle module = 0;
    if (ZERR status = module_at(static_cast<DWORD>(s), &module)) return status;
    DWORD most = 0;
    constexpr LONG kMaximum = -4;
    ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, kMaximum, ptr(&most), sizeof most);
    if (status != ZERR_OK || most == 0) return status;
    if ((status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 1, sizeof(DWORD))) != ZERR_OK) {
      return status;
    }
    status = ZPM_CallProcessProc(module, ZPM_MSG_DIALOG, 0, 0, dialog, 0);
    return status == kCancelled ? ZERR_OK : status;
  }

  // Browse... loads the chain from the chosen file, Save As... saves it
  // there; either file becomes the scheduler's project file.
  ZERR change_file(HWND dialog, bool save) const {
    DWORD places = 0;
    if (ZERR status = count(&places)) return status;
    std::string proposed = "*.ini";
    if (save) {
      if (ZERR status = project_file(&proposed)) return status;
    }
    std::string name;
    ZERR status = choose_file(dialog, save, proposed, "ini", &name);
    if (status != ZERR_OK) return status == kCancelled ? ZERR_OK : status;
    if ((status = set_project_file(name)) != ZERR_OK) return status;
    ui::SetDlgItemTextA(dialog, kProjectFileEdit, name.c_str());
    if (save) return command(ZPM_CMD_SAVE);
    status = command(ZPM_CMD_LOAD);
    // A load that failed half-way leaves the modules it made: show them.
    ZERR shown = refresh(dialog, 0);
    return status != ZERR_OK ? status : shown;
  }

  ZERR start(HWND dialog) const {
    std::string file;
    if (ZERR status = project_file(&file)) return status;
    ui::SendDlgItemMessageA(dialog, kProjectFileEdit, EM_LIMITTEXT, ZPM_INI_FILE_SIZE - 1, 0);
    ui::SetDlgItemTextA(dialog, kProjectFileEdit, file.c_str());
    return refresh(dialog, 0);
  }

  // OK: the project file as typed.
  ZERR accept(HWND dialog) const {
    char file[ZPM_INI_FILE_SIZE] = "";
    ui::GetDlgItemTextA(dialog, kProjectFileEdit, file, sizeof file);
    return set_project_file(file);
  }

 private:
  static int selection(HWND dialog) {
    return static_cast<int>(ui::SendDlgItemMessageA(dialog, kTaskList, LB_GETCURSEL, 0, 0));
  }

  // Moves the module at `from` to `to` and selects line `select`.
  ZERR move(HWND dialog, DWORD from, DWORD to, int select) const {
    ZPMHandle module = 0;
    if (ZERR status = take_out(from, &module)) return status;
    if (ZERR status = put_in(to, module)) {
      put_in(from, module);
      return status;
    }
    return refresh(dialog, select);
  }

  void* instance_;
  ZPMProcessProc proc_;
};

INT_PTR CALLBACK task_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    ui::SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    if (ZERR status = reinterpret_cast<const TaskList*>(lparam)->start(dialog)) ui::EndDialog(dialog, status);
    return TRUE;
  }
  const auto* tasks = reinterpret_cast<const TaskList*>(ui::GetWindowLongPtrA(dialog, DWLP_USER));
  if (message != WM_COMMAND || tasks == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
  // What a button reports is not shown: the list shows the chain as it is.
  switch (LOWORD(wparam)) {
    case IDOK:
      // A project file the scheduler refuses keeps the dialog open.
      if (tasks->accept(dialog) == ZERR_OK) ui::EndDialog(dialog, ZERR_OK);
      return TRUE;
    case IDCANCEL:
      ui::EndDialog(dialog, kCancelled);
      return TRUE;
    case kUpButton:
      tasks->up(dialog);
      return TRUE;
    case kDownButton:
      tasks->down(dialog);
      return TRUE;
    case kAddButton:
      tasks->add(dialog);
      return TRUE;
    case kRemoveButton:
      tasks->remove(dialog);
      return TRUE;
    case kSettingsButton:
      tasks->settings(dialog);
      return TRUE;
    case kBrowseButton:
    case kSaveAsButton:
      tasks->change_file(dialog, LOWORD(wparam) == kSaveAsButton);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

ZERR run_task_dialog(void* instance, ZPMProcessProc proc, HWND parent) {
  HINSTANCE library = 0;
  if (ZERR status = proc(instance, ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0, ptr(&library), sizeof library)) return status;
  if (library == 0) return ZERR_BAD_PARAM;
  // Without its template (no window library) no dialog can be made.
  if (!resources.wanted()) return kNoDialog;
  const TaskList tasks(instance, proc);
  INT_PTR result = ui::DialogBoxParamA(library, MAKEINTRESOURCE(kTaskDialog), parent, task_dialog_proc,
                                       reinterpret_cast<LPARAM>(&tasks));
  return result == -1 ? kNoDialog : static_cast<ZERR>(result);
}

}  // namespace schedmod
