// CZcmAccelDlg, "Accelerator Properties": the engine type, I/O address,
// interrupt and logging of one engine.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources.h"
#include "wizard.h"
#include "zcm_app.h"

namespace zcm {
namespace {

// Both address tables are already in ascending text order, and other code selects from them by
// position: entry 5 here is "2d0", while in kIoOthers entry 3 is "300" and entry 5 is "380".
// Adding or moving an entry shifts those defaults.
constexpr const char* kIoForTX3080[] = {"280", "290", "2a0", "2b0", "2c0", "2d0"};
constexpr const char* kIoOthers[] = {"280", "2a0", "2c0", "300", "340", "380", "3c0"};
constexpr const char* kInterrupts[] = {"3", "5", "6", "9", "10", "11", "12", "15", "-1"};

// Lives on RunAccelDialog's stack while the dialog runs. The record is a working copy; others is
// the caller's list, which in edit mode still holds the unedited original.
struct AccelDlg {
  ZcmEngineRecord* record;
  bool edit;
  bool changed = false;
  const std::vector<ZcmEngineRecord>* others;
};

// Null until WM_INITDIALOG has stored the pointer, because a dialog gets some messages before that
// one.
AccelDlg* state_of(HWND dialog) { return reinterpret_cast<AccelDlg*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

LRESULT combo(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wparam, lparam);
}

// Gives an empty string when nothing is selected. CB_GETLBTEXT takes no buffer size, so an entry
// must stay below 64 characters.
std::string combo_text(HWND dialog, int id) {
  int index = static_cast<int>(combo(dialog, id, CB_GETCURSEL));
  char text[64] = {};
  if (index >= 0) combo(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Reads the code stored with the entry, so the result does not depend on the order of the list; 0
// means no selection.
WORD chosen_code(HWND dialog) {
  int index = static_cast<int>(combo(dialog, kEngineType, CB_GETCURSEL));
  return index < 0 ? 0 : static_cast<WORD>(combo(dialog, kEngineType, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

// Emptying the list also drops its selection, so the caller has to choose an address afterwards.
void fill_io(HWND dialog, WORD code) {
  combo(dialog, kIoAddress, CB_RESETCONTENT);
  if (code == 6)
    for (const char* io : kIoForTX3080) combo(dialog, kIoAddress, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(io));
  else
    for (const char* io : kIoOthers) combo(dialog, kIoAddress, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(io));
}

// CB_SELECTSTRING accepts the first entry that begins with the text, ignoring case, and leaves the
// selection as it was when none does.
void select_text(HWND dialog, int id, const char* text) {
  combo(dialog, id, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

void on_init(HWND dialog, AccelDlg& s) {
  SetDlgItemTextA(dialog, kGroup, s.record->name);
  for (const BoardModel& model : kModels) {
    if (!model.offered) continue;
    int at = static_cast<int>(combo(dialog, kEngineType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(model.name)));
    // The code goes to the position CB_ADDSTRING returned, which stays right even if the combo
    // sorts its entries.
    combo(dialog, kEngineType, CB_SETITEMDATA, static_cast<WPARAM>(at), model.code);
  }
  // A model the list does not offer (TX6000, TX6020) is shown for this
  // engine and kept unless the operator chooses another.
  if (s.edit && combo(dialog, kEngineType, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(s.record->model)) < 0 && s.record->model[0] != '\0') {
    int at =
        static_cast<int>(combo(dialog, kEngineType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.record->model)));
    combo(dialog, kEngineType, CB_SETITEMDATA, static_cast<WPARAM>(at), s.record->cfg.boardType);
  }
  for (const char* irq : kInterrupts) combo(dialog, kInterrupt, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(irq));
  combo(dialog, kBusType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ISA"));
  if (s.edit) {
    select_text(dialog, kEngineType, s.record->model);
    // The type must be selected first, since it decides which addresses are listed, and the
    // address can only be selected once they are.
    fill_io(dialog, chosen_code(dialog));
    char io[16], irq[16];
    std::snprintf(io, sizeof io, "%x", static_cast<unsigned>(s.record->cfg.ioBase));
    std::snprintf(irq, sizeof irq, "%d", static_cast<int>(s.record->cfg.irq));
    select_text(dialog, kIoAddress, io);
    // The exact search matters here: a prefix search for interrupt 1 would settle on "10". When
    // nothing matches, the -1 passed on clears the selection.
    combo(dialog, kInterrupt, CB_SETCURSEL,
          static_cast<WPARAM>(combo(dialog, kInterrupt, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(irq))));
    CheckDlgButton(dialog, kLogging, s.record->log ? BST_CHECKED : BST_UNCHECKED);
  } else {
    combo(dialog, kEngineType, CB_SETCURSEL, 7);
    fill_io(dialog, chosen_code(dialog));
    // Position 5 is "2d0" for board code 6 and "380" for the others.
    combo(dialog, kIoAddress, CB_SETCURSEL, 5);
    combo(dialog, kInterrupt, CB_SETCURSEL, 5);
  }
  select_text(dialog, kBusType, "ISA");
}

// OK: refuses an I/O address or interrupt another editable engine has.
void on_ok(HWND dialog, AccelDlg& s) {
  std::string io_text = combo_text(dialog, kIoAddress);
  std::string irq_text = combo_text(dialog, kInterrupt);
  DWORD io = static_cast<DWORD>(std::strtoul(io_text.c_str(), nullptr, 16));
  LONG irq = static_cast<LONG>(std::strtol(irq_text.c_str(), nullptr, 10));
  for (const ZcmEngineRecord& other : *s.others) {
    // The engine being edited is in the list too and must not clash with itself. Names identify it
    // because refresh numbers the engines without repeats.
    if (std::strcmp(other.name, s.record->name) == 0) continue;
    // An interrupt of -1 may be shared, an address never: two engines at 280 and 2a0 may both have
    // -1, but two at 280 are refused.
    if (other.cfg.ioBase == io || (other.cfg.irq == irq && irq != -1)) {
      MessageBoxA(dialog, ZcmString(17).c_str(), nullptr, MB_OK | MB_ICONWARNING);
      return;
    }
  }
  // Nothing is stored until every engine has passed the check, so a refusal leaves the record as
  // it was and the dialog open.
  s.record->cfg.ioBase = io;
  s.record->cfg.irq = irq;
  WORD code = chosen_code(dialog);
  std::snprintf(s.record->model, sizeof s.record->model, "%s", combo_text(dialog, kEngineType).c_str());
  s.record->cfg.boardType = code;
  s.record->log = IsDlgButtonChecked(dialog, kLogging) == BST_CHECKED ? 1 : 0;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK accel_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lparam);
    on_init(dialog, *reinterpret_cast<AccelDlg*>(lparam));
    return TRUE;
  }
  AccelDlg* s = state_of(dialog);
  if (s == nullptr || message != WM_COMMAND) return FALSE;
  int id = LOWORD(wparam);
  int code = HIWORD(wparam);
  // Selections made by the program send no CBN_SELENDOK, so filling the dialog in on_init does not
  // count as a change.
  if (id == kEngineType && code == CBN_SELENDOK) {
    WORD chosen = chosen_code(dialog);
    fill_io(dialog, chosen);
    // The old address may not be in the new list, so a default is chosen: "2d0" for code 6,
    // otherwise "300".
    combo(dialog, kIoAddress, CB_SETCURSEL, chosen == 6 ? 5 : 3);
    s->changed = true;
  } else if ((id == kIoAddress || id == kInterrupt) && code == CBN_SELENDOK) {
    s->changed = true;
  } else if (id == kLogging && code == BN_CLICKED) {
    s->changed = true;
  } else if (id == IDOK) {
    on_ok(dialog, *s);
  } else if (id == IDCANCEL) {
    s->changed = false;
    EndDialog(dialog, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool RunAccelDialog(HWND parent, ZcmEngineRecord& record, bool edit, const std::vector<ZcmEngineRecord>& others) {
  ZcmEngineRecord working = record;
  AccelDlg state{&working, edit, false, &others};
  INT_PTR result = DialogBoxParamA(ZcmInstance(), MAKEINTRESOURCE(kAccelDialog), parent, accel_proc,
                                   reinterpret_cast<LPARAM>(&state));
  // An edit confirmed without touching a control counts as no change, but a new engine may be
  // accepted with its defaults. A dialog that could not be created does not return IDOK and ends
  // here as well.
  if (result != IDOK || (edit && !state.changed)) return false;
  record = working;
  return true;
}

}  // namespace zcm
