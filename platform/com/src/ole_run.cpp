// OleRun: an object's running state.

#include "win/com/activation.h"

// Runs an object through its IRunnableObject; one that does not offer that interface needs no
// running and gets S_OK.
extern "C" HRESULT OleRun(LPUNKNOWN object) {
  if (object == nullptr) return E_INVALIDARG;
  IRunnableObject* runnable = nullptr;
  if (FAILED(object->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable))) ||
      runnable == nullptr) {
    return S_OK;
  }
  const HRESULT hr = runnable->Run(nullptr);
  runnable->Release();
  return hr;
}
