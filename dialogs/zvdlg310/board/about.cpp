// About (dialog 2, resource 1000): the product and version texts of the
// caller, the session's image sources with the engines of the chosen one,
// the versions of this library, the scanning API and the board drivers, and
// the process modules of the session's scheduler. It changes no setting.

#include <cstdio>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "board/engines.h"
#include "resources/resources.h"
#include "session/session_reads.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/print.h"
#include "zrq/session_settings.h"
#include "zrq/source_config.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace about;

constexpr DWORD kNameRoom = 80;
constexpr DWORD kDeviceRoom = 128;
constexpr DWORD kFileRoom = 256;
// The longest part of the status text that is put into the source combo when the configuration
// file is missing.
constexpr size_t kStatusRoom = 35;
// Both the size of the record array and the limit passed to the reader, so the two cannot drift
// apart.
constexpr LONG kEngineRecords = 10;
constexpr char kSeparator[] = " - ";
constexpr char kIndent[] = "   ";
constexpr DWORD kSaveFlags = 0x1814;

// The driver version settings, each with the string of its line.
constexpr DWORD kDriverSettings[] = {
    ZVS_uScanVersion,        ZVS_uRotateVersion,      ZVS_uCompVersion,        ZVS_uScaleVersion,
    ZVS_uBarVersion,         ZVS_uSkewVersion,        ZVS_uDecompVersion,      ZVS_uPatchVersion,
    ZVS_uACBScannerVersion,  ZVS_uACBImagingVersion,  ZVS_uACBCompVersion,     ZVS_uACBBarcodeVersion,
    ZVS_uACBPatchVersion,    ZVS_uACBAnnotateVersion, ZVS_uACBSkewVersion,
};

// The scheduler's settings: the number of chained modules and a module's
// handle by its position.
constexpr DWORD kProcessCount = 11;
constexpr DWORD kProcessHandle = 10;

