// The common dialogs and the help engine, answered by the policies tests set.

#include "win/ui/commdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/file.h"
#include "win/memory.h"
#include "win/system.h"
#include "../display_link.h"
#include "common_dialog_windows.h"
#include "win/ui/automation.h"

namespace {

// Answers the file and print dialogs by calling a policy function, and records help calls. A file
// request is checked, copied into a plain request object, passed to the policy, and its answer is
// tested and written back into the caller's structure; printing follows the same path but returns
// global memory blocks. Policies and the help log share one mutex, but a policy is copied out and
// called without it, so it may use the functions here itself. Failures leave a code per thread for
// CommDlgExtendedError.
struct Policies {
  std::mutex mutex;
  zwin::automation::FileDialogPolicy file;
  zwin::automation::PrintDialogPolicy print;
  std::vector<zwin::automation::HelpCall> help;
  // While a display is open: the dialogs a person answers stand in for
  // policies nobody set, and help calls are printed.
  bool person_file = false;
  bool person_print = false;
  bool print_help = false;
};

Policies& policies() {
  static Policies* p = new Policies;
  return *p;
}

// One value per thread, so threads do not see each other's failures. File and print calls reset it
// on entry; 0 after a FALSE result means the dialog was cancelled, not that it failed.
thread_local DWORD t_error = 0;

BOOL fail(DWORD code) {
  t_error = code;
  return FALSE;
}

// Reads a bounded NUL-terminated text.
std::string bounded(const char* p, size_t max) {
  if (p == nullptr) return {};
  // The length search stops at max, so a buffer without a terminator is not read beyond it.
  return std::string(p, strnlen(p, max));
}

// The filter pairs "text\0pattern\0...\0\0", read at most 64 pairs deep.
std::vector<std::pair<std::string, std::string>> filters_of(const char* filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (filter == nullptr) return out;
  const char* p = filter;
  // For "Text\0*.txt\0\0" the pointer moves on 5 and then 6 bytes to an empty text, which ends the
  // list after one pair.
  for (int i = 0; i < 64 && *p != '\0'; ++i) {
    std::string text = bounded(p, 1024);
    p += text.size() + 1;
    std::string pattern = bounded(p, 1024);
    p += pattern.size() + 1;
    out.push_back({text, pattern});
    // An empty pattern means its terminator was the list's last null, so reading on would leave
    // the list.
    if (pattern.empty()) break;
  }
  return out;
}

bool has_folder(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// A native folder (a person's dialog answers with one) joins with '/'.
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  // "/home" and "a.txt" give "/home/a.txt", while "C:\DOCS" gives "C:\DOCS\a.txt".
  return folder + (folder.front() == '/' ? "/" : "\\") + name;
}

// The kind must match as well: with folder set, an ordinary file of that name does not count, and
// without it a directory does not.
bool exists(const std::string& path, bool folder) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a == 0xFFFFFFFFu) return false;
  return folder == ((a & 0x10u) != 0);
}

std::string folder_of(const std::string& path) {
  size_t at = path.find_last_of("\\/");
  if (at == std::string::npos) return {};
  // Keeps the backslash of a drive root: "C:\a.txt" gives "C:\", because "C:" alone would mean the
  // drive's current folder. "C:\docs\a.txt" gives "C:\docs".
  return path.substr(0, at == 2 && path[1] == ':' ? at + 1 : at);
}

std::string with_extension(std::string name, const char* ext) {
  if (ext == nullptr || *ext == '\0') return name;
  size_t slash = name.find_last_of("\\/");
  size_t dot = name.find_last_of('.');
  // Only a dot after the last separator is an extension: "v1.2\notes" with "txt" becomes
  // "v1.2\notes.txt", while "notes.md" stays as it is.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
  // At most three characters of the default are used, so "html" adds ".htm".
  return name + "." + bounded(ext, 3);
}

std::string windows_folder() {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
  // A result at least as large as the buffer is the size needed, not a copied length, so it takes
  // the fallback like a failure.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string("C:\\WINDOWS");
}

// The error a request's structure earns before any dialog, or 0.
DWORD request_error(const OPENFILENAMEA* ofn) {
  if (ofn == nullptr) return CDERR_INITIALIZATION;
  // The size is checked before any other field is read, since it tells which layout the caller
  // used. The older, shorter structure is accepted too.
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
    return CDERR_STRUCTSIZE;
  }
  if (ofn->lpstrFile == nullptr) return CDERR_INITIALIZATION;
  if (ofn->nMaxFile == 0) return FNERR_BUFFERTOOSMALL;
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) return CDERR_NOHOOK;
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName == nullptr) return CDERR_NOTEMPLATE;
  return 0;
}

