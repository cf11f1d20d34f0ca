// EngineSetSetting and EngineGetSetting: numbered settings of the control's
// engine handle through a VARIANT.

#include <memory>
#include <new>
#include <string>

#include "zctl/ocx_base.h"
#include "zctl/services.h"

namespace {

// Negative selectors travel in the index argument of the engine's get call, where values from 0 up
// pick a value or an element.
constexpr LONG kSelectName = -6;
constexpr LONG kSelectType = -7;
constexpr LONG kSelectElementSize = -8;
constexpr DWORD kNameSize = 4096;
constexpr ZERR kNullPointer = -108;

// The setting types of the common library's settings tables.
enum SettingType : LONG {
  kBoolean = 5,
  kBitOf32 = 7,
  kBitOf16 = 9,
  kBinaryBlock = 10,
  kText = 11,
  kOneBit = 14,
};

// These types are all read as a LONG and returned as VT_I4.
bool is_number_type(LONG type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 13: case 15: case 16:
      return true;
    default:
      return false;
  }
}

// The four types differ as settings but read alike: a LONG that is zero or not.
bool is_boolean_type(LONG type) {
  return type == kBoolean || type == kBitOf32 || type == kBitOf16 || type == kOneBit;
}

// Asks the engine on each call and raises its status on failure, so callers continue only with a
// type that was really read.
LONG setting_type(HANDLE handle, LONG id) {
  LONG type = 0;
  CZivraOcx::ThrowIfFailed(zctl::Services().get(handle, static_cast<DWORD>(id), kSelectType, sizeof type, &type));
  return type;
}

// Serves both for values and for the numeric selectors, since each answers with one LONG.
LONG read_long(HANDLE handle, LONG id, LONG selector) {
  LONG value = 0;
  CZivraOcx::ThrowIfFailed(zctl::Services().get(handle, static_cast<DWORD>(id), selector, sizeof value, &value));
  return value;
}

// The caller receives a BSTR it must free, usually with VariantClear.
VARIANT text_variant(const char* text) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = CZivraOcx::StringToBSTR(text);
  return v;
}

VARIANT read_text(HANDLE handle, LONG id, LONG index) {
  // The buffer is sized from the engine's answer. For a size of 80, 81 zeroed bytes are allocated
  // and the engine is told 80, so the last byte stays zero. A negative size counts as 0 and gives
  // an empty text.
  const LONG size = read_long(handle, id, kSelectElementSize);
  // One byte more than the setting's size keeps the text terminated.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size < 0 ? 0 : size) + 1]());
  if (!buffer) CZivraOcx::ThrowErrorId(ZGERRVBOUTOFMEMORY);
  CZivraOcx::ThrowIfFailed(
      zctl::Services().get(handle, static_cast<DWORD>(id), index, static_cast<DWORD>(size < 0 ? 0 : size), buffer.get()));
  return text_variant(buffer.get());
}

}  // namespace

