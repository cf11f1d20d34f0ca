// The file and printer dialogs a person answers: while a display is open,
// GetOpenFileName, GetSaveFileName and PrintDlg ask these plain dialogs
// through the common dialogs' policies, and their answers take the same
// road (checks, buffers, settings records) as a policy's.

#include "common_dialog_windows.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/path.h"
#include "win/module.h"
#include "win/system.h"
#include "win/user.h"

namespace zwin::ui {
namespace {

using automation::FileDialogAnswer;
using automation::FileDialogRequest;
using automation::PrintDialogAnswer;
using automation::PrintDialogRequest;

// The ids start at 200, clear of IDOK and IDCANCEL, because the dialog procedures tell controls
// and buttons apart by the id in WM_COMMAND alone. The file dialog uses the first four and the
// printer dialog the last two.
enum { kFolder = 200, kFiles, kName, kTypes, kPrinters, kCopies };
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// DS_SETFONT is what makes create_dialog honour the face and point size given in the templates
// below. Without it the controls would be measured in the system font.
constexpr DWORD kFrame = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// ---- Files -------------------------------------------------------------------

struct FileRun {
  // Borrowed from the caller of file_dialog_window. It stays valid because the dialog is modal and
  // ends before that function returns.
  const FileDialogRequest* request = nullptr;
  // Written only by accept, so a cancelled dialog hands back whatever stands here.
  FileDialogAnswer answer;
  std::string folder;  // native, absolute
  std::vector<std::string> entries;  // as listed: "[name]" for folders
};

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool is_folder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a". "/a" has its only slash at 0 and gives "/", and so does a path with no slash,
// so the result is never empty.
std::string parent_of(const std::string& folder) {
  size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// The root already ends in a slash, so it is joined separately to avoid "//name".
std::string child_of(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The patterns of the chosen type ("*.tif;*.bmp"), or everything.
std::vector<std::string> patterns(const FileRun& run, int type) {
  // For "*.tif;*.bmp" the first pass finds the semicolon at 5 and keeps "*.tif". The second starts
  // at 6, runs to the end at 11 and keeps "*.bmp", and at = 12 ends the loop. Empty pieces, as in
  // ";;", are dropped. A type of -1 (nothing selected) or past the filters leaves the list empty,
  // and the "*" below steps in.
  std::vector<std::string> out;
  const auto& filters = run.request->filters;
  if (type >= 0 && static_cast<size_t>(type) < filters.size()) {
    std::string p = filters[static_cast<size_t>(type)].second;
    for (size_t at = 0; at <= p.size();) {
      size_t end = p.find(';', at);
      if (end == std::string::npos) end = p.size();
      if (end > at) out.push_back(p.substr(at, end - at));
      at = end + 1;
    }
  }
  if (out.empty()) out.push_back("*");
  return out;
}

bool matches(const std::vector<std::string>& pats, const std::string& name) {
  for (const std::string& p : pats) {
    // "*.*" means every file here, but fnmatch would demand a dot in the name, so it is tested
    // first. Case is ignored: "*.TIF" accepts "scan.tif".
    if (p == "*.*" || ::fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

void list_folder(HWND dialog, FileRun& run) {
  // The filter is read from the combo box each time, so the type must be selected before this is
  // called.
  const int type = static_cast<int>(SendDlgItemMessageA(dialog, kTypes, CB_GETCURSEL, 0, 0));
  const auto pats = patterns(run, type);
  std::vector<std::string> folders, files;
  // A folder that cannot be opened gives an empty list rather than an error. The "[..]" entry is
  // still added below, so the user can climb out again.
  if (DIR* d = ::opendir(run.folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Folders skip the pattern test, otherwise choosing "*.tif" would hide the way into
      // subfolders.
      if (is_folder(child_of(run.folder, name))) {
        folders.push_back(name);
      } else if (matches(pats, name)) {
        files.push_back(name);
      }
    }
    ::closedir(d);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  run.entries.clear();
  // The root has no parent to offer.
  if (run.folder != "/") run.entries.push_back("[..]");
  for (const auto& f : folders) run.entries.push_back("[" + f + "]");
  for (const auto& f : files) run.entries.push_back(f);
  // The old rows must go first, since LB_ADDSTRING only appends. The list box has no sort style,
  // so folders stay ahead of files as arranged above.
  SendDlgItemMessageA(dialog, kFiles, LB_RESETCONTENT, 0, 0);
  for (const auto& e : run.entries) SendDlgItemMessageA(dialog, kFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  SetDlgItemTextA(dialog, kFolder, run.folder.c_str());
}

// Enters a listed folder entry; false for a file.
bool enter(HWND dialog, FileRun& run, const std::string& entry) {
  // The brackets added by list_folder are the only mark of a folder. "[docs]" has six characters,
  // so substr(1, 4) yields "docs", and "[..]" yields "..", which goes to the parent instead.
  if (entry.size() < 2 || entry.front() != '[' || entry.back() != ']') return false;
  const std::string name = entry.substr(1, entry.size() - 2);
  run.folder = name == ".." ? parent_of(run.folder) : child_of(run.folder, name);
  list_folder(dialog, run);
  return true;
}

std::string item_text(HWND dialog, int index) {
  char text[512] = {};
  // LB_GETTEXT takes no buffer size, so the length is asked first and text that would not fit with
  // its terminator is given up as empty. For a bad index the length is -1, which passes this test,
  // and the zeroed buffer then reads as empty.
  if (SendDlgItemMessageA(dialog, kFiles, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof text)) return {};
  SendDlgItemMessageA(dialog, kFiles, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The multi flag must agree with the style the list box was created with, because the LB_GETSEL
// messages for several items work only on a multiple-selection list. Folder rows are left out in
// both cases, so the result can be empty even when something is selected.
std::vector<std::string> selected_files(HWND dialog, bool multi) {
  std::vector<std::string> out;
  if (multi) {
    int count = static_cast<int>(SendDlgItemMessageA(dialog, kFiles, LB_GETSELCOUNT, 0, 0));
    // LB_GETSELCOUNT answers -1 on error. Clamping it keeps that from turning into a huge size.
    std::vector<int> items(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) SendDlgItemMessageA(dialog, kFiles, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
    for (int i : items) {
      std::string t = item_text(dialog, i);
      if (!t.empty() && t.front() != '[') out.push_back(t);
    }
  } else {
    int i = static_cast<int>(SendDlgItemMessageA(dialog, kFiles, LB_GETCURSEL, 0, 0));
    if (i >= 0) {
      std::string t = item_text(dialog, i);
      if (!t.empty() && t.front() != '[') out.push_back(t);
    }
  }
  return out;
}

// OK: a folder typed or chosen opens; else the named or chosen files answer.
bool accept(HWND dialog, FileRun& run) {
  char typed[MAX_PATH] = {};
  GetDlgItemTextA(dialog, kName, typed, sizeof typed);
  const bool multi = (run.request->flags & OFN_ALLOWMULTISELECT) != 0;
  std::string name = typed;
  if (!name.empty()) {
    // Only a leading slash makes the typed name absolute, anything else is looked up under the
    // listed folder. The full path serves just the folder test; the answer carries the name as
    // typed and the folder beside it.
    const std::string full = name.front() == '/' ? name : child_of(run.folder, name);
    if (is_folder(full)) {
      run.folder = full;
      // The name is cleared so that the next OK does not look for the same folder name inside the
      // folder just opened.
      SetDlgItemTextA(dialog, kName, "");
      list_folder(dialog, run);
      return false;
    }
    run.answer.files = {name};
  } else {
    // Reached only with an empty name field, as a typed name takes precedence over the selection.
    // If nothing or only folders are selected there is no file to answer with, and false keeps the
    // dialog open.
    run.answer.files = selected_files(dialog, multi);
    if (run.answer.files.empty()) return false;
  }
  run.answer.cancel = false;
  run.answer.folder = run.folder;
  // The combo box counts from 0 and the answer from 1, so the second type, index 1, is reported as
  // 2. No selection, -1, becomes 0.
  run.answer.filter_index = static_cast<DWORD>(SendDlgItemMessageA(dialog, kTypes, CB_GETCURSEL, 0, 0) + 1);
  return true;
}

INT_PTR CALLBACK file_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The FileRun arrives as the parameter of WM_INITDIALOG and is parked in DWLP_USER for later
  // messages. Messages sent before that find null here and are turned away below.
  auto* run = reinterpret_cast<FileRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    run = reinterpret_cast<FileRun*>(lparam);
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    for (const auto& [text, pattern] : run->request->filters) {
      SendDlgItemMessageA(dialog, kTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const DWORD index = run->request->filter_index;
    // The request counts filters from 1, and 0 falls back to the first. An index past the end
    // leaves nothing selected, which patterns treats as "*".
    SendDlgItemMessageA(dialog, kTypes, CB_SETCURSEL, index > 0 ? index - 1 : 0, 0);
    const std::string& file = run->request->file;
    // Keeps what follows the last slash of either kind: "C:\scans\a.tif" has it at 8 and leaves
    // "a.tif". With no slash, npos + 1 wraps to 0 and the whole name stays.
    SetDlgItemTextA(dialog, kName, file.substr(file.find_last_of("\\/") + 1).c_str());
    // Comes after the type is selected, because list_folder filters by the current selection.
    list_folder(dialog, *run);
    return TRUE;
  }
  if (message != WM_COMMAND || run == nullptr) return FALSE;
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == kTypes && code == CBN_SELCHANGE) list_folder(dialog, *run);
  // In a single-selection dialog a clicked file is copied to the name field, where accept looks
  // first. A clicked folder leaves the field as it was.
  if (id == kFiles && code == LBN_SELCHANGE && !(run->request->flags & OFN_ALLOWMULTISELECT)) {
    auto files = selected_files(dialog, false);
    if (!files.empty()) SetDlgItemTextA(dialog, kName, files[0].c_str());
  }
  if (id == kFiles && code == LBN_DBLCLK) {
    int i = static_cast<int>(SendDlgItemMessageA(dialog, kFiles, LB_GETCURSEL, 0, 0));
    // The order matters: enter opens a folder and returns true, which stops the chain with the
    // dialog still open. Only a file goes on to accept, as if OK had been pressed.
    if (i >= 0 && !enter(dialog, *run, item_text(dialog, i)) && accept(dialog, *run)) EndDialog(dialog, IDOK);
  }
  if (id == IDOK && accept(dialog, *run)) EndDialog(dialog, IDOK);
  if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return TRUE;
}

std::string start_folder(const FileDialogRequest& r) {
  std::string folder;
  if (!r.initial_dir.empty()) folder = zwin::native_path(r.initial_dir.c_str());
  // An initial folder that is missing or not a folder falls back to the working directory, and to
  // "/" if that cannot be read. Trailing slashes are then trimmed, since parent_of would turn
  // "/a/b/" into "/a/b" and seem not to move.
  if (folder.empty() || !is_folder(folder)) {
    char cwd[4096];
    folder = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// ---- Printers ----------------------------------------------------------------

struct PrintRun {
  PrintDialogAnswer answer;
  std::vector<std::string> printers;
};

// The spooler's level-4 printer record (win/spool.h), read through the
// spooler's own EnumPrintersA.
struct PrinterInfo4 {
  // The field order and types must match the spooler's record exactly, because its buffer is read
  // through a cast to this struct.
  LPSTR name;
  LPSTR server;
  DWORD attributes;
};
constexpr DWORD kEnumLocal = 0x00000002;

// The spooler's printers when the program has the spooler loaded (the
// window system does not link it); the default printer otherwise.
std::vector<std::string> spooler_printers(const std::string& fallback) {
  using Enum = BOOL (*)(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  std::vector<std::string> out;
  if (auto enumerate = reinterpret_cast<Enum>(::dlsym(RTLD_DEFAULT, "EnumPrintersA"))) {
    DWORD needed = 0, count = 0;
    // The first call passes no buffer and only learns the size needed. The second fills a buffer
    // of that size.
    enumerate(kEnumLocal, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && enumerate(kEnumLocal, nullptr, 4, buffer.data(), needed, &needed, &count)) {
      auto* info = reinterpret_cast<const PrinterInfo4*>(buffer.data());
      // The names are copied into strings here, as the records and the text they point to belong
      // to a buffer that is gone on return.
      for (DWORD i = 0; i < count; ++i) out.push_back(info[i].name);
    }
  }
  // Guarantees at least one printer, so that row 0 exists when print_proc selects it.
  if (out.empty()) out.push_back(fallback);
  return out;
}

INT_PTR CALLBACK print_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* run = reinterpret_cast<PrintRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    run = reinterpret_cast<PrintRun*>(lparam);
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    for (const auto& p : run->printers) {
      SendDlgItemMessageA(dialog, kPrinters, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    }
    // Row 0 is the requested printer when it was found, since print_dialog_window moves it to the
    // front.
    SendDlgItemMessageA(dialog, kPrinters, LB_SETCURSEL, 0, 0);
    SetDlgItemInt(dialog, kCopies, 1, FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND || run == nullptr) return FALSE;
  const int id = LOWORD(wparam);
  const bool chosen = id == IDOK || (id == kPrinters && HIWORD(wparam) == LBN_DBLCLK);
  if (chosen) {
    int i = static_cast<int>(SendDlgItemMessageA(dialog, kPrinters, LB_GETCURSEL, 0, 0));
    BOOL ok = FALSE;
    UINT copies = GetDlgItemInt(dialog, kCopies, &ok, FALSE);
    // An empty, non-numeric or out-of-range copy count, or no printer selected, keeps the dialog
    // open with the answer untouched. The limit of 999 also makes the cast to SHORT lossless.
    if (i < 0 || !ok || copies < 1 || copies > 999) return TRUE;
    run->answer.cancel = false;
    // The row number can index printers directly because the list box is unsorted and was filled
    // in the same order.
    run->answer.device = run->printers[static_cast<size_t>(i)];
    run->answer.copies = static_cast<SHORT>(copies);
    EndDialog(dialog, IDOK);
  }
  if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return TRUE;
}

}  // namespace

// The run lives on this stack frame and the procedure holds a pointer to it, which works because
// the call below returns only once the dialog is over. The answer comes from the run, not from the
// dialog's return value.
FileDialogAnswer file_dialog_window(const FileDialogRequest& request) {
  FileRun run;
  run.request = &request;
  run.folder = start_folder(request);
  const bool multi = (request.flags & OFN_ALLOWMULTISELECT) != 0;
  // The order of the items is also the tab order, and each label stands right before its field so
  // that its underlined letter leads there.
  const ZwinDialogItem items[] = {
      {"Static", "Folder:", -1, kChild | SS_LEFT, 0, 7, 7, 30, 8},
      {"Static", "", kFolder, kChild | SS_LEFT | SS_NOPREFIX, 0, 40, 7, 200, 8},
      {"ListBox", "", kFiles, static_cast<DWORD>(kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | (multi ? LBS_EXTENDEDSEL : 0)), 0, 7, 20, 233, 90},
      {"Static", "File &name:", -1, kChild | SS_LEFT, 0, 7, 116, 50, 8},
      {"Edit", "", kName, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 60, 114, 125, 12},
      {"Static", "Files of &type:", -1, kChild | SS_LEFT, 0, 7, 132, 50, 8},
      {"ComboBox", "", kTypes, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 60, 130, 125, 60},
      {"Button", request.save ? "&Save" : "&Open", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 190, 113, 50, 14},
      {"Button", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 190, 130, 50, 14},
  };
  // Kept in a named string because the template stores only a pointer to its text.
  const std::string title = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
  // The size follows from the items in dialog units: the buttons end at 190 + 50 = 240 and 130 +
  // 14 = 144, and a margin of 7 gives 247 by 151. Moving a control means adjusting these too.
  const ZwinDialogTemplate tmpl{nullptr, kFrame, 0, 20, 20, 247, 151, title.c_str(), "MS Sans Serif", 8, items,
                                static_cast<UINT>(std::size(items))};
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tmpl, request.owner, file_proc, reinterpret_cast<LPARAM>(&run));
  return run.answer;
}

PrintDialogAnswer print_dialog_window(const PrintDialogRequest& request) {
  PrintRun run;
  // The device of a freshly made answer serves as the fallback printer.
  run.printers = spooler_printers(run.answer.device);
  if (!request.device.empty()) {
    auto it = std::find(run.printers.begin(), run.printers.end(), request.device);
    // Moves the requested printer to the front and shifts the ones before it down: A, B, C with C
    // requested becomes C, A, B. An unknown name leaves the order alone.
    if (it != run.printers.end()) std::rotate(run.printers.begin(), it, it + 1);
  }
  const ZwinDialogItem items[] = {
      {"Static", "&Printer:", -1, kChild | SS_LEFT, 0, 7, 7, 60, 8},
      {"ListBox", "", kPrinters, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 0, 7, 18, 180, 50},
      {"Static", "&Copies:", -1, kChild | SS_LEFT, 0, 7, 76, 30, 8},
      {"Edit", "", kCopies, kChild | WS_BORDER | ES_NUMBER | WS_TABSTOP, 0, 40, 74, 30, 12},
      {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 82, 92, 50, 14},
      {"Button", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 137, 92, 50, 14},
  };
  const ZwinDialogTemplate tmpl{nullptr, kFrame, 0, 20, 20, 194, 113, "Print", "MS Sans Serif", 8, items,
                                static_cast<UINT>(std::size(items))};
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tmpl, request.owner, print_proc, reinterpret_cast<LPARAM>(&run));
  return run.answer;
}

}  // namespace zwin::ui
