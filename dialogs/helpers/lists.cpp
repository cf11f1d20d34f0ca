// List boxes filled from multi-string lists and choice tables, and their
// selections read back as masks.

#include <vector>

#include "internal.h"

using namespace zd;

namespace {

// Adds the rows of the table whose value shares a bit with `shown`, each
// value as item data, and selects those sharing a bit with `selected`. The
// rows added go to *added; a missing string ends the walk.
ZERR add_rows(HINSTANCE instance, HWND list, const ZDChoice* table, DWORD shown, DWORD selected, int* added) {
  // With shown 0x6 and selected 0x4, rows 1, 2 and 4 give two items, 2 and 4, with 4 selected. A
  // row of value 0 shares no bit and is skipped.
  for (const ZDChoice* row = table; row->value != ZD_END; ++row) {
    const auto value = static_cast<DWORD>(row->value);
    if ((value & shown) == 0) continue;
    std::string text;
    if (ZERR status = choice_text(instance, row->stringId, &text)) return status;
    const LRESULT at = send(list, LB_ADDSTRING, 0, lp(text.c_str()));
    // The index comes from LB_ADDSTRING because a sorted list may insert the row anywhere, not
    // just at the end.
    send(list, LB_SETITEMDATA, static_cast<WPARAM>(at), row->value);
    if (value & selected) send(list, LB_SETSEL, TRUE, at);
    ++*added;
  }
  return ZERR_OK;
}

// Takes strings laid end to end with an empty one as the end: "A\0B\0\0" adds A and B. The old
// content is kept if the pointer is null.
ZERR fill_strings(HWND dialog, INT id, LPCSTR strings) {
  HWND list = GetDlgItem(dialog, id);
  if (list == 0) return boxed(kCorrupt);
  if (strings == nullptr) return ZERR_BAD_POINTER;
  Refill refill(list);
  send(list, LB_RESETCONTENT);
  for (LPCSTR text = strings; *text != '\0'; text += std::char_traits<char>::length(text) + 1) {
    send(list, LB_ADDSTRING, 0, lp(text));
  }
  return ZERR_OK;
}

// An empty result disables the list. When a string is missing, the rows added before it stay and
// the status is returned after the list is repainted.
ZERR fill_masked(HINSTANCE instance, HWND dialog, INT id, const ZDChoice* table, DWORD selected, DWORD shown) {
  HWND list = GetDlgItem(dialog, id);
  if (list == 0) return boxed(kCorrupt);
  int added = 0;
  ZERR status = ZERR_OK;
  {
    // The inner block ends the refill, and so turns redraw back on, before the list is enabled or
    // disabled.
    Refill refill(list);
    send(list, LB_RESETCONTENT);
    if (table != nullptr) status = add_rows(instance, list, table, shown, selected, &added);
  }
  EnableWindow(list, added > 0);
  return status;
}

// The OR of the data of the items at the indexes.
ZERR or_of_items(HWND list, const std::vector<int>& indexes, DWORD* out) {
  DWORD mask = 0;
  for (int i : indexes) {
    const LRESULT data = send(list, LB_GETITEMDATA, static_cast<WPARAM>(i));
    // LB_ERR is -1, so item data with all bits set would also read as a failure. The caller's mask
    // is written only after all items were read.
    if (data == LB_ERR) return ZERR_GENERAL;
    mask |= static_cast<DWORD>(data);
  }
  *out = mask;
  return ZERR_OK;
}

}  // namespace

ZERR ZDFillListStrings(HWND dialog, INT list, LPCSTR strings) { return fill_strings(dialog, list, strings); }
ZERR ZDFillListStrings2(HWND dialog, INT list, LPCSTR strings) { return fill_strings(dialog, list, strings); }

ZERR ZDFillListMasked(HINSTANCE instance, HWND dialog, INT list, const ZDChoice* table, DWORD selected,
                      DWORD shown) {
  return fill_masked(instance, dialog, list, table, selected, shown);
}

// Shows the rows under the mask with none selected; unlike ZDFillListMasked it refuses a null
// table instead of emptying the list.
ZERR ZDFillListFlags(HINSTANCE instance, HWND dialog, INT list, const ZDChoice* table, DWORD mask) {
  if (dialog == 0 || table == nullptr) return ZERR_BAD_PARAM;
  return fill_masked(instance, dialog, list, table, 0, mask);
}

ZERR ZDGetListSelMask(HWND dialog, INT id, DWORD* out) {
  HWND list = GetDlgItem(dialog, id);
  if (list == 0) return ZERR_BAD_PARAM;
  if (out == nullptr) return ZERR_BAD_POINTER;
  const LRESULT count = send(list, LB_GETSELCOUNT);
  // A single-selection list answers LB_ERR here, so this works on multiple-selection lists only.
  if (count < 0) return ZERR_GENERAL;
  std::vector<int> selected(static_cast<size_t>(count));
  // With nothing selected the second message is skipped and the mask comes out 0.
  if (count > 0 && send(list, LB_GETSELITEMS, static_cast<WPARAM>(count), lp(selected.data())) != count) {
    return ZERR_GENERAL;
  }
  return or_of_items(list, selected, out);
}

ZERR ZDGetListAllMask(HWND dialog, INT id, DWORD* out) {
  HWND list = GetDlgItem(dialog, id);
  if (list == 0) return ZERR_BAD_PARAM;
  if (out == nullptr) return ZERR_BAD_POINTER;
  const LRESULT count = send(list, LB_GETCOUNT);
  std::vector<int> all;
  // An empty list, or a count of LB_ERR, leaves no indexes and so a mask of 0.
  for (int i = 0; i < count; ++i) all.push_back(i);
  return or_of_items(list, all, out);
}