// Produces the two arguments of the engine's set call. A number is stored in out itself with size
// 4; for text, out is the address of holder's characters, so holder must stay alive and unchanged
// until the engine has been called.
void CZivraOcx::VariantToSettingBuffer(const VARIANT& value, DWORD_PTR* out, DWORD* size, BOOL* is_text,
                                       std::string* holder) {
  if (out == nullptr || size == nullptr || is_text == nullptr || holder == nullptr) {
    ThrowErrorId(MapZerrStatus(kNullPointer));
  }
  *is_text = FALSE;
  *size = sizeof(LONG);
  const bool by_ref = (value.vt & VT_BYREF) != 0;
  switch (value.vt & ~(VT_ARRAY | VT_BYREF | VT_VECTOR)) {
    // Hosts may wrap a variable in a reference to another VARIANT; the inner one is converted by
    // the same rules. A direct VT_VARIANT or a null reference is a type mismatch.
    case VT_VARIANT:
      if (!by_ref || value.pvarVal == nullptr) ThrowErrorId(ZGERRVBTYPEMISMATCH);
      VariantToSettingBuffer(*value.pvarVal, out, size, is_text, holder);
      return;
    // A reference to a number is read through (the hosts pass values).
    case VT_I2:
      *out = static_cast<DWORD_PTR>(static_cast<DWORD>(static_cast<LONG>(by_ref ? *value.piVal : value.iVal)));
      return;
    // True is -1 and is sign-extended to 32 bits, giving 0xFFFFFFFF; the step through DWORD keeps
    // the upper half of a 64-bit value zero.
    case VT_BOOL:
      *out = static_cast<DWORD_PTR>(
          static_cast<DWORD>(static_cast<LONG>(by_ref ? *value.pboolVal : value.boolVal)));
      return;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      *out = static_cast<DWORD_PTR>(static_cast<DWORD>(by_ref ? *value.plVal : value.lVal));
      return;
    case VT_I1:
    case VT_UI1:
      *out = by_ref ? *value.pbVal : value.bVal;
      return;
    // Unsigned, so it is not sign-extended: 65535 stays 65535.
    case VT_UI2:
      *out = by_ref ? *value.puiVal : value.uiVal;
      return;
    // The size counts the characters without the terminating zero.
    case VT_BSTR:
      *holder = zwin::com::ansi_from_bstr(by_ref ? *value.pbstrVal : value.bstrVal);
      *out = reinterpret_cast<DWORD_PTR>(holder->c_str());
      *size = static_cast<DWORD>(holder->size());
      *is_text = TRUE;
      return;
    default:
      ThrowErrorId(ZGERRVBTYPEMISMATCH);
  }
}

void CZivraOcx::EngineSetSetting(LONG id, LONG index, const VARIANT& value) {
  ThrowIfNoShow();
  HANDLE handle = GetEngineHandle();
  DWORD_PTR setting = 0;
  DWORD size = 0;
  BOOL is_text = FALSE;
  std::string holder;
  VariantToSettingBuffer(value, &setting, &size, &is_text, &holder);
  // Binary blocks cannot be expressed by the number or text prepared above, so they are refused
  // before the engine's set call.
  if (setting_type(handle, id) == kBinaryBlock) ThrowErrorId(ZGERRVBTYPEMISMATCH);
  // The index goes to the engine unchanged: a value, an element, or a
  // selector the engine decides about.
  ThrowIfFailed(zctl::Services().set(handle, static_cast<DWORD>(id), index, size, setting));
}

// The result's type follows the setting: VT_I4 for numbers, VT_BOOL for the boolean types, VT_BSTR
// for text. Other types, binary blocks among them, raise a type mismatch.
VARIANT CZivraOcx::EngineGetSetting(LONG id, LONG index) {
  ThrowIfNoShow();
  HANDLE handle = GetEngineHandle();
  const LONG type = setting_type(handle, id);
  VARIANT result{};
  // A negative index asks about the setting, not for its value, so the type plays no part: -6
  // gives the name as text, and other selectors give a LONG, such as -8 for the element size.
  if (index < 0) {
    if (index == kSelectName) {
      std::unique_ptr<char[]> name(new (std::nothrow) char[kNameSize + 1]());
      if (!name) ThrowErrorId(ZGERRVBOUTOFMEMORY);
      ThrowIfFailed(zctl::Services().get(handle, static_cast<DWORD>(id), kSelectName, kNameSize, name.get()));
      return text_variant(name.get());
    }
    result.vt = VT_I4;
    result.lVal = read_long(handle, id, index);
    return result;
  }
  if (is_number_type(type)) {
    result.vt = VT_I4;
    result.lVal = read_long(handle, id, index);
  } else if (is_boolean_type(type)) {
    result.vt = VT_BOOL;
    result.boolVal = read_long(handle, id, index) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (type == kText) {
    return read_text(handle, id, index);
  } else {
    ThrowErrorId(ZGERRVBTYPEMISMATCH);
  }
  return result;
}
