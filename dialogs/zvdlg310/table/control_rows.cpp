// The rows of a table-driven page: each session setting read into its
// control when the page opens, and written back on OK.

#include "table/control_rows.h"

#include <cstring>

#include "zrq310.h"

namespace zvdlg {

// Moves one session setting between the session and its dialog control, in either direction, for
// one row of a control table. load_row reads the setting's type, value and, for some kinds,
// capability into a Setting, and fill_control hands them to the dialog helper for the row's kind.
// save_row asks for the type again, gets the control's value and writes it back in the type's
// width. Nothing is kept between the two, and the first nonzero status ends either one.
const ZDChoice kLevelChoices[] = {
    {0x100, 1001}, {0x200, 1000}, {ZD_LEVEL_PERCENT, 1002}, {0x1, 1003},  {0x2, 1004},  {0x4, 1005},
    {0x8, 1006},   {0x10, 1007},  {0x20, 1008},             {0x40, 1009}, {0x80, 1010}, {ZD_END, 0},
};

namespace {

enum : LONG { kValue = 0, kCapability = -1, kMinimum = -3, kMaximum = -4, kType = -7 };
constexpr DWORD kTextRoom = 256;
constexpr DWORD kTextType = 11;
constexpr DWORD kFunitType = 15;

// Settings of types 3 and 8 are 16-bit, 11 a text; the rest of the handled
// types are 32-bit.
bool word_type(DWORD type) { return type == 3 || type == 8; }
// Types 9, 10 and 14, like numbers outside 1 to 15, are refused, so the reads and writes below
// need no width for them.
bool handled_type(DWORD type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11: case 12: case 13: case 15:
      return true;
    default:
      return false;
  }
}

// The kinds whose control shows the capability; the others do not ask it
// (a text or a number of the session may have none).
bool shows_capability(DWORD kind) {
  return kind == ZD_CTL_CHECK || kind == ZD_CTL_COMBO_MASKED || kind == ZD_CTL_LIST || kind == ZD_CTL_LEVEL;
}

struct Setting {
  DWORD type = 0;
  LONG value = 0;
  char text[kTextRoom] = "";
  DWORD capability = 0;
};

// Reads the 16-bit types through a WORD, so that the size and the buffer given to ZRQ_Get both
// match the setting. The word is widened without sign: a stored 0xFFFF comes out as 65535, not -1.
ZERR get_number(HANDLE session, DWORD id, LONG selector, DWORD type, LONG* out) {
  if (word_type(type)) {
    WORD word = 0;
    ZERR status = ZRQ_Get(session, id, selector, sizeof word, &word);
    *out = word;
    return status;
  }
  return ZRQ_Get(session, id, selector, sizeof *out, out);
}

ZERR setting_type(HANDLE session, DWORD id, DWORD* type) {
  *type = 0;
  // Any failure of this query counts as an unknown setting: ZDDlgLoad then disables the control
  // and ZDDlgSave passes over the row. A known setting of an unhandled type gives ZERR_BAD_PARAM
  // instead, which stops both.
  if (ZRQ_Get(session, id, kType, sizeof *type, type) != ZERR_OK) return ZERR_BAD_ID;
  return handled_type(*type) ? ZERR_OK : ZERR_BAD_PARAM;
}

ZERR read_setting(HANDLE session, const ZDControlRow& row, Setting* s) {
  if (ZERR status = setting_type(session, row.settingId, &s->type)) return status;
  if (s->type == kTextType) {
    if (ZERR status = ZVGetSetting(session, row.settingId, s->text, sizeof s->text)) return status;
  } else if (ZERR status = get_number(session, row.settingId, kValue, s->type, &s->value)) {
    return status;
  }
  // A failed capability read fails the whole row, so it is asked only for the kinds that use it
  // and not for rows flagged ZD_CTL_NO_CAP, which reach fill_control with capability 0.
  if ((row.flags & ZD_CTL_NO_CAP) || !shows_capability(row.kind)) return ZERR_OK;
  LONG capability = 0;
  ZERR status = get_number(session, row.settingId, kCapability, s->type, &capability);
  s->capability = static_cast<DWORD>(capability);
  return status;
}

// Called both when a spin or range is filled and when it is read, so each time the limits are the
// session's current ones, not those from when the page opened.
ZERR limits(HANDLE session, const ZDControlRow& row, DWORD type, LONG* minimum, LONG* maximum) {
  if (ZERR status = get_number(session, row.settingId, kMinimum, type, minimum)) return status;
  return get_number(session, row.settingId, kMaximum, type, maximum);
}

// A spin's load and save both take their units from here, so that a number is read back in the
// units it was shown in.
DWORD units_of(const ZDDialogRequest& r, const ZDControlRow& row) {
  return (row.flags & ZD_CTL_NO_UNITS) ? 0 : r.units;
}
// The data pointer is untyped, and the row's kind alone tells what it points to: pairs for spins
// and ranges, choices for combos and lists, buttons for radio rows, a ZDLevelRow for level rows.
const ZDSpinPair* pairs(const ZDControlRow& row) { return static_cast<const ZDSpinPair*>(row.data); }
const ZDChoice* choices(const ZDControlRow& row) { return static_cast<const ZDChoice*>(row.data); }
const ZDButtonChoice* buttons(const ZDControlRow& row) { return static_cast<const ZDButtonChoice*>(row.data); }
const ZDLevelRow* level(const ZDControlRow& row) { return static_cast<const ZDLevelRow*>(row.data); }

// The level row's pair as a one-row pair table.
struct LevelPair {
  // The second row is the ZD_END terminator, since the helpers take a table and not a single pair.
  ZDSpinPair rows[2];
  explicit LevelPair(const ZDLevelRow& l)
      : rows{{l.spinId, l.editId, l.digits, l.decimals}, {ZD_END, ZD_END, ZD_END, ZD_END}} {}
};

ZERR fill_control(HWND dialog, const ZDDialogRequest& r, const ZDControlRow& row, const Setting& s) {
  const HINSTANCE lib = instance();
  LONG minimum = 0, maximum = 0;
  switch (row.kind) {
    case ZD_CTL_CHECK:
      return ZDSetCheck(dialog, row.controlId, s.capability != 0, s.value != 0);
    case ZD_CTL_SPIN:
      if (ZERR status = limits(r.handle, row, s.type, &minimum, &maximum)) return status;
      // Settings of this type go through the unit helper, with limits and value cast to Funit. It
      // takes no units argument, so ZD_CTL_NO_UNITS has no effect here.
      if (s.type == kFunitType) {
        return ZDSetUnitSpin(dialog, static_cast<Funit>(minimum), static_cast<Funit>(maximum), row.controlId,
                             static_cast<Funit>(s.value), pairs(row));
      }
      return ZDSetSpinNumber(dialog, minimum, maximum, row.controlId, s.value, pairs(row), units_of(r, row));
    case ZD_CTL_COMBO_DATA:
      return ZDFillComboData(lib, dialog, row.controlId, choices(row), s.value);
    case ZD_CTL_COMBO_MASKED:
      return ZDFillComboMasked(lib, dialog, row.controlId, choices(row), s.capability, s.value);
    case ZD_CTL_RADIO:
      return ZDSetRadioGroup(dialog, buttons(row), s.value);
    case ZD_CTL_LIST:
      return ZDFillListMasked(lib, dialog, row.controlId, choices(row), static_cast<DWORD>(s.value), s.capability);
    case ZD_CTL_TEXT:
      return ZDSetEditText(dialog, row.controlId, s.text);
    case ZD_CTL_LEVEL: {
      if (level(row) == nullptr) return ZERR_BAD_POINTER;
      const LevelPair pair(*level(row));
      return ZDSetChoiceOrNumber(lib, dialog, s.value, s.capability, level(row)->spinId, level(row)->editId,
                                 pair.rows, row.controlId, kLevelChoices);
    }
    case ZD_CTL_RANGE:
      if (ZERR status = limits(r.handle, row, s.type, &minimum, &maximum)) return status;
      return ZDSetRangeNumber(dialog, minimum, maximum, row.controlId, s.value, pairs(row), r.units);
    default:
      return ZERR_BAD_PARAM;
  }
}

// The reverse of fill_control. The value may already have been written when the status is nonzero,
// so a caller must test the status before using it, as save_row does.
ZERR read_control(HWND dialog, const ZDDialogRequest& r, const ZDControlRow& row, DWORD type, LONG* value) {
  const HINSTANCE lib = instance();
  LONG minimum = 0, maximum = 0;
  switch (row.kind) {
    case ZD_CTL_CHECK: {
      DWORD checked = 0;
      ZERR status = ZDGetCheck(dialog, row.controlId, &checked);
      *value = checked == BST_CHECKED ? 1 : 0;
      return status;
    }
    case ZD_CTL_SPIN:
      if (ZERR status = limits(r.handle, row, type, &minimum, &maximum)) return status;
      if (type == kFunitType) {
        Funit funit = 0;
        ZERR status = ZDGetUnitSpin(dialog, static_cast<Funit>(minimum), static_cast<Funit>(maximum),
                                    row.controlId, pairs(row), &funit);
        *value = static_cast<LONG>(funit);
        return status;
      }
      return ZDGetSpinNumber(dialog, minimum, maximum, row.controlId, pairs(row), units_of(r, row), 0, value);
    case ZD_CTL_COMBO_DATA:
      return ZDGetComboData(dialog, row.controlId, value);
    case ZD_CTL_COMBO_MASKED:
      return ZDGetComboChoice(lib, dialog, row.controlId, choices(row), value);
    case ZD_CTL_RADIO:
      return ZDGetRadioGroup(dialog, buttons(row), value);
    case ZD_CTL_LIST: {
      DWORD mask = 0;
      ZERR status = ZDGetListAllMask(dialog, row.controlId, &mask);
      *value = static_cast<LONG>(mask);
      return status;
    }
    case ZD_CTL_LEVEL: {
      if (level(row) == nullptr) return ZERR_BAD_POINTER;
      const LevelPair pair(*level(row));
      return ZDGetChoiceOrNumber(lib, dialog, 0, level(row)->spinId, pair.rows, row.controlId, kLevelChoices,
                                 value);
    }
    case ZD_CTL_RANGE:
      if (ZERR status = limits(r.handle, row, type, &minimum, &maximum)) return status;
      return ZDGetRangeNumber(dialog, minimum, maximum, row.controlId, pairs(row), r.units, 0, value);
    default:
      return ZERR_BAD_PARAM;
  }
}

}  // namespace

