// The module's Select Scanner (resource 2301): the scanner make and model of
// the scanner database and the primary and secondary accelerators of the
// board configuration, written to "Zivra200.ini" and to the module's own
// settings. With uActiveDialog 4 it only shows them.

#include <cstring>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "dialogs/dialogs.h"
#include "scripts/script_generate.h"
#include "tilda310.h"
#include "zdhelpers.h"

namespace trn {
namespace {

using namespace select_scanner;

constexpr char kDefaults[] = "Defaults";
constexpr char kMakesKey[] = "Scanner Makes";
constexpr char kNone[] = "None";
constexpr char kTx460[] = "TX460";
constexpr ZERR kNoConfigFile = -61;
constexpr ZERR kNoMainIni = -107;
constexpr ZERR kConfigEnd = -31739;
constexpr ZERR kCancelled = -52;
constexpr DWORD kSoftwareEngine = 0x1000;
constexpr LONG kMostRecords = 100;
constexpr INT kEngineRoom = 11;  // 10 characters
constexpr INT kNameRoom = 41;    // 40 characters
constexpr INT kIniRoom = 40;     // 39 characters
constexpr INT kListRoom = 512;
constexpr DWORD kShowOnly = 4;

enum : DWORD { kBoardName = 0x401, kDummyBoard = 0x402, kMakeToken = 0x403, kModelToken = 0x404 };

// The scanner database for one step; closed again when the step ends.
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

const ZDModuleDialogRequest* request_of(HWND dialog) {
  return reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

ZERR module_text(const ZDModuleDialogRequest& r, DWORD id, std::string* out) {
  char text[kNameRoom] = "";
  const ZERR status = r.proc(r.module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text), sizeof text);
  text[sizeof text - 1] = '\0';
  *out = text;
  return status;
}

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

LRESULT send(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

std::string combo_text(HWND dialog, INT id, INT room) {
  std::vector<char> text(static_cast<size_t>(room), '\0');
  if (!GetDlgItem(dialog, id)) return {};
  ZDGetComboText(dialog, id, text.data(), room);
  return text.data();
}

void add_item(HWND dialog, INT id, const std::string& text) {
  send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool select_text(HWND dialog, INT id, const std::string& text) {
  const LRESULT index = send(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR || text.empty()) return false;
  send(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index));
  return true;
}

void fill_texts(HWND dialog, INT id, const char* texts) {
  send(dialog, id, CB_RESETCONTENT);
  for (const char* t = texts; *t != '\0'; t += std::strlen(t) + 1) add_item(dialog, id, t);
}

// ---- Make and model -------------------------------------------------------------

void make_rule(HWND dialog, const std::string& make, const std::string& model) {
  Database db;
  if (db.get() == 0) return;
  LONG makeId = 0;
  char text[kListRoom] = "";
  INT length = 0, count = 0;
  if (TIL_GetMakeIdFromName(db.get(), make.c_str(), &makeId) != ZERR_OK) {
    send(dialog, kMake, CB_SETCURSEL, 0);
    if (TIL_GetMakeIdFromDescription(db.get(), combo_text(dialog, kMake, kNameRoom).c_str(), &makeId) != ZERR_OK) {
      return;
    }
  } else if (TIL_GetMakeDescription(db.get(), makeId, text, sizeof text, &count) != ZERR_OK ||
             !select_text(dialog, kMake, text)) {
    send(dialog, kMake, CB_SETCURSEL, 0);
  }
  std::memset(text, 0, sizeof text);
  if (TIL_GetModelDescriptions(db.get(), makeId, text, sizeof text - 1, &length, &count) != ZERR_OK) text[0] = '\0';
  fill_texts(dialog, kModel, text);
  LONG modelId = 0;
  char description[kListRoom] = "";
  if (TIL_GetModelIdFromName(db.get(), makeId, model.c_str(), &modelId) != ZERR_OK ||
      TIL_GetModelDescription(db.get(), makeId, modelId, description, sizeof description, &length) != ZERR_OK ||
      !select_text(dialog, kModel, description)) {
    send(dialog, kModel, CB_SETCURSEL, 0);
  }
}

ZERR fill_makes(HWND dialog) {
  Database db;
  char makes[kListRoom] = "";
  INT length = 0, count = 0;
  const ZERR status = db.get() == 0 ? ZERR_OK : TIL_GetMakeDescriptions(db.get(), makes, sizeof makes - 1, &length,
                                                                         &count);
  if (status != ZERR_OK && status != ZERR_END_OF_FILE) return status;
  fill_texts(dialog, kMake, makes);
  return ZERR_OK;
}

bool two_boards(HWND dialog) {
  Database db;
  BOOL two = FALSE;
  if (db.get() != 0) TIL_Get2BoardStatus(db.get(), combo_text(dialog, kModel, kNameRoom).c_str(), &two);
  return two != FALSE;
}

// ---- The accelerators ---------------------------------------------------------------

// The hardware engines of records 0 to 99; TX460 boards are left out.
ZERR engine_names(std::vector<std::string>* names) {
  for (LONG index = 0; index < kMostRecords; ++index) {
    AcbCfgRecord record;
    const ZERR status = zrq::scripts::read_cfg_record(index, &record);
    if (status == ZERR_END_OF_FILE || status == kConfigEnd) break;
    if (status == -32440 || status == ZERR_BAD_PARAM) continue;
    if (status != ZERR_OK) return status;
    if (std::strcmp(record.szEngine, kTx460) == 0 || std::strcmp(record.szModel, kTx460) == 0) continue;
    if ((record.modelCode & kSoftwareEngine) == 0) names->push_back(record.szEngine);
  }
  return ZERR_OK;
}

void enable_by_content(HWND dialog, INT id, INT label) {
  const bool filled = send(dialog, id, CB_GETCOUNT) > 0;
  ZDEnableItem(dialog, id, filled);
  ZDEnableItem(dialog, label, filled);
}

void remove_all(HWND dialog, INT id, const std::string& text) {
  for (;;) {
    const LRESULT index = send(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) return;
    send(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(index));
  }
}

ZERR accelerator_rule(HWND dialog, const ZDModuleDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  std::string primary = combo_text(dialog, kPrimary, kEngineRoom);
  std::string secondary = combo_text(dialog, kSecondary, kEngineRoom);
  if (primary.empty() && module_text(r, kBoardName, &primary) != ZERR_OK) primary.clear();
  if (primary.empty()) primary = ini_text(ini, "Board1");
  if (secondary.empty() && module_text(r, kDummyBoard, &secondary) != ZERR_OK) secondary.clear();
  if (secondary.empty()) secondary = ini_text(ini, "Board2");
  std::vector<std::string> names;
  if (ZERR status = engine_names(&names)) return status;
  const bool two = two_boards(dialog);
  send(dialog, kPrimary, CB_RESETCONTENT);
  send(dialog, kSecondary, CB_RESETCONTENT);
  for (const std::string& name : names) add_item(dialog, kPrimary, name);
  if (two) {
    add_item(dialog, kSecondary, kNone);
    for (const std::string& name : names) add_item(dialog, kSecondary, name);
  }
  enable_by_content(dialog, kPrimary, kPrimaryLabel);
  enable_by_content(dialog, kSecondary, kSecondaryLabel);
  if (!select_text(dialog, kPrimary, primary)) send(dialog, kPrimary, CB_SETCURSEL, 0);
  if (two) {
    const std::string chosen = combo_text(dialog, kPrimary, kEngineRoom);
    if (!chosen.empty()) remove_all(dialog, kSecondary, chosen);
    if (!select_text(dialog, kSecondary, secondary.empty() ? kNone : secondary)) {
      send(dialog, kSecondary, CB_SETCURSEL, 0);
    }
  }
  return ZERR_OK;
}

// The information list stays empty; each chosen accelerator must still be
// an engine of the configuration.
ZERR information_rule(HWND dialog) {
  std::vector<std::string> names;
  ZERR status = engine_names(&names);
  send(dialog, kInformation, LB_RESETCONTENT);
  for (INT id : {kPrimary, kSecondary}) {
    if (status != ZERR_OK) break;
    const std::string name = combo_text(dialog, id, kEngineRoom);
    if (name.empty() || name == kNone) continue;
    bool found = false;
    for (const std::string& n : names) found = found || n == name;
    if (!found) status = -32440;
  }
  ZDEnableItem(dialog, kInformationLabel, send(dialog, kInformation, LB_GETCOUNT) > 0);
  send(dialog, kInformation, LB_SETCURSEL, static_cast<WPARAM>(-1));
  return status;
}

// ---- Opening, OK and the commands -----------------------------------------------------

void show_only_rule(HWND dialog, bool showOnly) {
  const INT combos[] = {kMake, kModel, kPrimary, kSecondary};
  const INT edits[] = {kMakeEdit, kModelEdit, kPrimaryEdit, kSecondaryEdit};
  for (size_t i = 0; i < std::size(combos); ++i) {
    if (showOnly) SetDlgItemTextA(dialog, edits[i], combo_text(dialog, combos[i], kListRoom).c_str());
    ZDShowItem(dialog, combos[i], !showOnly);
    ZDShowItem(dialog, edits[i], showOnly);
  }
  if (showOnly) {
    ZDEnableItem(dialog, IDOK, FALSE);
    ZDEnableItem(dialog, kInformation, FALSE);
  }
}

bool configured() {
  AcbCfgRecord record;
  for (LONG index = 0; index < kMostRecords; ++index) {
    const ZERR status = zrq::scripts::read_cfg_record(index, &record);
    if (status == ZERR_OK) return true;
    if (status == ZERR_END_OF_FILE || status == kConfigEnd || status == kNoConfigFile) return false;
  }
  return false;
}

ZERR load(HWND dialog, const ZDModuleDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  if (!configured()) return kNoConfigFile;
  std::string make, model;
  if (ZERR status = module_text(r, kMakeToken, &make)) return status;
  if (ZERR status = module_text(r, kModelToken, &model)) return status;
  SetWindowTextA(dialog, "Select Scanner");
  if (make.empty()) make = ini_text(ini, kMakesKey);
  if (model.empty()) model = ini_text(ini, make.c_str());
  if (ZERR status = fill_makes(dialog)) return status;
  make_rule(dialog, make, model);
  if (ZERR status = accelerator_rule(dialog, r)) return status;
  DWORD active = 0;
  if (ZERR status = r.proc(r.module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, 0, reinterpret_cast<DWORD_PTR>(&active),
                           sizeof active)) {
    return status;
  }
  show_only_rule(dialog, active == kShowOnly);
  return information_rule(dialog);
}

ZERR set_text(const ZDModuleDialogRequest& r, DWORD id, const std::string& text) {
  return r.proc(r.module, ZPM_MSG_SET, id, 0, reinterpret_cast<DWORD_PTR>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
}

ZERR save(HWND dialog, const ZDModuleDialogRequest& r) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  const std::string primary = combo_text(dialog, kPrimary, kEngineRoom);
  std::string secondary = combo_text(dialog, kSecondary, kEngineRoom);
  char make[kNameRoom] = "", model[kNameRoom] = "";
  const bool two = two_boards(dialog);
  {
    Database db;
    if (db.get() == 0) return ZERR_FILE_NOT_FOUND;
    LONG makeId = 0, modelId = 0;
    INT length = 0;
    const std::string makeDesc = combo_text(dialog, kMake, kNameRoom);
    const std::string modelDesc = combo_text(dialog, kModel, kNameRoom);
    if (ZERR status = TIL_GetMakeIdFromDescription(db.get(), makeDesc.c_str(), &makeId)) return status;
    if (ZERR status = TIL_GetMakeName(db.get(), makeId, make, sizeof make, &length)) return status;
    if (ZERR status = TIL_GetModelIdFromDescription(db.get(), makeId, modelDesc.c_str(), &modelId)) return status;
    if (ZERR status = TIL_GetModelName(db.get(), makeId, modelId, model, sizeof model, &length)) return status;
  }
  if (!two || zv::equal_ignore_case(secondary, kNone)) secondary.clear();
  const struct {
    LPCSTR key;
    const char* value;
  } keys[] = {{"Board1", primary.c_str()}, {"Board2", secondary.c_str()}, {kMakesKey, make}, {make, model}};
  for (const auto& k : keys) {
    if (!WritePrivateProfileStringA(kDefaults, k.key, k.value, ini.c_str())) return ZERR_WRITE;
  }
  const std::string config = primary + ";" + make + ";" + model + ";";
  const struct {
    DWORD id;
    const std::string& value;
  } settings[] = {{kMakeToken, make}, {kModelToken, model}, {kBoardName, primary}, {kDummyBoard, secondary},
                  {kConfigStr, config}};
  for (const auto& s : settings) {
    if (ZERR status = set_text(r, s.id, s.value)) return status;
  }
  return ZERR_OK;
}

void make_changed(HWND dialog, const ZDModuleDialogRequest& r) {
  char make[kNameRoom] = "";
  TILStringToIniEntry(kMakesKey, combo_text(dialog, kMake, kNameRoom).c_str(), make, sizeof make);
  std::string ini;
  if (main_ini(&ini) != ZERR_OK) return;
  make_rule(dialog, make, ini_text(ini, make));
  accelerator_rule(dialog, r);
  information_rule(dialog);
}

BOOL command(HWND dialog, WPARAM wParam) {
  const ZDModuleDialogRequest* r = request_of(dialog);
  if (r == nullptr) return FALSE;
  const auto id = static_cast<INT>(LOWORD(wParam));
  switch (id) {
    case IDOK:
      // OK saves before it ends: a failing write is shown and the dialog stays.
      if (ZERR status = save(dialog, *r)) {
        ZDStatusBox(status);
      } else {
        EndDialog(dialog, ZERR_OK);
      }
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, kCancelled);
      return TRUE;
    case kInformation:
      send(dialog, kInformation, LB_SETCURSEL, static_cast<WPARAM>(-1));
      SetFocus(GetDlgItem(dialog, IDOK));
      return TRUE;
    default: break;
  }
  if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
  if (id == kMake) {
    make_changed(dialog, *r);
  } else if (id == kModel || id == kPrimary || id == kSecondary) {
    accelerator_rule(dialog, *r);
    information_rule(dialog);
  } else {
    return FALSE;
  }
  return TRUE;
}

INT_PTR CALLBACK SelectScannerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* r = reinterpret_cast<const ZDModuleDialogRequest*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const ZERR status = r != nullptr ? load(dialog, *r) : ZERR_BAD_POINTER;
      if (status != ZERR_OK) {
        EndDialog(dialog, status);
      } else {
        ZDCenterWindow(dialog, 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      return command(dialog, wParam);
    default:
      return FALSE;
  }
}

}  // namespace

ZERR select_scanner_dialog(TrnInstance& self, ZPMProcessProc proc) {
  return ZDModuleDialog(&self, proc, SelectScannerProc, GetFocus(), kDialog, 0);
}

}  // namespace trn
