/*
 * Answers the trap table's COM interface by turning each call into one on the trap map the object
 * owns. Numbers go out as VT_UINT and texts as a BSTR, and a value coming in is converted to UINT
 * before the map sees it. SetSetting hands over one field at a time, while Apply and Serialize run
 * the map's own Serialize, with false for Apply. Each object counts itself in g_objects, which
 * DllCanUnloadNow reads.
 */
#include "razodod.h"

#include "win/codepage.h"

namespace razodod {
namespace {

constexpr LONG kName = 3;
constexpr LONG kResolve = 4;
constexpr LONG kTextBytes = 256;

bool long_field(LONG field) { return field == 1 || field == 2 || (field >= 5 && field <= 8); }

// The text into the VARIANT, reusing the BSTR it already holds.
HRESULT put_text(VARIANT* v, const char* text) {
  const std::u16string wide = zwin::ansi_to_wide(text);
  if (v->vt == VT_BSTR) return SysReAllocString(&v->bstrVal, wide.c_str()) ? S_OK : E_OUTOFMEMORY;
  // Allocated before VariantClear, so that running out of memory leaves the caller's VARIANT as it
  // was.
  BSTR b = SysAllocString(wide.c_str());
  if (b == nullptr) return E_OUTOFMEMORY;
  VariantClear(v);
  v->vt = VT_BSTR;
  v->bstrVal = b;
  return S_OK;
}

}  // namespace

CRazoDod::CRazoDod() {
  ++g_objects;
  traps_.Build(0, true);
}

CRazoDod::~CRazoDod() { --g_objects; }

STDMETHODIMP CRazoDod::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOspreySetting) {
    *out = static_cast<IOspreySetting*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CRazoDod::Release() {
  // Kept in a local because refs_ may not be read once the object has deleted itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CRazoDod::GetSetting(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* vValue) {
  if (vValue == nullptr) return E_POINTER;
  const DWORD id = static_cast<DWORD>(dwIdent);
  if (long_field(dwField)) {
    LONG value = 0;
    const ZERR status = traps_.GetField(id, dwIndex, dwField, &value);
    if (status == ZERR_OK) {
      VariantClear(vValue);
      vValue->vt = VT_UINT;
      vValue->uintVal = static_cast<UINT>(value);
    }
    return status;
  }
  if (dwField == kName || dwField == kResolve) {
    char text[kTextBytes] = "";
    const ZERR status = traps_.GetText(id, dwIndex, dwField, text, sizeof text);
    if (status != ZERR_OK) return status;
    if (HRESULT hr = put_text(vValue, text); FAILED(hr)) return hr;
    return ZERR_OK;
  }
  return ZERR_OK;  // other fields leave the VARIANT as it was
}

STDMETHODIMP CRazoDod::SetSetting(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG dwIndex, LONG dwField) {
  if (vValue == nullptr) return E_POINTER;
  VARIANT number;
  VariantInit(&number);
  UINT value = 0;  // a value that is no number is 0
  // Converted into a VARIANT of its own, so the caller's keeps its type and value; the text "12"
  // gives 12.
  if (SUCCEEDED(VariantChangeType(&number, vValue, 0, VT_UINT))) value = number.uintVal;
  VariantClear(&number);
  return traps_.SetField(static_cast<DWORD>(dwIdent), dwIndex, dwField, static_cast<LONG>(value));
}

STDMETHODIMP CRazoDod::Apply() { return traps_.Serialize(false); }

// Only the low 16 bits count: 1 and 0xFFFF pass true, 0x10000 passes false.
STDMETHODIMP CRazoDod::Serialize(LONG bRead) { return traps_.Serialize((bRead & 0xFFFF) != 0); }

}  // namespace razodod