LRESULT send(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void add_line(HWND dialog, INT list, const std::string& line) {
  send(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// "Ver. " and major.minor of a version word.
std::string version_text(WORD version) {
  // The high byte is the major and the low byte the minor number, both in decimal without padding:
  // 0x030A gives 3.10 and 0x0301 gives 3.1.
  return library_string(kVersionText) + std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
}

// Fills a list with redrawing switched off; no selection is shown after.
class Filling {
 public:
  Filling(HWND dialog, INT id) : dialog_(dialog), id_(id) { send(dialog_, id_, WM_SETREDRAW, FALSE); }
  // Running this in the destructor restores the list on each way out of source_rule, including the
  // early returns on a failed read. Switching redraw back on does not repaint by itself, hence the
  // InvalidateRect.
  ~Filling() {
    send(dialog_, id_, WM_SETREDRAW, TRUE);
    send(dialog_, id_, LB_SETCURSEL, static_cast<WPARAM>(-1));
    InvalidateRect(GetDlgItem(dialog_, id_), nullptr, TRUE);
  }
  // A copy would switch redrawing on again when it is destroyed, while the original is still
  // filling.
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  HWND dialog_;
  INT id_;
};

// Reads a text setting into a buffer of room bytes, which must be at least 1. A value that is too
// long counts as success and is shown cut: with a room of 80 at most 79 characters remain. Other
// failures are passed on through status, next to whatever text was read.
std::string text_of(HANDLE handle, DWORD id, LONG index, DWORD room, ZERR* status) {
  std::vector<char> text(room, '\0');
  *status = ZRQ_Get(handle, id, index, room, text.data());
  if (*status == ZERR_BUFFER_SMALL) *status = ZERR_OK;
  text[room - 1] = '\0';
  return text.data();
}

// The session's image source names; a failing read ends the list.
std::vector<std::string> source_names(HANDLE session) {
  DWORD count = 0;
  std::vector<std::string> names;
  if (read_number(session, ZRQ_GET_wSOURCECOUNT, &count) != ZERR_OK) return names;
  for (DWORD i = 0; i < count; ++i) {
    ZERR status = ZERR_OK;
    std::string name = text_of(session, ZRQ_SET_szSOURCEDESC, static_cast<LONG>(i), kNameRoom, &status);
    // The loop stops here and does not skip the entry, because a name's position in the result is
    // used later as the source's index in the session. Skipping source 1 would make source 2
    // answer as 1.
    if (status != ZERR_OK) break;
    names.push_back(std::move(name));
  }
  return names;
}

// ---- The source rule ------------------------------------------------------------

void library_versions(HWND dialog) {
  ZDVersionInfo own{};
  ZDGetVersion(&own);
  add_line(dialog, kModules, std::string(own.name) + kSeparator + version_text(own.version));
  ZVVersion api{};
  ZVGetVersion(&api);
  // The name field may fill its array without a terminator, so the copy is bounded by the field's
  // size and has one byte more for the zero.
  char name[sizeof api.name + 1] = "";
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof api.name), api.name);
  add_line(dialog, kModules, std::string(name) + kSeparator + version_text(api.version));
}

// One engine: its title line and the indented lines of its record, found
// without regard to case (sources name their engines as installers typed
// them). An engine that no record names shows "Not Available".
ZERR engine_lines(HWND dialog, HANDLE session, UINT title, const std::string& name, bool module,
                  const AcbCfgRecord* records, LONG count) {
  add_line(dialog, kEngines, library_string(title) + name);
  // A source that is a module has no record in the configuration file, so the name is not looked
  // up; an empty record is passed with the module flag set.
  if (module) {
    const AcbCfgRecord none{};
    return ZDListBoardInfo(session, GetDlgItem(dialog, kEngines), 0, TRUE, &none);
  }
  for (LONG i = 0; i < count; ++i) {
    // The first match wins, and its position is passed along with the whole array, so i must stay
    // an index into records.
    if (zv::equal_ignore_case(name, records[i].szEngine)) return ZDListBoardInfo(session, GetDlgItem(dialog, kEngines), i, FALSE, records);
  }
  add_line(dialog, kEngines, kIndent + library_string(kNotAvailable));
  // An engine without a record is a normal result and not a failure, so the caller goes on to the
  // secondary engine.
  return ZERR_OK;
}

// Lists the primary engine of the source at index and, if there is one, the secondary. It also
// reports through module whether the source is a module, which source_rule needs to decide about
// the driver versions.
ZERR source_engines(HWND dialog, HANDLE session, LONG index, bool* module) {
  DWORD isModule = 0;
  if (ZERR status = read_selector(session, ZRQ_GET_bSOURCEISZPM, index, &isModule)) return status;
  *module = isModule != 0;
  ZERR status = ZERR_OK;
  const std::string master = text_of(session, ZRQ_SET_szSOURCEENGINEMASTER, index, kNameRoom, &status);
  if (status != ZERR_OK) return status;
  const std::string slave = text_of(session, ZRQ_SET_szSOURCEENGINESLAVE, index, kNameRoom, &status);
  if (status != ZERR_OK) return status;
  AcbCfgRecord records[kEngineRecords];
  LONG count = 0;
  // The records are read anew each time a source is shown, and only after both engine names could
  // be read.
  if (ZERR failed = ZDReadEngineRecords(kEngineRecords, records, &count)) return failed;
  if (ZERR failed = engine_lines(dialog, session, kPrimaryText, master, *module, records, count)) return failed;
  // An empty slave name means that the source has one engine only. For a module source the
  // secondary engine is not listed either.
  if (slave.empty() || *module) return ZERR_OK;
  return engine_lines(dialog, session, kSecondaryText, slave, false, records, count);
}

// A driver that is not capable (-33) or reads 0 adds no line.
ZERR driver_versions(HWND dialog, HANDLE session) {
  // The position in the table also picks the text: entry 2, ZVS_uCompVersion, uses string
  // kFirstDriver + 2. A setting inserted in the table therefore needs its string at the same place
  // in the resource, or the lines after it get the wrong names.
  for (size_t i = 0; i < std::size(kDriverSettings); ++i) {
    DWORD version = 0;
    const ZERR status = read_number(session, kDriverSettings[i], &version);
    // Leaving out one driver must not hide the others, so this status continues the loop, while
    // other failures end it.
    if (status == ZERR_NOT_CAPABLE) continue;
    if (status != ZERR_OK) return status;
    if (version == 0) continue;
    add_line(dialog, kModules,
             library_string(kFirstDriver + static_cast<UINT>(i)) + kSeparator + version_text(static_cast<WORD>(version)));
  }
  return ZERR_OK;
}

// Asks one module of the chain for a text and adds it as a line after the given indent. Unlike
// text_of, it treats any status other than success as a failure, and then no line is added.
ZERR module_text(HWND dialog, ZPMHandle module, DWORD id, DWORD room, const char* indent) {
  std::vector<char> text(room, '\0');
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text.data()), room)) {
    return status;
  }
  // Ends the text inside the buffer even if the module filled all of it.
  text[room - 1] = '\0';
  add_line(dialog, kModules, indent + std::string(text.data()));
  return ZERR_OK;
}

