// The shared part of Select Scanner: what the dialog library's build and the
// board module's build do alike.

#include "board/scanner_choice.h"

#include <cstring>
#include <iterator>

#include "ascii_case.h"
#include "tilda310.h"

namespace zvdlg::scanner_choice {
namespace {

// Fills, links and saves the four combo boxes of the dialog, whose current texts are the only
// choice kept between calls. fill loads the makes, make_rule the models of one make and
// accelerator_rule the two engine lists, in this order because each reads what the one before left
// selected. command runs the same rules again from the changed combo on. save turns the shown
// descriptions back into database names, writes the main ini and only then calls the host.
constexpr ZERR kNoMainIni = -107;  // "Zivra200.ini" cannot be named or is missing
constexpr char kDefaults[] = "Defaults";
constexpr char kMakesKey[] = "Scanner Makes";
constexpr char kNone[] = "None";
constexpr INT kEngineRoom = 11;  // 10 characters
constexpr INT kNameRoom = 41;    // 40 characters
constexpr INT kIniRoom = 40;     // 39 characters
constexpr INT kListRoom = 512;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr DWORD kReadOnly = kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// The scanner database for one rule; closed again when the rule ends.
class Database {
 public:
  Database() {
    // A failed start leaves the handle 0, which the rules below test for and the destructor does
    // not close.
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

std::string ini_text(const std::string& ini, LPCSTR key) {
  char text[kIniRoom] = "";
  GetPrivateProfileStringA(kDefaults, key, "", text, sizeof text, ini.c_str());
  return text;
}

LRESULT send(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

// Fills a combo from a list of NUL-ended texts.
void fill_texts(HWND dialog, INT id, const char* texts) {
  send(dialog, id, CB_RESETCONTENT);
  // An empty text ends the list: A NUL B NUL NUL adds A and B, and a buffer that starts with NUL
  // adds nothing. The buffer must therefore hold one NUL past its last text.
  for (const char* t = texts; *t != '\0'; t += std::strlen(t) + 1) add_item(dialog, id, t);
}

// Deletes until the search finds nothing, since the list can hold a name more than once. Each
// search covers the whole list.
void remove_all(HWND dialog, INT id, const std::string& text) {
  for (;;) {
    const LRESULT index = send(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) return;
    send(dialog, id, CB_DELETESTRING, static_cast<WPARAM>(index));
  }
}

void enable_by_content(HWND dialog, INT id, INT label) {
  const bool filled = send(dialog, id, CB_GETCOUNT) > 0;
  ZDEnableItem(dialog, id, filled);
  ZDEnableItem(dialog, label, filled);
}

ZERR fill_makes(HWND dialog) {
  Database db;
  char makes[kListRoom] = "";
  INT length = 0, count = 0;
  // Without a database the combo is merely emptied. The size is one less than the buffer, so the
  // last zero byte stays to end the list.
  const ZERR status =
      db.get() == 0 ? ZERR_OK : TIL_GetMakeDescriptions(db.get(), makes, sizeof makes - 1, &length, &count);
  if (status != ZERR_OK && status != ZERR_END_OF_FILE) return status;
  fill_texts(dialog, kMake, makes);
  return ZERR_OK;
}

// The make rule: the make's models, the make and the model selected (the
// first of each that the database does not know).
void make_rule(HWND dialog, const std::string& make, const std::string& model) {
  Database db;
  if (db.get() == 0) return;
  LONG makeId = 0;
  char text[kListRoom] = "";
  INT length = 0, count = 0;
  // The make comes in as a database name but the combo shows descriptions, so the id links the
  // two. For an unknown name the first make is selected and its id looked up from the text now
  // shown.
  if (TIL_GetMakeIdFromName(db.get(), make.c_str(), &makeId) != ZERR_OK) {
    select_first(dialog, kMake);
    if (TIL_GetMakeIdFromDescription(db.get(), combo_text(dialog, kMake, kNameRoom).c_str(), &makeId) != ZERR_OK) {
      return;
    }
  } else if (TIL_GetMakeDescription(db.get(), makeId, text, sizeof text, &count) != ZERR_OK ||
             !select_text(dialog, kMake, text)) {
    select_first(dialog, kMake);
  }
  // The buffer may hold the make's description, and leftovers behind a shorter list could be read
  // as more models by fill_texts.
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

void make_changed(HWND dialog, ScannerChoiceHost& host) {
  char make[kNameRoom] = "";
  // The converted description serves twice: as the make name for make_rule and as the ini key
  // under which the model for that make is looked up.
  TILStringToIniEntry(kMakesKey, combo_text(dialog, kMake, kNameRoom).c_str(), make, sizeof make);
  std::string ini;
  if (main_ini(&ini) != ZERR_OK) return;
  make_rule(dialog, make, ini_text(ini, make));
  accelerator_rule(dialog, host);
  host.information_rule(dialog);
}

}  // namespace

// Each combo and its read-only edit lie at the same place, such as 90, 7 for the make, and both
// start visible, so show_only_rule has to hide one of each pair.
const ZwinDialogItem kItems[] = {
    {"Static", "Scanner &Make:", kMakeLabel, kLabel, 0, 7, 9, 80, 8},
    {"ComboBox", "", kMake, kCombo, 0, 90, 7, 120, 80},
    {"Edit", "", kMakeEdit, kReadOnly, 0, 90, 7, 120, 12},
    {"Static", "&Scanner Model:", kModelLabel, kLabel, 0, 7, 25, 80, 8},
    {"ComboBox", "", kModel, kCombo, 0, 90, 23, 120, 80},
    {"Edit", "", kModelEdit, kReadOnly, 0, 90, 23, 120, 12},
    {"Static", "&Primary Accelerator:", kPrimaryLabel, kLabel, 0, 7, 41, 80, 8},
    {"ComboBox", "", kPrimary, kCombo, 0, 90, 39, 120, 80},
    {"Edit", "", kPrimaryEdit, kReadOnly, 0, 90, 39, 120, 12},
    {"Static", "Secondary &Accelerator:", kSecondaryLabel, kLabel, 0, 7, 57, 80, 8},
    {"ComboBox", "", kSecondary, kCombo, 0, 90, 55, 120, 80},
    {"Edit", "", kSecondaryEdit, kReadOnly, 0, 90, 55, 120, 12},
    {"Static", "Accelerator Information:", kInformationLabel, kLabel, 0, 7, 75, 120, 8},
    {"ListBox", "", kInformation, kList, 0, 7, 85, 203, 76},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 218, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab | BS_PUSHBUTTON, 0, 218, 24, 50, 14},
};

const UINT kItemCount = static_cast<UINT>(std::size(kItems));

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
  // The search ignores case. An empty text is never a match, and a failed search leaves the
  // selection as it was.
  if (index == CB_ERR || text.empty()) return false;
  send(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index));
  return true;
}

void select_first(HWND dialog, INT id) { send(dialog, id, CB_SETCURSEL, 0); }

ZERR main_ini(std::string* path) {
  char full[MAX_PATH] = "";
  if (TILZivraINIFullPath(full, sizeof full) != ZERR_OK) return kNoMainIni;
  if (GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) return kNoMainIni;
  *path = full;
  return ZERR_OK;
}

ZERR fill(HWND dialog, std::string make, std::string model, ScannerChoiceHost& host) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  // The make has to be settled first, because its name is the key of the model: with Scanner
  // Makes=X the model is the value of X.
  if (make.empty()) make = ini_text(ini, kMakesKey);
  if (model.empty()) model = ini_text(ini, make.c_str());
  if (ZERR status = fill_makes(dialog)) return status;
  make_rule(dialog, make, model);
  return accelerator_rule(dialog, host);
}

ZERR accelerator_rule(HWND dialog, ScannerChoiceHost& host) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  // The name shown now comes first, then the host's saved one, then the ini. At the start the
  // combos are empty and the saved name counts. Later a shown None is a name too, so the saved
  // secondary does not come back.
  const auto current_or = [&](INT id, int board, LPCSTR key) {
    std::string name = combo_text(dialog, id, kEngineRoom);
    if (name.empty()) name = host.saved_engine(board);
    if (name.empty()) name = ini_text(ini, key);
    return name;
  };
  // Both names are read before the lists are reset below, which would lose them.
  const std::string primary = current_or(kPrimary, 0, "Board1");
  const std::string secondary = current_or(kSecondary, 1, "Board2");
  BOOL two = FALSE;
  {
    Database db;
    if (db.get() == 0) return ZERR_OK;  // no database: nothing is filled
    TIL_Get2BoardStatus(db.get(), combo_text(dialog, kModel, kNameRoom).c_str(), &two);
  }
  std::vector<std::string> names;
  if (ZERR status = host.accelerator_names(&names)) return status;
  send(dialog, kPrimary, CB_RESETCONTENT);
  send(dialog, kSecondary, CB_RESETCONTENT);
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
    // One engine cannot be both: with A and B offered and A as primary, the secondary list is None
    // and B. A saved secondary A is then not found, and None, the first item, is selected. The
    // next run builds the list anew.
    if (!chosen.empty()) remove_all(dialog, kSecondary, chosen);
    if (!select_text(dialog, kSecondary, secondary.empty() ? kNone : secondary)) select_first(dialog, kSecondary);
  }
  const bool any = send(dialog, kPrimary, CB_GETCOUNT) > 0 || send(dialog, kSecondary, CB_GETCOUNT) > 0;
  ZDEnableItem(dialog, IDOK, any);
  return ZERR_OK;
}

