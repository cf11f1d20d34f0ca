// The guard held across an event's firing: references on the control and
// on the companions it calls, so that nothing it uses is freed under it.

#include "zctl/ocx_base.h"

CZivraOcx::EventGuard::EventGuard(CZivraOcx& control) : control_(control) {
  control_.AddRef();
}

CZivraOcx::EventGuard::~EventGuard() {
  for (IUnknown* held : held_) held->Release();
  control_.Release();
}

IUnknown* CZivraOcx::EventGuard::Hold(DWORD number) {
  if (number == 0) return nullptr;
  IUnknown* control = UnknownFromToken(number);
  if (control == nullptr) return nullptr;
  control->AddRef();
  held_.push_back(control);
  return control;
}
