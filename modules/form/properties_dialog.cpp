// The properties dialog (resource 1000, "Forms Recognition Properties"):
// the sides and options of recognition, the quality, the number of
// candidates, and the master forms with the page of each. Forms added,
// removed or given another page reach the module at once.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_access.h"
#include "dialog_ids.h"

namespace frm {
namespace {

namespace c = ids;

// Equal to kSlots, the length of the instance's per-form arrays; update_buttons disables Add once
// the list holds this many.
constexpr DWORD kMostForms = 100;
// The file dialog's status when the user backs out; add_files turns it into ZERR_OK, so no message
// is shown.
constexpr ZERR kCancelled = -52;
constexpr DWORD kFileBufferSize = 2048;
constexpr DWORD kTitleSize = 256;

// Ties each spin to its edit field. The same table serves the range calls, the notifications and
// the rows of kRows; the ZD_END row closes it.
constexpr ZDSpinPair kPairs[] = {
    {c::kCandidateSpin, c::kCandidateEdit, 3, 0}, {c::kPageSpin, c::kPageEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};
constexpr ZDButtonChoice kQualities[] = {
    {kQualityLow, c::kLow}, {kQualityNormal, c::kNormal}, {kQualityHigh, c::kHigh}, {ZD_END, 0}};

// Enabled while a side is enabled.
constexpr INT kOptions[] = {c::kHorzRegister, c::kScaleCompensate, c::kForms, c::kLow, c::kNormal, c::kHigh, c::kCandidateSpin,
                            c::kCandidateEdit, c::kQualityGroup, c::kOptionsGroup, c::kCandidateLabel, c::kFormsGroup, ZD_END};
// Kept apart from kOptions because these depend on more than the sides: selection_step enables
// them only for a selected form with more than one page.
constexpr INT kPageControls[] = {c::kPageSpin, c::kPageEdit, c::kPageLabel, ZD_END};
// Enabled while the list holds a form.
constexpr INT kCandidates[] = {c::kCandidateLabel, c::kCandidateSpin, c::kCandidateEdit, ZD_END};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool side_enabled(HWND dialog) { return checked(dialog, c::kEnableFront) || checked(dialog, c::kEnableBack); }
LRESULT list(HWND dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, c::kForms, message, wParam, lParam);
}
// fill_list gives every module slot one entry in slot order, so a list index is also a slot number
// and this count is the next free slot.
LONG form_count(HWND dialog) { return static_cast<LONG>(list(dialog, LB_GETCOUNT)); }
LONG spin_value(HWND dialog, INT spin) { return static_cast<LONG>(SendDlgItemMessageA(dialog, spin, ZDS_GETPOS, 0, 0)); }

// An entry of the list: the page, a tab and the file.
ZERR list_entry(const DialogModule& m, LONG slot, std::string* entry) {
  DWORD page = 0;
  if (ZERR status = m.number(kFormPageNumber, slot, &page)) return status;
  char name[kNameSize] = "";
  if (ZERR status = m.file_name(slot, name)) return status;
  *entry = std::to_string(page) + "\t" + name;
  return ZERR_OK;
}

// Removing needs a form and adding needs room, and both need an enabled side. With 100 forms and
// the front enabled, Add is disabled while both remove buttons work.
ZERR update_buttons(HWND dialog) {
  const bool sides = side_enabled(dialog);
  const LONG count = form_count(dialog);
  ZDEnableItem(dialog, c::kRemoveAll, sides && count > 0);
  ZDEnableItem(dialog, c::kRemove, sides && count > 0);
  ZDEnableItem(dialog, c::kAdd, sides && count < static_cast<LONG>(kMostForms));
  return ZERR_OK;
}

ZERR fill_list(HWND dialog) {
  const DialogModule m(dialog);
  DWORD count = 0;
  if (ZERR status = m.number(kFormListCount, 0, &count)) return status;
  // Read before the reset, which drops the selection. The clamp below restores it: entry 4 with
  // three forms left becomes entry 2, and no selection (-1) becomes entry 0.
  const auto kept = static_cast<LONG>(list(dialog, LB_GETCURSEL));
  list(dialog, LB_RESETCONTENT);
  for (DWORD slot = 0; slot < count; ++slot) {
    std::string entry;
    if (ZERR status = list_entry(m, static_cast<LONG>(slot), &entry)) return status;
    list(dialog, LB_INSERTSTRING, slot, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  if (count > 0) list(dialog, LB_SETCURSEL, static_cast<WPARAM>(std::clamp<LONG>(kept, 0, static_cast<LONG>(count) - 1)));
  return update_buttons(dialog);
}

// The entry of a slot written again from the module, and selected.
ZERR refresh_entry(HWND dialog, LONG slot) {
  std::string entry;
  // The text is fetched before the list is touched, so a failing read leaves the old entry in
  // place. A list box cannot change a string in place, hence the delete and insert, and the delete
  // loses the selection. LB_SETCURSEL sends no notification, so callers that need the page
  // controls updated run selection_step themselves.
  if (ZERR status = list_entry(DialogModule(dialog), slot, &entry)) return status;
  list(dialog, LB_DELETESTRING, static_cast<WPARAM>(slot));
  list(dialog, LB_INSERTSTRING, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(entry.c_str()));
  list(dialog, LB_SETCURSEL, static_cast<WPARAM>(slot));
  return ZERR_OK;
}

// The page controls follow the selected form.
ZERR selection_step(HWND dialog, INT_PTR* result) {
  const auto slot = static_cast<LONG>(list(dialog, LB_GETCURSEL));
  // These values stand when nothing is selected: the spin then gets the range 1 to 1 and the page
  // controls are disabled.
  DWORD pages = 1, page = 1;
  if (slot >= 0) {
    const DialogModule m(dialog);
    if (ZERR status = m.number(kFormPageCount, slot, &pages)) return status;
    if (ZERR status = m.number(kFormPageNumber, slot, &page)) return status;
    // A page past the form's last one goes back to 1, in the module first and then in the list.
    // Page 5 of a three-page file, for example, is stored and shown as page 1.
    if (page > pages) {
      page = 1;
      if (ZERR status = m.set(kFormPageNumber, slot, page, sizeof page)) return status;
      if (ZERR status = refresh_entry(dialog, slot)) return status;
    }
  }
  ZDEnableItems(dialog, kPageControls, slot >= 0 && side_enabled(dialog) && pages > 1);
  *result = 1;
  // The lower limit of 1 on both values keeps the range valid when the module reports 0 pages.
  return ZDSetSpinNumber(dialog, 1, static_cast<LONG>(std::max<DWORD>(pages, 1)), c::kPageSpin,
                         static_cast<LONG>(std::max<DWORD>(page, 1)), kPairs, 0);
}

// The candidate spin's range is 0 to the number of forms.
ZERR candidate_range(HWND dialog, LONG value) {
  // The value is clamped to the forms in the list, so 5 candidates with three forms become 3, and
  // an empty list leaves only 0. Call this after the list has been refilled, since the count comes
  // from the list and not from the module.
  const LONG count = form_count(dialog);
  ZDEnableItems(dialog, kCandidates, count > 0);
  return ZDSetSpinNumber(dialog, 0, count, c::kCandidateSpin, std::clamp<LONG>(value, 0, count), kPairs, 0);
}

ZERR side_step(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  ZDEnableItems(dialog, kOptions, side_enabled(dialog));
  if (ZERR status = selection_step(dialog, result)) return status;
  update_buttons(dialog);
  // Must follow the kOptions call, which covers the candidate controls too and would leave them
  // enabled for an empty list whenever a side is on.
  ZDEnableItems(dialog, kCandidates, form_count(dialog) > 0);
  return ZERR_OK;
}

// Only checking a box clears the other; unchecking one leaves both off. FrmMatchPage likewise
// compares by scale only when horizontal registration is off. CheckDlgButton raises no click, so
// the two handlers do not call each other.
ZERR exclusive(HWND dialog, INT clicked, INT other, INT_PTR* result) {
  if (checked(dialog, clicked)) CheckDlgButton(dialog, other, BST_UNCHECKED);
  *result = 1;
  return ZERR_OK;
}

ZERR horizontal_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  return exclusive(dialog, c::kHorzRegister, c::kScaleCompensate, result);
}

ZERR scale_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  return exclusive(dialog, c::kScaleCompensate, c::kHorzRegister, result);
}

ZERR list_notified(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) { return selection_step(dialog, result); }

// The page of the selected form becomes the spin's: the form is trained
// again on that page.
ZERR page_changed(HWND dialog) {
  const auto slot = static_cast<LONG>(list(dialog, LB_GETCURSEL));
  if (slot < 0) return ZERR_OK;
  const DialogModule m(dialog);
  // Redrawing is off while the entry is deleted and inserted again, to avoid flicker. From here on
  // failures are carried in `status` instead of returned, because an early return would leave the
  // list box frozen.
  list(dialog, WM_SETREDRAW, FALSE);
  const auto page = static_cast<DWORD>(spin_value(dialog, c::kPageSpin));
  ZERR status = m.set(kFormPageNumber, slot, page, sizeof page);
  // Runs even when the page number is the same as before; nothing here compares it with the stored
  // one.
  if (status == ZERR_OK) status = m.set(kFormTag, slot, 0, sizeof(DWORD));
  if (status == ZERR_OK) status = refresh_entry(dialog, slot);
  list(dialog, WM_SETREDRAW, TRUE);
  // Turning redraw back on does not repaint what changed meanwhile, so the whole list is
  // invalidated.
  InvalidateRect(GetDlgItem(dialog, c::kForms), nullptr, TRUE);
  return status;
}

ZERR page_spin_step(HWND dialog, UINT, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  BOOL handled = FALSE;
  // The spin handling runs first because page_changed reads the spin's position afterwards.
  // Notifications outside the test below get this handling alone and leave the module's page
  // untouched.
  ZDSpinNotify(dialog, wParam, lParam, kPairs, &handled);
  *result = handled;
  const bool step = LOWORD(lParam) == 0 && HIWORD(lParam) <= ZDS_CODE_SECOND;
  return step ? page_changed(dialog) : ZERR_OK;
}

ZERR page_edit_leave(HWND dialog, UINT, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  BOOL handled = FALSE;
  const ZERR status = ZDEditKillFocus(dialog, wParam, lParam, kPairs, &handled);
  *result = handled;
  // The page is passed on only when the field loses focus, not at each typed digit, and only if
  // ZDEditKillFocus succeeded.
  if (HIWORD(wParam) != EN_KILLFOCUS) return status;
  return status != ZERR_OK ? status : page_changed(dialog);
}

// The chosen files' full paths: the explorer layout gives the folder, then
// the names, each ended by a NUL; a single choice is one whole path.
std::vector<std::string> chosen_files(const char* buffer, size_t size) {
  std::vector<std::string> parts;
  // The walk ends at an empty string, which is the second of two NULs, or at the end of the
  // buffer; strnlen keeps an unterminated last name inside it.
  for (size_t at = 0; at < size && buffer[at] != '\0';) {
    const size_t length = strnlen(buffer + at, size - at);
    parts.emplace_back(buffer + at, length);
    at += length + 1;
  }
  // A single part is already a full path, and no part gives an empty result. Otherwise the parts
  // "C:\in", "a.tif" and "b.tif" become "C:\in\a.tif" and "C:\in\b.tif".
  if (parts.size() <= 1) return parts;
  std::string folder = parts.front();
  // A drive root such as "C:\" already ends in a backslash. Parts are never empty, so back() is
  // valid.
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::string> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

// One file as the form of a new slot; a form that fails is taken out again.
ZERR add_form(const DialogModule& m, DWORD slot, const std::string& path) {
  // At most 127 characters fit beside the closing NUL. The test comes before the slot is inserted,
  // so there is nothing to undo.
  if (path.size() >= kNameSize) return ZERR_BUFFER_SMALL;
  // kFormListMod counts positions from 1, while the other settings take slots from 0: slot 0 is
  // position 1. Setting it inserts a slot and getting it removes one.
  const auto position = static_cast<LONG>(slot + 1);
  if (ZERR status = m.set(kFormListMod, position, 0, sizeof(DWORD))) return status;
  char name[kNameSize] = {};
  std::memcpy(name, path.data(), path.size());
  ZERR status = m.set(kFormFileName, static_cast<LONG>(slot), reinterpret_cast<DWORD_PTR>(name), sizeof name);
  if (status == ZERR_OK) status = m.set(kFormPageNumber, static_cast<LONG>(slot), 1, sizeof(DWORD));
  // Training at once makes an unusable file fail here, while its slot can still be taken out.
  if (status == ZERR_OK) status = m.command(kTrainMissing);
  if (status != ZERR_OK) {
    DWORD unused = 0;
    // This get removes the slot. Its own status is dropped so that the caller sees the failure
    // that caused it.
    m.get(kFormListMod, position, &unused, sizeof unused);
  }
  return status;
}

// The files the user chooses become forms from slot `first` on; the first
// failure is shown and ends the adding.
ZERR add_files(HWND dialog, DWORD first) {
  std::vector<char> file(kFileBufferSize, '\0');
  std::strcpy(file.data(), "*.tif");
  char title[kTitleSize] = "";
  // Names are always asked for zero-separated, so that a name may hold a blank.
  ZERR status = ZDOpenFileDialog(dialog, file.data(), kFileBufferSize, title, sizeof title, nullptr, kFormFilter, "tif",
                                 OFN_ALLOWMULTISELECT | OFN_EXPLORER);
  if (status == kCancelled) return ZERR_OK;
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return status;
  }
  const HCURSOR cursor = SetCursor(LoadCursorA(0, IDC_WAIT));
  const DialogModule m(dialog);
  DWORD slot = first;
  for (const std::string& path : chosen_files(file.data(), file.size())) {
    // The slot number advances with each file, and the loop ends at the first failure, so the
    // slots filled stay consecutive from `first`.
    if ((status = add_form(m, slot++, path)) != ZERR_OK) {
      ZDStatusBox(status);
      break;
    }
  }
  SetCursor(cursor);
  return status;
}

// The list is refreshed also when adding stopped at a failing file, so the
// forms added before it show at once.
ZERR add_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  *result = 1;
  // add_files has already shown its failure, so the status is only kept and returned once the
  // dialog is up to date. A cancelled choice passes through the same refresh.
  const ZERR added = add_files(dialog, static_cast<DWORD>(form_count(dialog)));
  if (ZERR status = fill_list(dialog)) return status;
  const LONG count = form_count(dialog);
  if (count > 0) list(dialog, LB_SETCURSEL, static_cast<WPARAM>(count - 1));
  if (ZERR status = selection_step(dialog, result)) return status;
  const LONG candidates = spin_value(dialog, c::kCandidateSpin);
  // FrmSortResults takes 0 candidates as all forms, so adding a form moves an untouched 0 to 1. If
  // the list is still empty, candidate_range clamps the 1 back to 0.
  if (ZERR status = candidate_range(dialog, candidates == 0 ? 1 : candidates)) return status;
  return added;
}

ZERR remove_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  *result = 1;
  const auto slot = static_cast<LONG>(list(dialog, LB_GETCURSEL));
  if (slot < 0) return ZERR_OK;
  DWORD unused = 0;
  // Getting kFormListMod at a 1-based position removes that form; the value read has no use.
  ZERR status = DialogModule(dialog).get(kFormListMod, slot + 1, &unused, sizeof unused);
  if (status == ZERR_OK) status = fill_list(dialog);
  if (status == ZERR_OK) {
    list(dialog, LB_SETCURSEL, 0);
    status = selection_step(dialog, result);
  }
  // The range shrinks with the list: 3 candidates of three forms become 2 after one is removed.
  if (status == ZERR_OK) status = candidate_range(dialog, spin_value(dialog, c::kCandidateSpin));
  if (status != ZERR_OK) ZDStatusBox(status);
  return status;
}

