// GetSetting and SetSetting: trap fields, texts, the scheduler's image, the
// folded scanner status, capabilities and the long settings.

#include <cstring>
#include <string>

#include "duvizurez.h"
#include "win/codepage.h"

namespace ospreyhub {
namespace {

// Reads and writes the hub's settings for its clients, choosing the store by the bits of the id:
// the trap table, a text setting, a board value or an ordinary long. Both entry points do nothing
// and return S_OK until settingsReady is set; then they hand over to get_value or set_value and
// fold the ZERR that comes back. A read starts as a VT_I4 zero, and the text branch alone changes
// that type.
constexpr LONG kCapabilityField = Osprey_SettingField_Cap;
constexpr LONG kTextBytes = 256;
constexpr size_t kSetTextChars = 127;
constexpr DWORD kSchedulerImage = 0x800B;
constexpr DWORD kBoardScannerStatus = 0x100F041C;

// The test looks at bits 16 to 23 alone: 0x20005 gives 2 and is a trap, whatever the top byte
// holds.
bool is_trap(DWORD id) { return ((id >> 16) & 0xFF) == 2; }
bool is_text(DWORD id) { return (id >> 24) == 1; }

void put_long(VARIANT* out, LONG value) {
  out->vt = VT_I4;
  out->lVal = value;
}

// A copy of the value as a long: -32508 when it is none.
ZERR long_of(const VARIANT* value, LONG* out) {
  VARIANT number;
  VariantInit(&number);
  const HRESULT hr = VariantChangeType(&number, const_cast<VARIANT*>(value), 0, VT_I4);
  if (FAILED(hr)) return kZerrWrongType;
  *out = number.lVal;
  return ZERR_OK;
}

// A copy of the value as text, cut to 127 characters: -32508 when it is none.
ZERR text_of(const VARIANT* value, std::string* out) {
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(value), 0, VT_BSTR))) return kZerrWrongType;
  *out = zwin::wide_to_ansi(text.bstrVal != nullptr ? text.bstrVal : u"");
  // The conversion allocated a BSTR that belongs to this function; long_of needs no such step
  // because a VT_I4 owns nothing.
  VariantClear(&text);
  if (out->size() > kSetTextChars) out->resize(kSetTextChars);
  return ZERR_OK;
}

}  // namespace

STDMETHODIMP CDuvizurEZ::GetSetting(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* result) {
  if (settingsReady == 0) return S_OK;
  if (result == nullptr) return E_POINTER;
  // Set before the lookup, since the numeric branches of get_value write only lVal and rely on vt
  // being VT_I4 already.
  put_long(result, 0);
  return fold(get_value(static_cast<DWORD>(dwIdent), dwIndex, dwField, result));
}

ZERR CDuvizurEZ::get_value(DWORD id, LONG index, LONG field, VARIANT* out) {
  if (is_trap(id)) return traps.GetField(id, index, field, &out->lVal);
  if (is_text(id)) {
    char text[kTextBytes] = "";
    const ZERR status = id == Osprey_SettingID_ConfigAllNames
                            ? settings.GetChoiceText(id, index, sizeof text, text)
                            : settings.GetText(id, text, sizeof text);
    text[sizeof text - 1] = '\0';
    // A failed read still yields a valid empty BSTR; the string passes to the caller, who must
    // free it.
    const BSTR b = SysAllocString(zwin::ansi_to_wide(status == ZERR_OK ? text : "").c_str());
    out->vt = VT_BSTR;
    out->bstrVal = b;
    return status;
  }
  if (id == Osprey_SettingID_ImageHandle) {
    DWORD image = 0;
    const ZERR status = board_read(kSchedulerImage, &image);
    out->lVal = static_cast<LONG>(image);
    return status;
  }
  if (id == Osprey_SettingID_ScannerStatus) {
    DWORD board = 0;
    const ZERR status = board_read(kBoardScannerStatus, &board);
    // The board's value is itself a status, so it is folded here as data; GetSetting folds the
    // status of the read separately.
    out->lVal = fold(static_cast<ZERR>(board));
    return status;
  }
  if (field == kCapabilityField) return settings.GetChoiceLong(id, -3, &out->lVal);
  return settings.GetLong(id, 0, &out->lVal);
}

STDMETHODIMP CDuvizurEZ::SetSetting(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG, LONG dwField) {
  if (settingsReady == 0) return S_OK;
  if (vValue == nullptr) return E_POINTER;
  return fold(set_value(static_cast<DWORD>(dwIdent), vValue, dwField));
}

// Numbers go through VT_I4 first; a setting keeps the low 16 bits,
// sign-extended, as the hub always has.
ZERR CDuvizurEZ::set_value(DWORD id, VARIANT* value, LONG field) {
  if (is_text(id)) {
    std::string text;
    if (ZERR status = text_of(value, &text); status != ZERR_OK) return status;
    return settings.SetText(id, text.c_str());
  }
  LONG number = 0;
  if (ZERR status = long_of(value, &number); status != ZERR_OK) return status;
  if (is_trap(id)) return traps.SetField(id, 0, field, number);
  // 40000 is 0x9C40 and is stored as -25536; the trap fields above take the full 32 bits.
  return set_long(id, static_cast<int16_t>(number & 0xFFFF));
}

// Zero can be a real value as well as the result of a failed read, so callers must look at status.
LONG CDuvizurEZ::get_long(DWORD id, ZERR* status) {
  LONG value = 0;
  *status = settings.GetLong(id, 0, &value);
  return value;
}

}  // namespace ospreyhub
