// Check boxes and radio buttons driven by button tables.

#include "internal.h"

using namespace zd;

// Sets and reads check boxes and radio buttons from tables that pair a control id with a value and
// end at a row valued ZD_END. The group setters pass each row to ZDSetCheck and stop at the first
// error, so earlier rows keep their new state. The radio reader goes the other way, from the
// checked button to its row's value.
ZERR ZDSetCheck(HWND dialog, INT id, BOOL enable, BOOL checked) {
  HWND button = GetDlgItem(dialog, id);
  if (button == 0) return boxed(kCorrupt);
  send(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
  return ZDEnableItem(dialog, id, enable);
}

ZERR ZDGetCheck(HWND dialog, INT id, DWORD* out) {
  HWND button = GetDlgItem(dialog, id);
  if (button == 0) return kCorrupt;
  if (out == nullptr) return ZERR_BAD_POINTER;
  *out = static_cast<DWORD>(send(button, BM_GETCHECK));
  return ZERR_OK;
}

ZERR ZDSetCheckGroup(HWND dialog, const ZDButtonChoice* table, DWORD mask, LONG selected) {
  if (table == nullptr) return ZERR_BAD_POINTER;
  if (!ZCLOneBit(static_cast<DWORD>(selected)) || mask == 0) return ZERR_BAD_PARAM;
  for (const ZDButtonChoice* row = table; row->value != ZD_END; ++row) {
    // A row is enabled when it shares a bit with mask: with mask 5, values 1 and 4 are enabled and
    // 2 is not.
    const BOOL enable = (static_cast<DWORD>(row->value) & mask) != 0;
    if (ZERR status = ZDSetCheck(dialog, row->controlId, enable, row->value == selected)) return status;
  }
  return ZERR_OK;
}

ZERR ZDSetRadioGroup(HWND dialog, const ZDButtonChoice* table, LONG current) {
  if (table == nullptr) return ZERR_BAD_POINTER;
  for (const ZDButtonChoice* row = table; row->value != ZD_END; ++row) {
    if (ZERR status = ZDSetCheck(dialog, row->controlId, TRUE, row->value == current)) return status;
  }
  return ZERR_OK;
}

ZERR ZDGetRadioGroup(HWND dialog, const ZDButtonChoice* table, LONG* out) {
  if (table == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  if (dialog == 0) return ZERR_BAD_PARAM;
  *out = 0;
  for (const ZDButtonChoice* row = table; row->value != ZD_END; ++row) {
    DWORD checked = 0;
    if (ZERR status = ZDGetCheck(dialog, row->controlId, &checked)) return status;
    // The first checked row wins; with none checked the result stays 0 and the status is still
    // ZERR_OK.
    if (checked == BST_CHECKED) {
      *out = row->value;
      break;
    }
  }
  return ZERR_OK;
}
