// Combo boxes filled from choice tables.

#include <strings.h>

#include <vector>

#include "internal.h"

using namespace zd;

namespace {

// ZDGetComboChoice compares this much of the combo's text.
constexpr int kChoiceCompared = 64;

bool empty_table(const ZDChoice* table) { return table->value == ZD_END; }

}  // namespace

namespace zd {

// Loads into a local buffer first, so text changes only when the string was loaded.
ZERR choice_text(HINSTANCE instance, UINT id, std::string* text) {
  char buffer[256] = "";
  if (ZERR status = ZDLoadString(instance, id, buffer, sizeof buffer)) return status;
  *text = buffer;
  return ZERR_OK;
}

}  // namespace zd

// Copies the selected item's text, or the window's own text when no item is selected, cut to fit
// size with its NUL.
ZERR ZDGetComboText(HWND dialog, INT combo, LPSTR buffer, INT size) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == 0) return boxed(kCorrupt);
  if (buffer == nullptr || size <= 0) return ZERR_BAD_POINTER;
  const LRESULT selected = send(box, CB_GETCURSEL);
  std::string text;
  if (selected >= 0) {
    // The length reported leaves out the NUL, so the string is made one longer for the copy and
    // then cut back at the NUL.
    const LRESULT length = send(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected));
    if (length > 0) {
      text.assign(static_cast<size_t>(length) + 1, '\0');
      send(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), lp(text.data()));
      text.resize(std::char_traits<char>::length(text.c_str()));
    }
  } else {
    const int length = GetWindowTextLengthA(box);
    text.assign(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(box, text.data(), length + 1);
    text.resize(std::char_traits<char>::length(text.c_str()));
  }
  // One place is kept for the NUL: a size of 5 turns Letter into Lett.
  const size_t kept = std::min(text.size(), static_cast<size_t>(size) - 1);
  text.copy(buffer, kept);
  buffer[kept] = '\0';
  return ZERR_OK;
}

// Loads each row's string and compares it with the shown text, ignoring case. Without a match the
// result is 0 with ZERR_OK, the same as for a row whose value is 0.
ZERR ZDGetComboChoice(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, LONG* out) {
  if (table == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  char shown[kChoiceCompared + 1] = "";
  if (ZERR status = ZDGetComboText(dialog, combo, shown, sizeof shown)) return status;
  *out = 0;
  for (const ZDChoice* row = table; row->value != ZD_END; ++row) {
    std::string text;
    if (ZERR status = choice_text(instance, row->stringId, &text)) return status;
    if (strcasecmp(text.c_str(), shown) == 0) {
      *out = row->value;
      break;
    }
  }
  return ZERR_OK;
}

ZERR ZDFillComboMasked(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, DWORD mask,
                       LONG current) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == 0 || table == nullptr) return boxed(kCorrupt);
  int added = 0;
  std::string current_text;
  bool current_added = false;
  ZERR status = ZERR_OK;
  {
    Refill refill(box);
    send(box, CB_RESETCONTENT);
    for (const ZDChoice* row = table; row->value != ZD_END; ++row) {
      // Keeps rows that share a bit with mask, and a row of value 0 regardless: mask 6 with values
      // 0, 1, 2 and 4 adds 0, 2 and 4.
      if ((static_cast<DWORD>(row->value) & mask) == 0 && row->value != 0) continue;
      std::string text;
      if ((status = choice_text(instance, row->stringId, &text)) != ZERR_OK) break;
      send(box, CB_ADDSTRING, 0, lp(text.c_str()));
      ++added;
      if (row->value == current && !current_added) {
        current_text = text;
        current_added = true;
      }
    }
  }
  // With one item or none there is nothing to choose, so the box is disabled.
  EnableWindow(box, added > 1);
  if (status != ZERR_OK) return status;
  // A current value that is not in the table or was masked out is an error, though the list is
  // already filled.
  if (empty_table(table) || !current_added) return boxed(kCorrupt);
  // A sorted combo box may order its items differently from the table, so the position is looked
  // up by text; -1 starts the search at the first item.
  const LRESULT at = send(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp(current_text.c_str()));
  if (at < 0) return boxed(kCorrupt);
  send(box, CB_SETCURSEL, static_cast<WPARAM>(at));
  return ZERR_OK;
}

ZERR ZDFillComboData(HINSTANCE instance, HWND dialog, INT combo, const ZDChoice* table, LONG current) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == 0 || table == nullptr) return boxed(kCorrupt);
  int added = 0;
  ZERR status = ZERR_OK;
  {
    Refill refill(box);
    send(box, CB_RESETCONTENT);
    for (const ZDChoice* row = table; row->value != ZD_END; ++row) {
      std::string text;
      if ((status = choice_text(instance, row->stringId, &text)) != ZERR_OK) break;
      const LRESULT at = send(box, CB_ADDSTRING, 0, lp(text.c_str()));
      // The value goes to the index that CB_ADDSTRING returned, as a sorted box may insert the
      // item anywhere.
      send(box, CB_SETITEMDATA, static_cast<WPARAM>(at), row->value);
      ++added;
    }
    // Selection waits until the items are in, since an insertion in a sorted box can shift
    // indexes. Without a match, -1 leaves nothing selected.
    int selected = -1;
    for (int i = 0; i < added && selected < 0; ++i) {
      if (static_cast<LONG>(send(box, CB_GETITEMDATA, static_cast<WPARAM>(i))) == current) selected = i;
    }
    send(box, CB_SETCURSEL, static_cast<WPARAM>(selected));
  }
  EnableWindow(box, added > 1);
  return status;
}

ZERR ZDGetComboData(HWND dialog, INT combo, LONG* out) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == 0) return ZERR_BAD_PARAM;
  if (out == nullptr) return ZERR_BAD_POINTER;
  LRESULT selected = send(box, CB_GETCURSEL);
  // No selection counts as the first item; in an empty list index 0 then fails the count check
  // below.
  if (selected < 0) selected = 0;
  if (selected >= send(box, CB_GETCOUNT)) return ZERR_GENERAL;
  *out = static_cast<LONG>(send(box, CB_GETITEMDATA, static_cast<WPARAM>(selected)));
  return ZERR_OK;
}

// Gives the index of the first row with the value, or -1 with ZERR_OK when no row has it.
ZERR ZDFindChoice(const ZDChoice* table, LONG value, INT* out) {
  if (table == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  *out = -1;
  for (INT i = 0; table[i].value != ZD_END; ++i) {
    if (table[i].value == value) {
      *out = i;
      break;
    }
  }
  return ZERR_OK;
}