ZERR remove_all_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  *result = 1;
  DialogModule(dialog).command(kRemoveAll);
  // Refilled from the module instead of merely emptied, so the list shows whatever slots the
  // module still holds.
  ZERR status = fill_list(dialog);
  if (status == ZERR_OK) status = selection_step(dialog, result);
  if (status == ZERR_OK) status = candidate_range(dialog, 0);
  if (status != ZERR_OK) ZDStatusBox(status);
  return status;
}

ZERR properties_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  if (message != WM_INITDIALOG) return ZERR_OK;
  if (ZERR status = fill_list(dialog)) return status;
  // Has to run before side_step, whose selection_step reads the page counts. The status is not
  // looked at, so a form that fails to train does not end the setup here.
  DialogModule(dialog).command(kTrainMissing);  // so that every form knows its page count
  if (ZERR status = side_step(dialog, message, wParam, lParam, result)) return status;
  // Tab stops are given in dialog units, and the low word is the base width in pixels. A width of
  // 8 gives 8 × 2 = 16; the division drops remainders, so 6 gives 8.
  const INT tab = static_cast<INT>(8 * (LOWORD(GetDialogBaseUnits()) / 4));
  list(dialog, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
  *result = 0;
  return candidate_range(dialog, spin_value(dialog, c::kCandidateSpin));
}

