// COleControl: drawing for the container (IViewObject2) and the default
// picture.

#include "win/ocx/control.h"

// Paints the control's default picture, a filled background with an optional one-unit black frame,
// and lets a container have it drawn into a device context of its own. Draw checks its arguments,
// then calls OnDraw with the whole rectangle as both bounds and area to repaint, and turns
// exceptions into result codes. The palette and advise queries answer that there is nothing to
// report.
void COleControl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
  HBRUSH brush = CreateSolidBrush(TranslateColor(back_color_));
  FillRect(dc, &bounds, brush);
  DeleteObject(brush);
  if (border_style_ == 1) {
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &bounds, frame);
    DeleteObject(frame);
  }
}

STDMETHODIMP COleControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                               LPCRECTL, ZwinDrawContinue, ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  if (bounds == nullptr || dc == 0) return E_INVALIDARG;
  const RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
  AddRef();
  HRESULT hr = S_OK;
  try {
    OnDraw(dc, r, r);
  } catch (const COleDispatchException& e) {
    // An exception may carry a code of 0, which as an HRESULT would read as success, so E_FAIL
    // replaces it.
    hr = e.m_scError != 0 ? e.m_scError : E_FAIL;
  } catch (...) {
    hr = E_FAIL;
  }
  Release();
  return hr;
}

STDMETHODIMP COleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) {
  if (colours != nullptr) *colours = nullptr;
  return S_FALSE;
}

STDMETHODIMP COleControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = 0;
  if (flags != nullptr) *flags = 0;
  if (sink != nullptr) *sink = nullptr;
  return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}