ZERR module_revisions(HWND dialog, HANDLE session) {
  DWORD scheduler = 0;
  if (ZERR status = read_number(session, ZVS_hScheduler, &scheduler)) return status;
  // A session without a scheduler has no modules to list, which is not an error.
  if (scheduler == 0) return ZERR_OK;
  const auto chain = static_cast<ZPMHandle>(scheduler);
  DWORD count = 0;
  // The count and the handles are asked from the chain's own handle; the texts below are asked
  // from the handle of each module.
  if (ZERR status = ZPM_CallProcessProc(chain, ZPM_MSG_GET, kProcessCount, 0, reinterpret_cast<DWORD_PTR>(&count),
                                        sizeof count)) {
    return status;
  }
  for (DWORD i = 0; i < count; ++i) {
    DWORD handle = 0;
    if (ZERR status = ZPM_CallProcessProc(chain, ZPM_MSG_GET, kProcessHandle, static_cast<LONG>(i),
                                          reinterpret_cast<DWORD_PTR>(&handle), sizeof handle)) {
      return status;
    }
    const auto module = static_cast<ZPMHandle>(handle);
    // The description stands unindented as a heading, with the file name and version indented
    // below it. A failure in between leaves the lines already added in the list.
    if (ZERR status = module_text(dialog, module, ZPM_SET_DESCRIPTION, kNameRoom, "")) return status;
    if (ZERR status = module_text(dialog, module, ZPM_SET_FILENAME, kFileRoom, kIndent)) return status;
    if (ZERR status = module_text(dialog, module, ZPM_SET_VERSION_TEXT, kNameRoom, kIndent)) return status;
  }
  return ZERR_OK;
}