void show_only_rule(HWND dialog, bool show_only) {
  const INT combos[] = {kMake, kModel, kPrimary, kSecondary};
  const INT edits[] = {kMakeEdit, kModelEdit, kPrimaryEdit, kSecondaryEdit};
  for (size_t i = 0; i < std::size(combos); ++i) {
    if (show_only) ZDSetItemText(dialog, edits[i], combo_text(dialog, combos[i], kListRoom).c_str());
    ZDShowItem(dialog, combos[i], !show_only);
    ZDShowItem(dialog, edits[i], show_only);
  }
  // OK is only disabled here, never enabled, so this has to run after accelerator_rule, which sets
  // OK by the list contents.
  if (show_only) {
    ZDEnableItem(dialog, IDOK, FALSE);
    ZDEnableItem(dialog, kInformation, FALSE);
  }
}

ZERR save(HWND dialog, ScannerChoiceHost& host) {
  std::string ini;
  if (ZERR status = main_ini(&ini)) return status;
  Choice choice;
  choice.primary = combo_text(dialog, kPrimary, kEngineRoom);
  choice.secondary = combo_text(dialog, kSecondary, kEngineRoom);
  const std::string makeDesc = combo_text(dialog, kMake, kNameRoom);
  const std::string modelDesc = combo_text(dialog, kModel, kNameRoom);
  char make[kNameRoom] = "", model[kNameRoom] = "";
  BOOL two = FALSE;
  {
    Database db;
    // Filling can do without the database, but saving cannot, since the combos hold descriptions
    // and the ini takes names. The four lookups come before the first write, so a failed one
    // leaves the ini untouched.
    if (db.get() == 0) return ZERR_FILE_NOT_FOUND;
    LONG makeId = 0, modelId = 0;
    INT length = 0;
    if (ZERR status = TIL_GetMakeIdFromDescription(db.get(), makeDesc.c_str(), &makeId)) return status;
    if (ZERR status = TIL_GetMakeName(db.get(), makeId, make, sizeof make, &length)) return status;
    if (ZERR status = TIL_GetModelIdFromDescription(db.get(), makeId, modelDesc.c_str(), &modelId)) return status;
    if (ZERR status = TIL_GetModelName(db.get(), makeId, modelId, model, sizeof model, &length)) return status;
    TIL_Get2BoardStatus(db.get(), modelDesc.c_str(), &two);
  }
  // Cleared, not skipped: the empty value overwrites an older Board2 in the ini, and
  // accelerator_rule selects None for an empty name.
  if (!two || zv::equal_ignore_case(choice.secondary, kNone)) choice.secondary.clear();
  choice.make = make;
  choice.model = model;
  const struct {
    LPCSTR key;
    const std::string& value;
  } keys[] = {{"Board1", choice.primary}, {"Board2", choice.secondary}, {kMakesKey, choice.make}, {make, choice.model}};
  // Writes made before a failing one stay in the ini, and the host's store is then not reached.
  // The last key is the make's own name, so the ini keeps one model for each make.
  for (const auto& k : keys) {
    if (!WritePrivateProfileStringA(kDefaults, k.key, k.value.c_str(), ini.c_str())) return ZERR_WRITE;
  }
  return host.store(choice);
}

BOOL command(HWND dialog, WPARAM wParam, ScannerChoiceHost& host) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  if (id == kInformation) {
    send(dialog, kInformation, LB_SETCURSEL, static_cast<WPARAM>(-1));
    SetFocus(GetDlgItem(dialog, IDOK));
    return TRUE;
  }
  if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
  if (id == kMake) {
    make_changed(dialog, host);
    return TRUE;
  }
  if (id == kModel || id == kPrimary || id == kSecondary) {
    // A new model can change whether there is a second board, and a new primary changes what the
    // secondary offers. The status is not used; the information list is refreshed in any case.
    accelerator_rule(dialog, host);
    host.information_rule(dialog);
    return TRUE;
  }
  return FALSE;
}

}  // namespace zvdlg::scanner_choice
