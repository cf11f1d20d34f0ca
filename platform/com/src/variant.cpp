// VARIANT life cycle: init, clear, copy.

#include <cstring>

#include "win/ole.h"

namespace {

// The types a VARIANT may hold directly. VT_VARIANT is not among them, as it is accepted only by
// reference, which known() handles.
bool known_base(VARTYPE t) {
  switch (t) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_DECIMAL:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// VT_I4 and VT_BYREF | VT_I4 pass; VT_ARRAY | VT_I4 and a bare VT_VARIANT do not.
bool known(VARTYPE vt) {
  if ((vt & (VT_ARRAY | VT_VECTOR)) != 0) return false;
  if ((vt & VT_BYREF) != 0) return known_base(vt & VT_TYPEMASK) || (vt & VT_TYPEMASK) == VT_VARIANT;
  return (vt & ~VT_TYPEMASK) == 0 && known_base(vt);
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* v) {
  if (v == nullptr) return;
  std::memset(v, 0, sizeof *v);
}

HRESULT VariantClear(VARIANTARG* v) {
  if (v == nullptr) return E_INVALIDARG;
  // A type not known here is refused and the variant left untouched, since what it owns cannot be
  // told.
  if (!known(v->vt)) return DISP_E_BADVARTYPE;
  // The whole vt is compared, flags included, so VT_BYREF | VT_BSTR reaches the default: the
  // string referred to belongs to someone else and is not freed.
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (v->punkVal != nullptr) v->punkVal->Release();
      break;
    default:
      break;
  }
  // All zeros is VT_EMPTY, so clearing the same variant again does nothing.
  std::memset(v, 0, sizeof *v);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!known(src->vt)) return DISP_E_BADVARTYPE;
  if (dest == src) return S_OK;
  // The duplicate is completed before dest is cleared, so a failed allocation leaves dest as it
  // was.
  VARIANT copy = *src;
  if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
    // Copying by byte length keeps embedded nulls and odd byte counts.
    copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
    if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
  } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal != nullptr) {
    src->punkVal->AddRef();
  }
  if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
    // dest holds a type that cannot be cleared, so the duplicate's string or reference is given
    // back.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if ((src->vt & VT_BYREF) == 0) return VariantCopy(dest, src);
  if (!known(src->vt) || src->byref == nullptr) return DISP_E_BADVARTYPE;
  const VARTYPE base = src->vt & VT_TYPEMASK;
  if (base == VT_VARIANT) return VariantCopyInd(dest, src->pvarVal);
  // value only borrows the string or object referred to, so it is never cleared; VariantCopy makes
  // the copy that dest owns.
  VARIANT value;
  VariantInit(&value);
  value.vt = base;
  switch (base) {
    case VT_I1: case VT_UI1: value.bVal = *src->pbVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: value.iVal = *src->piVal; break;
    // Types of one width share a case and move as raw bits: a float passes through lVal without
    // being converted.
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: value.lVal = *src->plVal; break;
    case VT_R8: case VT_DATE: case VT_I8: case VT_UI8: case VT_CY: value.llVal = *static_cast<LONGLONG*>(src->byref); break;
    case VT_BSTR: value.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH: case VT_UNKNOWN: value.punkVal = *src->ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
  }
  return VariantCopy(dest, &value);  // copies the string, adds the reference
}

}  // extern "C"
