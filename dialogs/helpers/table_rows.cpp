// The rows of a table-driven module dialog: each setting read through the
// module's process procedure into its control, and back on OK.

#include <cstring>

#include "table_rows.h"

namespace zd {

// Loading, saving and the level combo's command handling all use this one table, so a level reads
// back as the value it was shown for. The declaration in table_rows.h makes it visible to other
// sources; a const array would otherwise stay local to this one. The last entry must remain
// ZD_END.
const ZDChoice kLevelChoices[] = {
    {0x100, 1001}, {0x200, 1000}, {ZD_LEVEL_CUSTOM, 1002}, {0x1, 1003},  {0x2, 1004},  {0x4, 1005},
    {0x8, 1006},   {0x10, 1007},  {0x20, 1008},            {0x40, 1009}, {0x80, 1010}, {ZD_END, 0},
};

namespace {

// Setting types the rows handle.
enum : DWORD {
  kUnsigned = 2,
  kBool = 5,
  kFlags = 6,
  // The one numeric type that is 16 bits wide; get_number and set_number treat the others as 32
  // bits.
  kFlags16 = 8,
  kText = 11,
  kFunit = 15,
};
// Selectors of a get.
enum : LONG { kValue = 0, kCapability = -1, kMinimum = -3, kMaximum = -4, kType = -7 };
// The size in bytes of the text buffer, also handed to the module as its limit.
constexpr DWORD kTextSize = 256;

// One row's setting as the module reports it.
struct Setting {
  DWORD type = 0;
  LONG value = 0;
  char text[kTextSize] = "";
  // Read in two ways: a check box takes it as yes or no, while groups, lists, masked combos and
  // level rows take it as a mask of the choices on offer.
  LONG enable = 0;
};

// Wraps the calls to the module's process procedure, so that the width of a setting is dealt with
// in one place. It holds a reference to the request and is made anew for each row, so it must not
// outlive that request.
class Module {
 public:
  explicit Module(const ZDModuleDialogRequest& r) : r_(r) {}

  ZERR get(DWORD id, LONG selector, void* buffer, DWORD size) const {
    return r_.proc(r_.module, ZPM_MSG_GET, id, selector, reinterpret_cast<DWORD_PTR>(buffer), size);
  }
  // A number of the setting's width, widened to 32 bits.
  ZERR get_number(DWORD id, LONG selector, DWORD type, LONG* out) const {
    // A 16-bit setting needs a 16-bit buffer, as the module is told the size and would fill only
    // half of a LONG. Widening from an unsigned WORD keeps the number positive: 0xFFFF becomes
    // 65535 and not -1.
    if (type == kFlags16) {
      WORD word = 0;
      if (ZERR status = get(id, selector, &word, sizeof word)) return status;
      *out = word;
      return ZERR_OK;
    }
    return get(id, selector, out, sizeof *out);
  }
  // Unlike a get, a set carries the number in the parameter itself and not its address. The casts
  // to unsigned types keep a negative value from spreading its sign into a wider parameter, and a
  // 16-bit setting keeps only the low half: 0x12345 goes out as 0x2345.
  ZERR set_number(DWORD id, DWORD type, LONG value) const {
    if (type == kFlags16) return r_.proc(r_.module, ZPM_MSG_SET, id, 0, static_cast<WORD>(value), sizeof(WORD));
    return r_.proc(r_.module, ZPM_MSG_SET, id, 0, static_cast<DWORD>(value), sizeof(DWORD));
  }