// Rebuilds both lists for the source that the combo shows. It runs at loading and again on each
// change of the selection, so it starts by emptying the lists and takes the source from the
// combo's text.
ZERR source_rule(HWND dialog, HANDLE session) {
  // Both guards come before the reset, so that emptying the lists is not drawn either.
  Filling versions(dialog, kModules);
  Filling engines(dialog, kEngines);
  send(dialog, kModules, LB_RESETCONTENT);
  send(dialog, kEngines, LB_RESETCONTENT);
  library_versions(dialog);
  // Without a configuration file there are no sources to look up, and only the library versions
  // are shown.
  if (!ZDAcbCfgPresent()) return ZERR_OK;
  const std::vector<std::string> names = source_names(session);
  // A session without sources still gets its module list. The combo then holds only a placeholder
  // text, which must not be looked up as a name.
  if (!names.empty()) {
    char chosen[kNameRoom] = "";
    ZDGetComboText(dialog, kSources, chosen, sizeof chosen);
    LONG index = -1;
    for (size_t i = 0; i < names.size() && index < 0; ++i) {
      // The names were read with the same room as chosen, so a name that was cut still compares
      // equal. Of two sources with the same name, the first is taken.
      if (names[i] == chosen) index = static_cast<LONG>(i);
    }
    if (index < 0) return ZERR_NOT_CAPABLE;
    bool module = false;
    if (ZERR status = source_engines(dialog, session, index, &module)) return status;
    // The driver versions are listed for board sources only; a module source goes straight on to
    // the scheduler's modules.
    if (!module) {
      if (ZERR status = driver_versions(dialog, session)) return status;
    }
  }
  return module_revisions(dialog, session);
}

// ---- The loader -------------------------------------------------------------------