// Copies the caller's texts into owned, length-limited strings, so the policy works on no pointers
// from the caller's structure.
zwin::automation::FileDialogRequest request_of(const OPENFILENAMEA& ofn, bool save) {
  zwin::automation::FileDialogRequest request;
  request.save = save;
  request.owner = ofn.hwndOwner;
  request.title = bounded(ofn.lpstrTitle, 256);
  request.initial_dir = bounded(ofn.lpstrInitialDir, MAX_PATH);
  request.file = bounded(ofn.lpstrFile, ofn.nMaxFile);
  request.default_ext = bounded(ofn.lpstrDefExt, 3);
  request.flags = ofn.Flags;
  request.filter_index = ofn.nFilterIndex;
  request.filters = filters_of(ofn.lpstrFilter);
  return request;
}

// What the person chose: a folder and the names in it.
struct Choice {
  std::string folder;
  std::vector<std::string> names;
  bool multi = false;
};

Choice choice_of(const zwin::automation::FileDialogAnswer& answer, const OPENFILENAMEA& ofn,
                 const zwin::automation::FileDialogRequest& request) {
  Choice c;
  // The folder comes from the answer, else from the request's initial folder, else from the
  // Windows folder.
  c.folder = !answer.folder.empty() ? answer.folder : !request.initial_dir.empty() ? request.initial_dir : windows_folder();
  for (const std::string& f : answer.files) c.names.push_back(with_extension(f, ofn.lpstrDefExt));
  c.multi = (ofn.Flags & OFN_ALLOWMULTISELECT) && c.names.size() > 1;
  if (!c.multi && c.names.size() > 1) c.names.resize(1);
  // A single name that carries its own path overrides that folder: "C:\docs\a.txt" splits into
  // "C:\docs" and "a.txt". Reading names[0] relies on file_dialog having turned away an answer
  // without files.
  if (!c.multi && has_folder(c.names[0])) {
    c.folder = folder_of(c.names[0]);
    c.names[0] = c.names[0].substr(c.names[0].find_last_of("\\/") + 1);
  }
  return c;
}