// For controls that stand for no setting of their own; their rows carry setting id 0.
constexpr DWORD kPlain = ZD_ROW_NO_LOAD | ZD_ROW_NO_SAVE | ZD_ROW_DISABLED;  // 0x0B

// Links each control to its setting and its handler. The page spin is marked as not saved because
// page_changed already sends its value to the selected form's slot. `frm::kScaleCompensate` is the
// setting and `c::kScaleCompensate` the control. The row of zeros ends the table.
constexpr ZDModuleTableRow kRows[] = {
    {ZD_ROW_CHECK, c::kEnableFront, kEnable, 0, nullptr, side_step},
    {ZD_ROW_CHECK, c::kEnableBack, kEnableBack, 0, nullptr, side_step},
    {ZD_ROW_CHECK, c::kHorzRegister, kCalcHorzRegister, 0, nullptr, horizontal_clicked},
    {ZD_ROW_CHECK, c::kScaleCompensate, frm::kScaleCompensate, 0, nullptr, scale_clicked},
    {2, c::kForms, 0, kPlain, nullptr, list_notified},
    {2, c::kAdd, 0, kPlain, nullptr, add_clicked},
    {2, c::kRemoveAll, 0, kPlain, nullptr, remove_all_clicked},
    {2, c::kRemove, 0, kPlain, nullptr, remove_clicked},
    {ZD_ROW_CHECK_GROUP, c::kLow, kRecQuality, 0, kQualities, nullptr},
    {ZD_ROW_SPIN, c::kCandidateSpin, kNumReturnCandidates, ZD_ROW_DISABLED, kPairs, nullptr},
    {ZD_ROW_SPIN, c::kPageSpin, kFormPageNumber, ZD_ROW_NO_SAVE | ZD_ROW_DISABLED, kPairs, page_spin_step},
    {ZD_ROW_SPIN_EDIT, c::kCandidateEdit, 0, kPlain, kPairs, nullptr},
    {ZD_ROW_SPIN_EDIT, c::kPageEdit, 0, kPlain, kPairs, page_edit_leave},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

// A const object at namespace scope has internal linkage by default; this declaration makes the
// table visible to other source files.
extern const ZDModuleTable kPropertiesTable;
const ZDModuleTable kPropertiesTable = {ZD_MODULE_TABLE_VERSION, c::kProperties, 0, 0, nullptr, properties_init, kRows};

}  // namespace frm