void only_item(HWND dialog, const std::string& text) {
  send(dialog, kSources, CB_RESETCONTENT);
  send(dialog, kSources, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  send(dialog, kSources, CB_SETCURSEL, 0);
  // With a single fixed text there is nothing to choose, so the combo is disabled.
  ZDEnableItem(dialog, kSources, FALSE);
}

// A handle that is not a session: a print handle shows its device.
void load_other(HWND dialog, HANDLE handle) {
  // A handle that is neither a session nor a print handle is still accepted: the combo is disabled
  // without an entry, and the dialog opens with the caller's texts.
  if (ZVPrintValidateHandle(handle) != ZERR_OK) {
    ZDEnableItem(dialog, kSources, FALSE);
    return;
  }
  ZERR status = ZERR_OK;
  // The status is not looked at, so a device name that cannot be read does not keep the dialog
  // from opening.
  only_item(dialog, text_of(handle, ZVP_szDevice, 0, kDeviceRoom, &status));
}

ZERR load_session(HWND dialog, HANDLE session) {
  // The missing file is shown as the only entry, with its status text cut to 35 characters, and
  // loading succeeds. source_rule is not called, so this path adds no lines to the two lists.
  if (!ZDAcbCfgPresent()) {
    char text[256] = "";
    ZCLGetZERRStatusText(kNoConfigFile, text, sizeof text, nullptr);
    only_item(dialog, std::string(text).substr(0, kStatusRoom));
    return ZERR_OK;
  }
  const std::vector<std::string> names = source_names(session);
  send(dialog, kSources, CB_RESETCONTENT);
  for (const std::string& name : names) send(dialog, kSources, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (names.empty()) send(dialog, kSources, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library_string(kNoSourceText).c_str()));
  char active[kNameRoom] = "";
  read_text(session, ZVS_szActiveSource, active, sizeof active);
  // Searching from -1 covers the whole list from its first entry, and the whole text has to match,
  // so a source whose name only begins with the active one is not picked.
  const LRESULT found = send(dialog, kSources, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(active));
  // When there is no active source, or it is not in the list, the first entry is selected. With no
  // sources that is the placeholder text.
  send(dialog, kSources, CB_SETCURSEL, static_cast<WPARAM>(found != CB_ERR && active[0] != '\0' ? found : 0));
  ZDEnableItem(dialog, kSources, names.size() > 1);
  // The selection must be made before this call, since source_rule reads the chosen name from the
  // combo.
  return source_rule(dialog, session);
}

ZERR load(HWND dialog, ZDDialogRequest& r) {
  if (r.handle == 0) return ZERR_BAD_HANDLE;
  // An empty text from the caller leaves the one the dialog already has; the same holds for
  // product and version.
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  if (r.product[0] != '\0') ZDSetItemText(dialog, kProduct, r.product);
  if (r.version[0] != '\0') ZDSetItemText(dialog, kVersion, r.version);
  if (ZVBoardValidateHandle(r.handle) != ZERR_OK) {
    load_other(dialog, r.handle);
  } else if (ZERR status = load_session(dialog, r.handle)) {
    return status;
  }
  // Reached only when loading succeeded; a failed load returns before OK is enabled.
  ZDEnableItem(dialog, IDOK, TRUE);
  return ZERR_OK;
}

// ---- The save rule ------------------------------------------------------------------

class File {
 public:
  // The file is opened without sharing, and an existing one is emptied. Whether it could be opened
  // is told only by ok, which has to be asked before the first line is written.
  explicit File(LPCSTR path)
      : handle_(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0)) {}
  ~File() {
    if (ok()) CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The line and a carriage return.
  bool line(const std::string& text) {
    const std::string out = text + "\r";
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked, as on a full disk, also counts as
    // failed.
    return WriteFile(handle_, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
           written == out.size();
  }

 private:
  HANDLE handle_;
};

std::string list_text(HWND dialog, INT id, LRESULT index, bool* ok) {
  const LRESULT length = send(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index));
  *ok = length != LB_ERR;
  // LB_ERR is -1, which would make the buffer below zero bytes long, so the function leaves before
  // it is created.
  if (!*ok) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  *ok = send(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) != LB_ERR;
  return text.data();
}

bool write_list(File& file, HWND dialog, INT id) {
  const LRESULT count = send(dialog, id, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    bool ok = false;
    const std::string text = list_text(dialog, id, i, &ok);
    // The first item that cannot be read or written ends the list, and the result tells save_rule
    // not to go on.
    if (!ok || !file.line(text)) return false;
  }
  return true;
}

// Writes what the dialog shows into a text file the user names; the
// outcome is not reported.
void save_rule(HWND dialog) {
  char path[MAX_PATH] = "*.txt";
  char title[MAX_PATH] = "";
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  // The filter is a list of zero-separated pairs closed by an empty string. The literal's own
  // terminator after the written \0 supplies that second zero.
  static constexpr char kFilter[] = "Text Files (*.txt)\0*.txt\0";
  if (ZDSaveFileDialog(dialog, path, sizeof path, title, sizeof title, windows, kFilter, "txt", kSaveFlags) !=
      ZERR_OK) {
    return;
  }
  // The result is ignored, because the chosen file need not exist yet.
  DeleteFileA(path);
  File file(path);
  if (!file.ok()) return;
  const LRESULT selected = send(dialog, kSources, CB_GETCURSEL);
  if (selected == CB_ERR) return;
  std::vector<char> source(static_cast<size_t>(send(dialog, kSources, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected))) + 1,
                           '\0');
  send(dialog, kSources, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(source.data()));
  if (!file.line(source.data())) return;
  // The file holds the source name, then the engines, then the versions and modules; the last list
  // is written only if the engines were written completely.
  if (write_list(file, dialog, kEngines)) write_list(file, dialog, kModules);
}

BOOL command(HWND dialog, WPARAM wParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  if (id == kModules || id == kEngines) {
    // The two lists are for reading only: a notification from either clears the selection and
    // moves the focus to OK.
    send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(-1));
    SetFocus(GetDlgItem(dialog, IDOK));
    return TRUE;
  }
  if (id == kSources && HIWORD(wParam) == CBN_SELCHANGE) {
    // The status is not shown here. If the rule fails, the lists keep the lines that were added up
    // to that point.
    if (const ZDDialogRequest* r = request_of(dialog)) source_rule(dialog, r->handle);
    return TRUE;
  }
  if (id == kSave) {
    save_rule(dialog);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, ZERR_BAD_HANDLE);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, nullptr);
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Notifications that arrive while no request is attached to the dialog are not handled
        // here, since command needs the request's session handle.
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        handled = command(dialog, wParam);
      }
      break;
  }
  // The single | evaluates both sides, so the default handling runs even for a message that was
  // handled above; with || it would be skipped.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
