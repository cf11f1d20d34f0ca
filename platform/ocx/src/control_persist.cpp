// COleControl: persistence through streams and property bags, and the
// base's part of the property exchange.

#include <vector>

#include "exchanges.h"
#include "win/ocx/control.h"

namespace {

// Streams longer than this are not a control's properties.
constexpr ULONG kMaxStream = 16u << 20;

// Collects the stream in 4096-byte chunks and takes a short read as its end: 5000 bytes arrive as
// 4096 and 904, while exactly 4096 need a second read that returns 0. The limit is tested after
// appending, so the buffer can exceed kMaxStream by less than one chunk before the read is
// refused.
bool read_all(IStream* stream, std::vector<BYTE>& out) {
  BYTE chunk[4096];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) return false;
    out.insert(out.end(), chunk, chunk + got);
    if (out.size() > kMaxStream) return false;
    if (got < sizeof chunk) return true;
  }
}

}  // namespace

// One routine serves loading, saving, measuring and resetting; the exchange object passed in
// decides which way values move. Names and types therefore stay the same in both directions.
void COleControl::DoPropExchange(CPropExchange* px) {
  ExchangeExtent(px);
  ExchangeStockProps(px);
}

void COleControl::ExchangeExtent(CPropExchange* px) {
  // The exchange works on copies, so a negative size from a stream or bag never reaches extent_.
  // With the current size as default, a missing value leaves that dimension as it was.
  LONG cx = extent_.cx, cy = extent_.cy;
  const LONG default_cx = extent_.cx, default_cy = extent_.cy;
  PX_Long(px, "_ExtentX", cx, default_cx);
  PX_Long(px, "_ExtentY", cy, default_cy);
  if (px->IsLoading() && cx >= 0 && cy >= 0) extent_ = SIZEL{cx, cy};
}

void COleControl::ExchangeStockProps(CPropExchange* px) {
  if (HasStock(DISPID_BACKCOLOR)) PX_Color(px, "BackColor", back_color_, AmbientBackColor());
  if (HasStock(DISPID_BORDERSTYLE)) {
    PX_Short(px, "BorderStyle", border_style_, 0);
    // Stored data may hold other numbers; a style of 5, for example, becomes 0, so OnDraw meets
    // just 0 or 1.
    if (border_style_ != 0 && border_style_ != 1) border_style_ = 0;
  }
  if (HasStock(DISPID_ENABLED)) PX_Bool(px, "Enabled", enabled_, TRUE);
  if (HasStock(DISPID_FONT)) {
    IDispatch* ambient = AmbientFont();
    PX_Font(px, "Font", font_, nullptr, ambient);
    // AmbientFont hands over a reference, which is given back once the exchange is done with it.
    if (ambient != nullptr) ambient->Release();
  }
}

BOOL COleControl::ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert) {
  if (px == nullptr) return FALSE;
  // The version goes through a local, so saving with another version number leaves loaded_version_
  // unchanged.
  DWORD held = loaded_version_;
  const BOOL ok = px->ExchangeVersion(held, version, convert);
  if (px->IsLoading()) loaded_version_ = held;
  return ok;
}

void COleControl::OnResetState() {
  zwin::ocx::ResetExchange px;
  DoPropExchange(&px);
}

void COleControl::LoadFrom(CPropExchange& px) {
  DoPropExchange(&px);
  loaded_version_ = px.GetVersion();
  initialised_ = TRUE;
  // Cleared after the exchange, so that changes made while loading do not leave the control dirty.
  // If the exchange throws, neither flag is touched and the callers return E_FAIL.
  modified_ = FALSE;
  InvalidateControl();
}

// S_FALSE is a success code too, so callers must compare with S_OK.
STDMETHODIMP COleControl::IsDirty() { return modified_ ? S_OK : S_FALSE; }

STDMETHODIMP COleControl::InitNew() {
  AddRef();
  HRESULT hr = S_OK;
  try {
    OnResetState();
    initialised_ = TRUE;
    modified_ = FALSE;
  } catch (...) {
    hr = E_FAIL;
  }
  Release();
  return hr;
}

STDMETHODIMP COleControl::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  std::vector<BYTE> bytes;
  if (!read_all(stream, bytes)) return STG_E_READFAULT;
  // The whole stream is checked before any property changes.
  std::optional<zwin::ocx::Records> records = zwin::ocx::parse(bytes.data(), bytes.size());
  if (!records) return E_FAIL;
  AddRef();
  HRESULT hr = S_OK;
  try {
    zwin::ocx::RecordReadExchange px(*records);
    LoadFrom(px);
  } catch (...) {
    hr = E_FAIL;
  }
  Release();
  return hr;
}

STDMETHODIMP COleControl::Save(IStream* stream, BOOL clear_dirty) {
  if (stream == nullptr) return E_POINTER;
  zwin::ocx::RecordWriteExchange px;
  try {
    // The records are built in memory first; if the exchange throws, the stream has not been
    // touched.
    DoPropExchange(&px);
  } catch (...) {
    return E_FAIL;
  }
  const std::vector<BYTE> bytes = zwin::ocx::serialise(px.records);
  ULONG written = 0;
  const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  if (FAILED(hr)) return hr;
  // A write can succeed and still be short. The control then stays dirty, because the flag is
  // cleared further down.
  if (written != bytes.size()) return STG_E_MEDIUMFULL;
  if (clear_dirty) modified_ = FALSE;
  return S_OK;
}

STDMETHODIMP COleControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  // Measures by a full trial save, so the figure fits the present values and grows if, say, a
  // string property gets longer.
  zwin::ocx::RecordWriteExchange px;
  try {
    DoPropExchange(&px);
  } catch (...) {
    return E_FAIL;
  }
  size->QuadPart = zwin::ocx::serialise(px.records).size();
  return S_OK;
}

STDMETHODIMP COleControl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  AddRef();
  HRESULT hr = S_OK;
  try {
    zwin::ocx::BagReadExchange px(bag, log);
    LoadFrom(px);
  } catch (...) {
    hr = E_FAIL;
  }
  Release();
  return hr;
}

STDMETHODIMP COleControl::Save(IPropertyBag* bag, BOOL clear_dirty, BOOL) {
  if (bag == nullptr) return E_POINTER;
  zwin::ocx::BagWriteExchange px(bag);
  try {
    DoPropExchange(&px);
  } catch (...) {
    return E_FAIL;
  }
  // Failed writes to the bag are gathered in this flag, so it has to be read before the dirty flag
  // is cleared.
  if (px.failed) return E_FAIL;
  if (clear_dirty) modified_ = FALSE;
  return S_OK;
}
