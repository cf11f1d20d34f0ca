// Select Scanner (dialog 3, resource 2301): the scanner make and model of
// the scanner database and the primary and secondary accelerators of the
// board configuration. Select Engine (dialog 18, resource 2900): the
// primary engine only. Both show what is known of the chosen engines and
// only show (OK disabled) while the session has an active source.

#include <cstring>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "board/engines.h"
#include "resources/resources.h"
#include "session/session_reads.h"
#include "tilda310.h"
#include "zrq/session_settings.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace pick;

constexpr char kDefaults[] = "Defaults";
constexpr char kMakesKey[] = "Scanner Makes";
constexpr char kNone[] = "None";
constexpr INT kEngineRoom = 11;  // 10 characters
constexpr INT kNameRoom = 41;    // 40 characters
constexpr INT kIniRoom = 40;     // 39 characters
constexpr INT kListRoom = 512;
constexpr LONG kInfoRecords = 10;

// The scanner database for one rule; closed again when the rule ends.
class Database {
 public:
  Database() {
    if (TILInitTilda(&handle_) != ZERR_OK) handle_ = 0;
  }
  ~Database() {
    if (handle_ != 0) TILDestroyTilda(handle_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  TILHandle get() const { return handle_; }

 private:
  TILHandle handle_ = 0;
};

ZERR main_ini(std::string* path) {
  char full[MAX_PATH] = "";
  if (TILZivraINIFullPath(full, sizeof full) != ZERR_OK) return kNoMainIni;
  if (GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) return kNoMainIni;
  *path = full;
  return ZERR_OK;
}

std::string ini_text(const std::string& ini, LPCSTR key) {
  char text[kIniRoom] = "";
  GetPrivateProfileStringA(kDefaults, key, "", text, sizeof text, ini.c_str());
  return text;
}

std::string combo_text(HWND dialog, INT combo, INT room) {
  std::vector<char> text(static_cast<size_t>(room), '\0');
  if (!GetDlgItem(dialog, combo)) return {};
  ZDGetComboText(dialog, combo, text.data(), room);
  return text.data();
}

std::string setting_text(HANDLE session, DWORD id, DWORD room) {
  std::vector<char> text(room, '\0');
  read_text(session, id, text.data(), room);
  return text.data();
}

LRESULT combo(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void add_item(HWND dialog, INT id, const std::string& text) {
  combo(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Selects the item of exactly that text; false when there is none.
bool select_text(HWND dialog, INT id, const std::string& text) {
  const LRESULT index = combo(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR || text.empty()) return false;
  combo(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index));
  return true;
}

void select_first(HWND dialog, INT id) { combo(dialog, id, CB_SETCURSEL, 0); }

// Fills a combo from a list of NUL-ended texts.
void fill_texts(HWND dialog, INT id, const char* texts) {
  combo(dialog, id, CB_RESETCONTENT);
  for (const char* t = texts; *t != '\0'; t += std::strlen(t) + 1) add_item(dialog, id, t);
}

// ---- The make rule ------------------------------------------------------------

void make_rule(HWND dialog, const std::string& make, const std::string& model) {
  Database db;
  if (db.get() == 0) return;
  LONG makeId = 0;
  char text[kListRoom] = "";
  INT length = 0, count = 0;
  if (TIL_GetMakeIdFromName(db.get(), make.c_str(), &makeId) != ZERR_OK) {
    // A make the database does not know: its first make.
    select_first(dialog, kMake);
    if (TIL_GetMakeIdFromDescription(db.get(), combo_text(dialog, kMake, kNameRoom).c_str(), &makeId) != ZERR_OK) {
      return;
    }
  } else {
    INT counter = 0;
    if (TIL_GetMakeDescription(db.get(), makeId, text, sizeof text, &counter) != ZERR_OK ||
        !select_text(dialog, kMake, text)) {
      select_first(dialog, kMake);
    }
  }
  std::memset(text, 0, sizeof text);
  if (TIL_GetModelDescriptions(db.get(), makeId, text, sizeof text - 1, &length, &count) != ZERR_OK) text[0] = '\0';
  fill_texts(dialog, kModel, text);
  LONG modelId = 0;
  char description[kListRoom] = "";
  if (TIL_GetModelIdFromName(db.get(), makeId, model.c_str(), &modelId) != ZERR_OK ||
      TIL_GetModelDescription(db.get(), makeId, modelId, description, sizeof description, &length) != ZERR_OK ||
      !select_text(dialog, kModel, description)) {
    select_first(dialog, kModel);
  }
}

// ---- The accelerator rule -------------------------------------------------------

void remove_all(HWND dialog, INT id, const std::string& text) {
  for (;;) {
    const LRESULT index = combo(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) return;
    combo(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(index));
  }
}

void enable_by_content(HWND dialog, INT id, INT label) {
  const bool filled = combo(dialog, id, CB_GETCOUNT) > 0;
  ZDEnableItem(dialog, id, filled);
  ZDEnableItem(dialog, label, filled);
}

// The hardware engines of the configuration that the request's filter
// takes; engines named "TX460" and unreadable records are passed over.
ZERR accelerator_names(const ZDDialogRequest& request, std::vector<std::string>* names) {
  std::vector<AcbCfgRecord> records(kMostRecords);
  LONG count = 0;
  if (ZERR status = ZDReadEngineRecords(kMostRecords, records.data(), &count)) return status;
  for (LONG i = 0; i < count; ++i) {
    BOOL taken = FALSE;
    ZDEngineTypeFilter(static_cast<DWORD>(request.callerValue), records[i].modelCode, &taken);
    if ((records[i].modelCode & kSoftwareEngine) == 0 && taken) names->push_back(records[i].szEngine);
  }
  return ZERR_OK;
}

std::string current_or(HWND dialog, INT id, HANDLE session, DWORD setting, const std::string& ini, LPCSTR key) {
  std::string name = combo_text(dialog, id, kEngineRoom);
  if (name.empty()) name = setting_text(session, setting, 80);
  if (name.empty()) name = ini_text(ini, key);
  return name;
}

ZERR accelerator_rule(HWND dialog, const ZDDialogRequest& request) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  const std::string primary = current_or(dialog, kPrimary, request.handle, ZVS_board0_szName, ini, "Board1");
  const std::string secondary = current_or(dialog, kSecondary, request.handle, ZVS_board1_szName, ini, "Board2");
  BOOL two = FALSE;
  {
    Database db;
    if (db.get() == 0) return ZERR_OK;
    TIL_Get2BoardStatus(db.get(), combo_text(dialog, kModel, kNameRoom).c_str(), &two);
  }
  std::vector<std::string> names;
  if (accelerator_names(request, &names) != ZERR_OK) {
    ZDStatusBox(kNoConfigFile);
    return kCorrupt;
  }
  combo(dialog, kPrimary, CB_RESETCONTENT);
  combo(dialog, kSecondary, CB_RESETCONTENT);
  for (const std::string& name : names) add_item(dialog, kPrimary, name);
  if (two) {
    add_item(dialog, kSecondary, kNone);
    for (const std::string& name : names) add_item(dialog, kSecondary, name);
  }
  enable_by_content(dialog, kPrimary, kPrimaryLabel);
  enable_by_content(dialog, kSecondary, kSecondaryLabel);
  if (!select_text(dialog, kPrimary, primary)) {
    select_first(dialog, kPrimary);
  } else {
    select_text(dialog, kSecondary, kNone);
  }
  if (two) {
    const std::string chosen = combo_text(dialog, kPrimary, kEngineRoom);
    if (!chosen.empty()) remove_all(dialog, kSecondary, chosen);
    if (!select_text(dialog, kSecondary, secondary.empty() ? kNone : secondary)) select_first(dialog, kSecondary);
  }
  const bool any = combo(dialog, kPrimary, CB_GETCOUNT) > 0 || combo(dialog, kSecondary, CB_GETCOUNT) > 0;
  ZDEnableItem(dialog, IDOK, any);
  return ZERR_OK;
}

// ---- The information rule ---------------------------------------------------------

ZERR information_rule(HWND dialog, const ZDDialogRequest& request) {
  AcbCfgRecord records[kInfoRecords];
  LONG count = 0;
  ZERR status = ZDReadEngineRecords(kInfoRecords, records, &count);
  const HWND list = GetDlgItem(dialog, kInformation);
  if (!list) return kCorrupt;
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const struct {
    INT combo;
    UINT title;
  } engines[] = {{kPrimary, kPrimaryText}, {kSecondary, kSecondaryText}};
  for (const auto& e : engines) {
    if (status != ZERR_OK) break;
    const std::string name = combo_text(dialog, e.combo, kEngineRoom);
    if (name.empty() || name == kNone) break;
    LONG index = -1;
    for (LONG i = 0; i < count && index < 0; ++i) {
      if (name == records[i].szEngine) index = i;
    }
    if (index < 0) {
      status = kBadEngine;
      break;
    }
    const std::string line = library_string(e.title) + name;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    status = ZDListBoardInfo(request.handle, list, index, FALSE, records);
  }
  ZDEnableItem(dialog, kInformationLabel, SendMessageA(list, LB_GETCOUNT, 0, 0) > 0);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  return status;
}

// ---- Select Scanner -----------------------------------------------------------------

// While the session has an active source the edits stand in the place of
// the combo boxes, and OK and the list are disabled.
void read_only_rule(HWND dialog, HANDLE session) {
  const bool active = !setting_text(session, ZVS_szActiveSource, 80).empty();
  const INT combos[] = {kMake, kModel, kPrimary, kSecondary};
  const INT edits[] = {kMakeEdit, kModelEdit, kPrimaryEdit, kSecondaryEdit};
  for (size_t i = 0; i < std::size(combos); ++i) {
    if (active) ZDSetItemText(dialog, edits[i], combo_text(dialog, combos[i], kListRoom).c_str());
    ZDShowItem(dialog, combos[i], !active);
    ZDShowItem(dialog, edits[i], active);
  }
  if (active) {
    ZDEnableItem(dialog, IDOK, FALSE);
    ZDEnableItem(dialog, kInformation, FALSE);
  }
}

ZERR load_scanner(HWND dialog, ZDDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  if (!ZDAcbCfgPresent()) return kNoConfigFile;
  std::string make = setting_text(r.handle, ZVS_szMakeToken, kNameRoom);
  std::string model = setting_text(r.handle, ZVS_szModelToken, kNameRoom);
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  if (make.empty()) make = ini_text(ini, kMakesKey);
  if (model.empty()) model = ini_text(ini, make.c_str());
  {
    Database db;
    char makes[kListRoom] = "";
    INT length = 0, count = 0;
    const ZERR status = db.get() == 0 ? ZERR_OK
                                            : TIL_GetMakeDescriptions(db.get(), makes, sizeof makes - 1, &length,
                                                                      &count);
    if (status != ZERR_OK && status != ZERR_END_OF_FILE) return status;
    fill_texts(dialog, kMake, makes);
  }
  make_rule(dialog, make, model);
  if (ZERR status = accelerator_rule(dialog, r)) return status;
  read_only_rule(dialog, r.handle);
  return information_rule(dialog, r);
}

ZERR write_text_setting(HANDLE session, DWORD id, const std::string& text, size_t room) {
  std::string cut = text.substr(0, room);
  return ZVSetSetting(session, id, reinterpret_cast<DWORD_PTR>(cut.c_str()), static_cast<DWORD>(cut.size() + 1));
}

ZERR save_scanner(HWND dialog, ZDDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  const std::string primary = combo_text(dialog, kPrimary, kEngineRoom);
  std::string secondary = combo_text(dialog, kSecondary, kEngineRoom);
  const std::string makeDesc = combo_text(dialog, kMake, kNameRoom);
  const std::string modelDesc = combo_text(dialog, kModel, kNameRoom);
  char make[kNameRoom] = "", model[kNameRoom] = "";
  BOOL two = FALSE;
  {
    Database db;
    if (db.get() == 0) return ZERR_FILE_NOT_FOUND;
    LONG makeId = 0, modelId = 0;
    INT length = 0;
    if (ZERR status = TIL_GetMakeIdFromDescription(db.get(), makeDesc.c_str(), &makeId)) return status;
    if (ZERR status = TIL_GetMakeName(db.get(), makeId, make, sizeof make, &length)) return status;
    if (ZERR status = TIL_GetModelIdFromDescription(db.get(), makeId, modelDesc.c_str(), &modelId)) return status;
    if (ZERR status = TIL_GetModelName(db.get(), makeId, modelId, model, sizeof model, &length)) return status;
    TIL_Get2BoardStatus(db.get(), modelDesc.c_str(), &two);
  }
  if (!two || zv::equal_ignore_case(secondary, kNone)) secondary.clear();
  const struct {
    LPCSTR key;
    const char* value;
  } keys[] = {{"Board1", primary.c_str()}, {"Board2", secondary.c_str()}, {kMakesKey, make}, {make, model}};
  for (const auto& k : keys) {
    if (!WritePrivateProfileStringA(kDefaults, k.key, k.value, ini.c_str())) return ZERR_WRITE;
  }
  const struct {
    DWORD id;
    const std::string value;
    size_t room;
  } settings[] = {{ZVS_szMakeToken, make, 40},
                  {ZVS_szModelToken, model, 40},
                  {ZVS_board0_szName, primary, 10},
                  {ZVS_board1_szName, secondary, 10}};
  for (const auto& s : settings) {
    if (ZERR status = write_text_setting(r.handle, s.id, s.value, s.room)) return status;
  }
  return ZERR_OK;
}

void make_changed(HWND dialog, const ZDDialogRequest& r) {
  char make[kNameRoom] = "";
  TILStringToIniEntry(kMakesKey, combo_text(dialog, kMake, kNameRoom).c_str(), make, sizeof make);
  std::string ini;
  if (main_ini(&ini) != ZERR_OK) return;
  make_rule(dialog, make, ini_text(ini, make));
  accelerator_rule(dialog, r);
  information_rule(dialog, r);
}

BOOL scanner_command(HWND dialog, WPARAM wParam) {
  const ZDDialogRequest* r = request_of(dialog);
  const auto id = static_cast<INT>(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  if (id == kInformation) {
    SendDlgItemMessageA(dialog, kInformation, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
    return TRUE;
  }
  if (code != CBN_SELCHANGE) return FALSE;
  if (id == kMake) {
    make_changed(dialog, *r);
    return TRUE;
  }
  if (id == kModel || id == kPrimary || id == kSecondary) {
    accelerator_rule(dialog, *r);
    information_rule(dialog, *r);
    return TRUE;
  }
  return FALSE;
}

// ---- Select Engine ----------------------------------------------------------------

ZERR load_engine(HWND dialog, ZDDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  if (!ZDAcbCfgPresent()) return kNoConfigFile;
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  const std::string current = setting_text(r.handle, ZVS_board0_szName, 80);
  AcbCfgRecord records[kInfoRecords];
  LONG count = 0;
  if (ZERR status = ZDReadEngineRecords(kInfoRecords, records, &count)) return status;
  combo(dialog, kEngine, CB_RESETCONTENT);
  for (LONG i = 0; i < count; ++i) {
    BOOL taken = FALSE;
    ZDEngineTypeFilter(static_cast<DWORD>(r.callerValue), records[i].modelCode, &taken);
    if ((records[i].modelCode & 0x100) != 0 && taken) add_item(dialog, kEngine, records[i].szEngine);
  }
  const LRESULT items = combo(dialog, kEngine, CB_GETCOUNT);
  if (items <= 0) {
    const std::string none = library_string(kNoEngineAvailable);
    if (none.empty()) return kCorrupt;
    add_item(dialog, kEngine, none);
    select_first(dialog, kEngine);
    ZDEnableItem(dialog, IDOK, FALSE);
  } else if (!select_text(dialog, kEngine, current)) {
    select_first(dialog, kEngine);
  }
  ZDEnableItem(dialog, kEngine, items > 1);
  if (items > 0) ZDListEngineInfo(dialog, r.handle, kEngine, kEngineInformation);
  const bool active = !setting_text(r.handle, ZVS_szActiveSource, 80).empty();
  if (active) {
    ZDSetItemText(dialog, kEngineEdit, combo_text(dialog, kEngine, kListRoom).c_str());
    ZDEnableItem(dialog, IDOK, FALSE);
  }
  ZDShowItem(dialog, kEngineEdit, active);
  ZDShowItem(dialog, kEngine, !active);
  return ZERR_OK;
}

ZERR save_engine(HWND dialog, ZDDialogRequest& r) {
  return write_text_setting(r.handle, ZVS_board0_szName, combo_text(dialog, kEngine, kEngineRoom), 10);
}

BOOL engine_command(HWND dialog, WPARAM wParam) {
  const ZDDialogRequest* r = request_of(dialog);
  const auto id = static_cast<INT>(LOWORD(wParam));
  if (id == kEngineInformation) {
    SendDlgItemMessageA(dialog, kEngineInformation, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
    return TRUE;
  }
  if (id == kEngine && HIWORD(wParam) == CBN_SELCHANGE) {
    ZDListEngineInfo(dialog, r->handle, kEngine, kEngineInformation);
    return TRUE;
  }
  return FALSE;
}

INT_PTR run(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Loader load, Loader save,
            BOOL (*command)(HWND, WPARAM)) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        handled = command(dialog, wParam);
      }
      break;
  }
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK SelectScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, load_scanner, save_scanner, scanner_command);
}

INT_PTR CALLBACK SelectBoardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, load_engine, save_engine, engine_command);
}