// The checks a real dialog makes before it closes, with their boxes; false
// when the person must choose again.
bool choice_stands(const Choice& c, const OPENFILENAMEA& ofn, const std::string& title, bool save) {
  auto box = [&](const std::string& text, UINT type) { return MessageBoxA(ofn.hwndOwner, text.c_str(), title.c_str(), type); };
  for (const std::string& n : c.names) {
    std::string full = join(c.folder, n);
    // Requiring the file also requires its folder, so a missing folder is reported as such and not
    // as a missing file.
    if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !exists(c.folder, true)) {
      box(c.folder + "\nPath does not exist.", MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists(full, false)) {
      box(n + "\nFile not found.", MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // The order of the tests matters: the question appears only when the file is really there. Any
    // reply but Yes sends the person back to choose.
    if (save && (ofn.Flags & OFN_OVERWRITEPROMPT) && exists(full, false) &&
        box(n + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      return false;
    }
    if (!save && (ofn.Flags & OFN_CREATEPROMPT) && !exists(full, false) &&
        box(n + "\nThis file does not exist.\nCreate the file?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return false;
    }
  }
  return true;
}

// The file buffer's text: the folder and its names (several, separated by a
// null in the explorer style, else by spaces), or one full path.
struct Result {
  std::string text;
  WORD offset = 0;
  WORD extension = 0;
};

Result result_of(const Choice& c, DWORD flags) {
  Result r;
  if (c.multi) {
    bool explorer = (flags & OFN_EXPLORER) != 0;
    r.text = c.folder;
    // The first name starts right after the folder and one separator: "C:\docs" has 7 characters,
    // so the offset is 8.
    r.offset = static_cast<WORD>(c.folder.size() + 1);
    for (const std::string& n : c.names) {
      r.text += explorer ? '\0' : ' ';
      r.text += n;
    }
    // write_result adds one more null after the text, giving the double null that ends an
    // explorer-style list.
    if (explorer) r.text += '\0';
    return r;
  }
  r.text = join(c.folder, c.names[0]);
  // Subtracting works whether or not join added a separator. "C:\docs\a.txt" has 13 characters and
  // the name 5, so the offset is 8 and the extension starts at 10. An extension of 0 means the
  // name has no dot.
  r.offset = static_cast<WORD>(r.text.size() - c.names[0].size());
  size_t dot = c.names[0].find_last_of('.');
  if (dot != std::string::npos) r.extension = static_cast<WORD>(r.offset + dot + 1);
  return r;
}

// Fills the caller's structure with the result; false when its buffer is too
// small (the size needed then goes into the buffer's first two bytes).
bool write_result(OPENFILENAMEA* ofn, const Choice& c, const Result& r,
                  const zwin::automation::FileDialogAnswer& answer) {
  // The terminator counts towards the needed size. The test comes first, so a buffer that is too
  // small leaves the other fields untouched.
  if (r.text.size() + 1 > ofn->nMaxFile) {
    if (ofn->nMaxFile >= 2) {
      // The size must fit the two bytes that report it, so larger values are capped.
      WORD needed = static_cast<WORD>(std::min<size_t>(r.text.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, r.text.data(), r.text.size());
  ofn->lpstrFile[r.text.size()] = '\0';
  ofn->nFileOffset = r.offset;
  ofn->nFileExtension = r.extension;
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0 && !c.multi) {
    size_t n = std::min<size_t>(c.names[0].size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, c.names[0].data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  // Zero means the answer named no filter, so the caller's index is kept.
  if (answer.filter_index != 0) ofn->nFilterIndex = answer.filter_index;
  if (answer.read_only) {
    ofn->Flags |= OFN_READONLY;
  } else {
    ofn->Flags &= ~OFN_READONLY;
  }
  // Cleared first, so a mark left from an earlier call with the same structure does not survive.
  ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (!c.multi && ofn->lpstrDefExt != nullptr && r.extension != 0 &&
      ::strcasecmp(r.text.c_str() + r.extension, bounded(ofn->lpstrDefExt, 3).c_str()) != 0) {
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  return true;
}

BOOL file_dialog(LPOPENFILENAMEA ofn, bool save) {
  t_error = 0;
  if (DWORD error = request_error(ofn)) return fail(error);
  zwin::automation::FileDialogRequest request = request_of(*ofn, save);
  zwin::automation::FileDialogPolicy policy;
  {
    std::lock_guard<std::mutex> lock(policies().mutex);
    policy = policies().file;
  }
  // A choice refused by the checks asks the policy again, as a real dialog would stay open. A
  // policy that repeats the same answer would loop forever, so after eight attempts the call ends
  // as cancelled.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!policy) return fail(0);
    zwin::automation::FileDialogAnswer answer = policy(request);
    if (answer.error != 0) return fail(answer.error);
    if (answer.cancel || answer.files.empty()) return fail(0);
    Choice choice = choice_of(answer, *ofn, request);
    if (!choice_stands(choice, *ofn, request.title, save)) continue;
    if (!write_result(ofn, choice, result_of(choice, ofn->Flags), answer)) return fail(FNERR_BUFFERTOOSMALL);
    return TRUE;
  }
  return fail(0);
}

void copy_name(BYTE* field, size_t size, const std::string& name) {
  std::memset(field, 0, size);
  // Copies at most size - 1 bytes into the zeroed field, so a long name is cut but still
  // terminated.
  std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

}  // namespace

extern "C" {

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return file_dialog(ofn, false); }

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return file_dialog(ofn, true); }

BOOL PrintDlgA(LPPRINTDLGA pd) {
  t_error = 0;
  if (pd == nullptr) return fail(CDERR_INITIALIZATION);
  if (pd->lStructSize != sizeof(PRINTDLGA)) return fail(CDERR_STRUCTSIZE);
  if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook == nullptr) return fail(CDERR_NOHOOK);
  if ((pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook == nullptr) return fail(CDERR_NOHOOK);
  zwin::automation::PrintDialogRequest request;
  request.owner = pd->hwndOwner;
  request.flags = pd->Flags;
  // The device name comes first in the settings record, so a block that holds just the name is
  // enough to read it.
  if (pd->hDevMode != 0 && GlobalSize(pd->hDevMode) >= CCHDEVICENAME) {
    if (auto* dm = static_cast<const BYTE*>(GlobalLock(pd->hDevMode))) {
      request.device = bounded(reinterpret_cast<const char*>(dm), CCHDEVICENAME);
      GlobalUnlock(pd->hDevMode);
    }
  }
  zwin::automation::PrintDialogPolicy policy;
  {
    std::lock_guard<std::mutex> lock(policies().mutex);
    policy = policies().print;
  }
  // A request for the defaults shows no dialog, so having no policy is reported as having no
  // default printer; a normal request looks cancelled.
  if (!policy) return fail((pd->Flags & PD_RETURNDEFAULT) ? PDERR_NODEFAULTPRN : 0);
  zwin::automation::PrintDialogAnswer answer = policy(request);
  if (answer.error != 0) return fail(answer.error);
  // With PD_RETURNDEFAULT there is no dialog to cancel, so the answer's values are used anyway.
  if (answer.cancel && !(pd->Flags & PD_RETURNDEFAULT)) return fail(0);
  // The printer's settings record, in the caller's block when it fits.
  HGLOBAL mode = pd->hDevMode;
  if (mode != 0 && GlobalSize(mode) < sizeof(DEVMODEA)) {
    HGLOBAL bigger = GlobalReAlloc(mode, sizeof(DEVMODEA), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (bigger == 0) return fail(CDERR_MEMALLOCFAILURE);
    // Growing the block can change its handle, so the code below works on the new one and stores
    // it in the caller's structure.
    mode = bigger;
  }
  if (mode == 0) mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  if (mode == 0) return fail(CDERR_MEMALLOCFAILURE);
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(mode));
  if (dm == nullptr) return fail(CDERR_MEMLOCKFAILURE);
  copy_name(dm->dmDeviceName, CCHDEVICENAME, answer.device);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEA);
  // The bits are added to those already set, so other settings in the caller's record stay marked
  // as valid.
  dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR;
  dm->dmOrientation = answer.orientation;
  dm->dmPaperSize = answer.paper_size;
  dm->dmCopies = answer.copies;
  dm->dmColor = answer.color;
  GlobalUnlock(mode);
  pd->hDevMode = mode;
  // Three texts back to back, each with its own terminator; the header in front of them locates
  // each by its offset from the start of the block.
  std::string names = answer.driver + '\0' + answer.device + '\0' + answer.port + '\0';
  HGLOBAL dn = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + names.size());
  if (dn == 0) return fail(CDERR_MEMALLOCFAILURE);
  auto* d = static_cast<BYTE*>(GlobalLock(dn));
  DEVNAMES header{};
  header.wDriverOffset = sizeof(DEVNAMES);
  // The header takes 8 bytes, so a driver "drv" puts the device at 8 + 3 + 1 = 12, and a device
  // "lp" puts the port at 12 + 2 + 1 = 15.
  header.wDeviceOffset = static_cast<WORD>(sizeof(DEVNAMES) + answer.driver.size() + 1);
  header.wOutputOffset = static_cast<WORD>(header.wDeviceOffset + answer.device.size() + 1);
  header.wDefault = DN_DEFAULTPRN;
  std::memcpy(d, &header, sizeof header);
  std::memcpy(d + sizeof header, names.data(), names.size());
  GlobalUnlock(dn);
  // The old block is released only after the new one is filled, so a failed allocation leaves the
  // caller's names as they were. The new block belongs to the caller.
  if (pd->hDevNames != 0) GlobalFree(pd->hDevNames);
  pd->hDevNames = dn;
  pd->nCopies = static_cast<WORD>(answer.copies);
  pd->hDC = 0;
  return TRUE;
}

DWORD CommDlgExtendedError(void) { return t_error; }

// Opens no help; it logs the call for help_calls() and returns TRUE, whatever the command.
BOOL WinHelpA(HWND window, LPCSTR file, UINT command, ULONG_PTR data) {
  std::lock_guard<std::mutex> lock(policies().mutex);
  policies().help.push_back({window, bounded(file, MAX_PATH), command, data});
  if (policies().print_help) {
    std::printf("WinHelp %s command 0x%x data %lu\n", policies().help.back().file.c_str(), command,
                static_cast<unsigned long>(data));
    std::fflush(stdout);
  }
  return TRUE;
}

}  // extern "C"

namespace zwin::ui {

void person_answers_dialogs(bool on) {
  Policies& p = policies();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.print_help = on;
  if (on) {
    // Only empty slots are filled, and the flag remembers which, so a policy that was set
    // explicitly stays in force and turning this off removes just what was added here.
    p.person_file = !p.file;
    p.person_print = !p.print;
    if (p.person_file) p.file = file_dialog_window;
    if (p.person_print) p.print = print_dialog_window;
    return;
  }
  if (p.person_file) p.file = nullptr;
  if (p.person_print) p.print = nullptr;
  p.person_file = p.person_print = false;
}

}  // namespace zwin::ui

namespace zwin::automation {

void set_file_dialog_policy(FileDialogPolicy policy) {
  std::lock_guard<std::mutex> lock(policies().mutex);
  // Marks the slot as explicitly set, so a later person_answers_dialogs(false) does not clear it.
  policies().person_file = false;
  policies().file = std::move(policy);
}

void set_print_dialog_policy(PrintDialogPolicy policy) {
  std::lock_guard<std::mutex> lock(policies().mutex);
  policies().person_print = false;
  policies().print = std::move(policy);
}

// Returns a copy, so later help calls or clear_help_calls() do not change what the caller holds.
std::vector<HelpCall> help_calls() {
  std::lock_guard<std::mutex> lock(policies().mutex);
  return policies().help;
}

void clear_help_calls() {
  std::lock_guard<std::mutex> lock(policies().mutex);
  policies().help.clear();
}

}  // namespace zwin::automation
