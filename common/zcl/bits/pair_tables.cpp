// Translation and lookup through tables of (a, b) pairs.
#include "zcl/bits.h"

namespace {

// Column `from` of a row is matched, column `to` answers.
LONG ZCLPAIR::*const kColumn[2] = {&ZCLPAIR::a, &ZCLPAIR::b};

}  // namespace

// A row matches when its source column shares at least one bit with value; equality is not needed.
// With rows (1,16) and (2,32), value 3 from a to b gives 16, or 48 with ZCL_CVT_ALL_ROWS. No match
// returns 0 with ZERR_OK.
DWORD ZCLCvtBits(const ZCLPAIR* table, INT rows, DWORD value, DWORD flags, ZERR* status) {
  ZERR st = ZERR_OK;
  DWORD result = 0;
  if ((flags & (ZCL_CVT_A_TO_B | ZCL_CVT_B_TO_A)) == 0) {
    st = ZERR_BAD_PARAM;
  } else if (table == nullptr && rows > 0) {
    st = ZERR_NULL;
  } else {
    // ZCL_CVT_A_TO_B wins when both direction flags are set.
    const bool a_to_b = (flags & ZCL_CVT_A_TO_B) != 0;
    LONG ZCLPAIR::*from = kColumn[a_to_b ? 0 : 1];
    LONG ZCLPAIR::*to = kColumn[a_to_b ? 1 : 0];
    const bool all = (flags & ZCL_CVT_ALL_ROWS) != 0;
    for (INT i = 0; i < rows; ++i) {
      if ((static_cast<DWORD>(table[i].*from) & value) == 0) continue;
      result |= static_cast<DWORD>(table[i].*to);
      if (!all) break;
    }
  }
  if (status != nullptr) *status = st;
  return result;
}

// Here the whole key must be equal, and the first such row answers. On a miss *value keeps its old
// content.
ZERR ZCLDWORDTblLookup(const ZCLPAIR* table, INT rows, DWORD key, DWORD* value, INT direction) {
  if (table == nullptr || value == nullptr) return ZERR_NULL;
  if (rows <= 0) return ZERR_BAD_PARAM;
  LONG ZCLPAIR::*from = kColumn[direction != 0 ? 0 : 1];
  LONG ZCLPAIR::*to = kColumn[direction != 0 ? 1 : 0];
  for (INT i = 0; i < rows; ++i) {
    if (static_cast<DWORD>(table[i].*from) == key) {
      *value = static_cast<DWORD>(table[i].*to);
      return ZERR_OK;
    }
  }
  return ZERR_BAD_PARAM;
}

// The table carries no row count, so the searched column must contain -1 somewhere. That row's
// other column is the answer for unknown keys.
LONG ZCLIntTblLookup(const ZCLPAIR* table, LONG key, INT direction) {
  if (table == nullptr) return -1;
  LONG ZCLPAIR::*from = kColumn[direction != 0 ? 0 : 1];
  LONG ZCLPAIR::*to = kColumn[direction != 0 ? 1 : 0];
  const ZCLPAIR* row = table;
  while (row->*from != key && row->*from != -1) ++row;
  return row->*to;
}

LONG ZCLTableLookup(const ZCLPAIR* table, LONG key, LONG endMarker, LONG dflt) {
  if (table == nullptr) return dflt;
  for (const ZCLPAIR* row = table;; ++row) {
    // The key is tested before the end marker, so a key equal to endMarker returns that row's b,
    // not dflt.
    if (row->a == key) return row->b;
    if (row->a == endMarker) return dflt;
  }
}
