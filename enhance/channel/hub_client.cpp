// The commands carried out on the hub.

#include "hub_proxy.h"

#include "win/codepage.h"

// Carries out numbered commands on the one hub object this client holds. Command 0 creates the
// object if there is none and initializes it every time; 1 and 9 terminate and release it, after
// which 0 can create another. Commands 2 to 8 need the object and answer kNoHub without it. Run
// stores each result in the command as well as returning it.
LONG OspreyHubClient::create(DWORD argument) {
  if (!created_) {
    CLSID clsid{};
    const std::u16string name = zwin::ansi_to_wide(kOspreyHubProgId);
    if (HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid); FAILED(hr)) return hr;
    if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOspreyAll,
                                      reinterpret_cast<void**>(&hub_));
        FAILED(hr))
      return hr;
    // Set before Initialize runs, so when that fails the object is kept and the next command 0
    // initializes it again instead of creating a second one.
    created_ = TRUE;
  }
  return hub_->Initialize(reinterpret_cast<IDispatch*>(static_cast<uintptr_t>(argument)));
}

void OspreyHubClient::release() {
  if (hub_ == nullptr) return;
  hub_->Terminate();
  hub_->Release();
  hub_ = nullptr;
  created_ = FALSE;
}

LONG OspreyHubClient::Run(OspreyHubCommand& c) {
  if (c.type == 0) return c.result = create(c.initArgument);
  if (c.type == 1 || c.type == 9) {
    release();
    return c.result = 0;
  }
  // Tested before the hub pointer, so a type above 9 answers 0 even when no hub exists.
  if (c.type > 9) return c.result = 0;
  if (hub_ == nullptr) return c.result = OspreyHubProxy::kNoHub;
  VARIANT v;
  VariantInit(&v);
  switch (c.type) {
    case 2:
      v.vt = VT_I4;
      c.result = hub_->GetSetting(c.settingId, c.index, c.field, &v);
      if (SUCCEEDED(c.result) && c.longOut != nullptr) *c.longOut = v.lVal;
      VariantClear(&v);
      break;
    case 3:
      v.vt = VT_I4;
      v.lVal = c.longValue;
      c.result = hub_->SetSetting(c.settingId, &v, c.index, c.field);
      break;
    case 4:
      c.result = c.variant == nullptr ? E_POINTER : hub_->GetSetting(c.settingId, c.index, c.field, c.variant);
      break;
    case 5:
      c.result = c.variant == nullptr ? E_POINTER : hub_->SetSetting(c.settingId, c.variant, c.index, c.field);
      break;
    case 6:
      v.vt = VT_I2;
      v.iVal = static_cast<SHORT>(c.hint);
      c.result = hub_->Show(Osprey_ShowMode_Maximized, 2, v);
      break;
    case 7:
      c.result = hub_->OnUpdate(0);
      break;
    case 8:
      c.result = hub_->Serialize(c.serializeRead);
      break;
  }
  return c.result;
}