 private:
  const ZDModuleDialogRequest& r_;
};

bool handled_type(DWORD type) {
  return type == kUnsigned || type == kBool || type == kFlags || type == kFlags16 || type == kText ||
         type == kFunit;
}

// A row whose kind or setting type the table procedure does not handle.
bool text_kind(DWORD kind) { return kind == ZD_ROW_TEXT; }

// Asks for the type first, since it decides the buffer for everything that follows. The out
// structure may be partly filled when a later call fails.
ZERR read_setting(const Module& m, const ZDModuleTableRow& row, Setting* s) {
  if (ZERR status = m.get(row.settingId, kType, &s->type, sizeof s->type)) return status;
  // Text settings and text rows must go together. A number in a text row is refused just like a
  // text in a numeric row, before the value is fetched into the wrong buffer.
  if (!handled_type(s->type) || (s->type == kText) != text_kind(row.kind)) return ZERR_BAD_PARAM;
  if (s->type == kText) return m.get(row.settingId, kValue, s->text, sizeof s->text);
  if (ZERR status = m.get_number(row.settingId, kValue, s->type, &s->value)) return status;
  // The row's flags overrule the module. ZD_ROW_DISABLED is tested first and so wins when both are
  // set; only without either is the module asked for its capability.
  if (row.flags & ZD_ROW_DISABLED) {
    s->enable = 0;
  } else if (row.flags & ZD_ROW_ENABLED) {
    s->enable = static_cast<LONG>(row.settingId);
  } else {
    return m.get_number(row.settingId, kCapability, s->type, &s->enable);
  }
  return ZERR_OK;
}

ZERR limits(const Module& m, const ZDModuleTableRow& row, DWORD type, LONG* minimum, LONG* maximum) {
  if (ZERR status = m.get_number(row.settingId, kMinimum, type, minimum)) return status;
  return m.get_number(row.settingId, kMaximum, type, maximum);
}

// The data pointer carries no type of its own, and nothing here can check it. The row's kind must
// match the table behind it, so each of these casts belongs only in the cases for its kinds.
const ZDSpinPair* pairs(const ZDModuleTableRow& row) { return static_cast<const ZDSpinPair*>(row.data); }
const ZDChoice* choices(const ZDModuleTableRow& row) { return static_cast<const ZDChoice*>(row.data); }
const ZDButtonChoice* buttons(const ZDModuleTableRow& row) { return static_cast<const ZDButtonChoice*>(row.data); }

// Reads the setting and hands it to the routine that fits the row's kind. A new kind needs a case
// both here and in read_control, or its rows fail with ZERR_BAD_PARAM.
ZERR load_row(HWND dialog, const ZDModuleDialogRequest& r, const ZDModuleTableRow& row) {
  const Module m(r);
  Setting s;
  if (ZERR status = read_setting(m, row, &s)) return status;
  const auto mask = static_cast<DWORD>(s.enable);
  LONG minimum = 0, maximum = 0;
  switch (row.kind) {
    case ZD_ROW_CHECK:
      return ZDSetCheck(dialog, row.controlId, s.enable != 0, s.value != 0);
    case ZD_ROW_SPIN:
      if (ZERR status = limits(m, row, s.type, &minimum, &maximum)) return status;
      // These settings have their own pair of routines and ignore the request's units.
      // read_control makes the same split, so that a value is read back the way it was written.
      if (s.type == kFunit) {
        return ZDSetUnitSpin(dialog, static_cast<Funit>(minimum), static_cast<Funit>(maximum), row.controlId,
                             static_cast<Funit>(s.value), pairs(row));
      }
      return ZDSetSpinNumber(dialog, minimum, maximum, row.controlId, s.value, pairs(row), r.units);
    case ZD_ROW_COMBO_DATA:
      return ZDFillComboData(r.instance, dialog, row.controlId, choices(row), s.value);
    case ZD_ROW_COMBO_TEXT:
      return ZDFillComboMasked(r.instance, dialog, row.controlId, choices(row), mask, s.value);
    case ZD_ROW_CHECK_GROUP:
      return ZDSetCheckGroup(dialog, buttons(row), mask, s.value);
    case ZD_ROW_LIST:
      return ZDFillListMasked(r.instance, dialog, row.controlId, choices(row), static_cast<DWORD>(s.value), mask);
    case ZD_ROW_TEXT:
      return ZDSetItemText3(dialog, row.controlId, s.text);
    case ZD_ROW_RADIO:
      return ZDSetRadioGroup(dialog, buttons(row), s.value);
    case ZD_ROW_LEVEL: {
      const ZDSpinPair* pair = pairs(row);
      // The ids of the number's controls are taken from the first pair, so the pointer has to be
      // tested before it is used below.
      if (pair == nullptr) return ZERR_BAD_POINTER;
      return ZDSetChoiceOrNumber(r.instance, dialog, s.value, mask, pair->spinId, pair->editId, pair,
                                 row.controlId, kLevelChoices);
    }
    case ZD_ROW_TRACKBAR:
      if (ZERR status = limits(m, row, s.type, &minimum, &maximum)) return status;
      return ZDSetRangeNumber(dialog, minimum, maximum, row.controlId, s.value, pairs(row), r.units);
    // The row of the spin or trackbar itself fills the edit, so there is nothing left to load. The
    // setting was still read above, so even such a row needs a setting id the module answers for.
    case ZD_ROW_SPIN_EDIT:
    case ZD_ROW_TRACKBAR_EDIT:
      return ZERR_OK;
    default:
      return ZERR_BAD_PARAM;
  }
}

// The control's value by the row's kind.
ZERR read_control(HWND dialog, const ZDModuleDialogRequest& r, const ZDModuleTableRow& row, DWORD type,
                  LONG* value) {
  const Module m(r);
  LONG minimum = 0, maximum = 0;
  switch (row.kind) {
    case ZD_ROW_CHECK: {
      DWORD checked = 0;
      if (ZERR status = ZDGetCheck(dialog, row.controlId, &checked)) return status;
      *value = checked == BST_CHECKED ? 1 : 0;
      return ZERR_OK;
    }
    case ZD_ROW_SPIN:
      // The limits are asked for again instead of being kept from loading, so the entry is judged
      // by what the module allows now.
      if (ZERR status = limits(m, row, type, &minimum, &maximum)) return status;
      if (type == kFunit) {
        Funit funit = 0;
        ZERR status = ZDGetUnitSpin(dialog, static_cast<Funit>(minimum), static_cast<Funit>(maximum),
                                    row.controlId, pairs(row), &funit);
        *value = static_cast<LONG>(funit);
        return status;
      }
      return ZDGetSpinNumber(dialog, minimum, maximum, row.controlId, pairs(row), r.units, 0, value);
    case ZD_ROW_COMBO_DATA:
      return ZDGetComboData(dialog, row.controlId, value);
    case ZD_ROW_COMBO_TEXT:
      return ZDGetComboChoice(r.instance, dialog, row.controlId, choices(row), value);
    case ZD_ROW_CHECK_GROUP:
    case ZD_ROW_RADIO:
      return ZDGetRadioGroup(dialog, buttons(row), value);
    case ZD_ROW_LIST: {
      DWORD mask = 0;
      // The value is filled in even when the status is a failure; save_row looks at the status
      // first and then drops it.
      ZERR status = ZDGetListSelMask(dialog, row.controlId, &mask);
      *value = static_cast<LONG>(mask);
      return status;
    }
    case ZD_ROW_LEVEL: {
      const ZDSpinPair* pair = pairs(row);
      if (pair == nullptr) return ZERR_BAD_POINTER;
      return ZDGetChoiceOrNumber(r.instance, dialog, 0, pair->spinId, pair, row.controlId, kLevelChoices, value);
    }
    case ZD_ROW_TRACKBAR:
      if (ZERR status = limits(m, row, type, &minimum, &maximum)) return status;
      return ZDGetRangeNumber(dialog, minimum, maximum, row.controlId, pairs(row), r.units, 0, value);
    // The edit rows of spins and trackbars end up here, as their value is saved by the partner's
    // row. They need ZD_ROW_NO_SAVE, or saving stops at them.
    default:
      return ZERR_BAD_PARAM;
  }
}

// Reads the control in full before it writes, so a bad entry never reaches the module. The type is
// fetched again because it sets the width of the write.
ZERR save_row(HWND dialog, const ZDModuleDialogRequest& r, const ZDModuleTableRow& row) {
  const Module m(r);
  DWORD type = 0;
  if (ZERR status = m.get(row.settingId, kType, &type, sizeof type)) return status;
  // Text rows can be loaded but not saved by this routine, so a table has to flag them
  // ZD_ROW_NO_SAVE.
  if (!handled_type(type) || type == kText) return ZERR_BAD_PARAM;
  LONG value = 0;
  if (ZERR status = read_control(dialog, r, row, type, &value)) return status;
  return m.set_number(row.settingId, type, value);
}

}  // namespace

ZERR load_rows(HWND dialog, const ZDModuleDialogRequest& request) {
  for (const ZDModuleTableRow* row = request.table->rows; row != nullptr && row->controlId != 0; ++row) {
    // Skipped before the module is asked anything, so a flagged row may have a kind or setting
    // that load_row would refuse.
    if (row->flags & ZD_ROW_NO_LOAD) continue;
    if (ZERR status = load_row(dialog, request, *row)) return status;
  }
  return ZERR_OK;
}

// Each row is written before the next control is read. A bad entry in the third row is therefore
// found only after the first two have reached the module, and the next OK writes those two again.
ZERR save_rows(HWND dialog, const ZDModuleDialogRequest& request) {
  for (const ZDModuleTableRow* row = request.table->rows; row != nullptr && row->controlId != 0; ++row) {
    if (row->flags & ZD_ROW_NO_SAVE) continue;
    if (ZERR status = save_row(dialog, request, *row)) return status;
  }
  return ZERR_OK;
}

}  // namespace zd