ZERR load_row(HWND dialog, const ZDDialogRequest& request, const ZDControlRow& row) {
  Setting s;
  if (ZERR status = read_setting(request.handle, row, &s)) return status;
  return fill_control(dialog, request, row, s);
}

ZERR save_row(HWND dialog, const ZDDialogRequest& request, const ZDControlRow& row) {
  DWORD type = 0;
  // The type is asked again because no Setting survives from load_row; it picks the text or number
  // path and the width of the write.
  if (ZERR status = setting_type(request.handle, row.settingId, &type)) return status;
  if (type == kTextType) {
    if (row.kind != ZD_CTL_TEXT) return ZERR_BAD_PARAM;
    char text[kTextRoom] = "";
    if (ZERR status = ZDGetEditText(dialog, row.controlId, text, sizeof text)) return status;
    // The length counts the terminating zero: the text "abc" is written as 4 bytes, an empty edit
    // as 1.
    return ZVSetSetting(request.handle, row.settingId, reinterpret_cast<DWORD_PTR>(text),
                        static_cast<DWORD>(std::strlen(text) + 1));
  }
  LONG value = 0;
  if (ZERR status = read_control(dialog, request, row, type, &value)) return status;
  if (word_type(type)) return ZVSetSetting(request.handle, row.settingId, static_cast<WORD>(value), sizeof(WORD));
  return ZVSetSetting(request.handle, row.settingId, static_cast<DWORD>(value), sizeof(DWORD));
}

}  // namespace zvdlg
