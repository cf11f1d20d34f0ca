// Picture objects over bitmaps, and the holder controls draw them with.

#include "win/ocx/control.h"
#include "win/ocx/picture.h"

namespace {

// Wraps a GDI bitmap as an IPicture and gives controls a holder that creates and draws it.
// CPictureHolder fills in a PICTDESC, OleCreatePictureIndirect checks it and builds the object,
// and the holder keeps the single reference it gets back. Sizes are measured in pixels once, at
// construction, and reported in HIMETRIC; Render turns HIMETRIC source coordinates back into
// pixels. An empty picture is a real object with no bitmap, which draws nothing and succeeds.
class BitmapPicture final : public IPicture {
 public:
  BitmapPicture(HBITMAP bitmap, HPALETTE palette, BOOL own) : bitmap_(bitmap), palette_(palette), own_(own) {
    BITMAP info{};
    // Without a bitmap, or when GDI cannot describe it, both sizes stay 0.
    if (bitmap_ != 0 && GetObjectA(bitmap_, sizeof info, &info) != 0) {
      width_ = info.bmWidth;
      height_ = info.bmHeight;
    }
  }
  ~BitmapPicture() {
    // Only the bitmap is owned, and only when asked for; the palette is left to whoever made it.
    // Handles given out by get_Handle carry no ownership and, for an owned bitmap, end with the
    // picture.
    if (own_ && bitmap_ != 0) DeleteObject(bitmap_);
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPicture) {
      *out = static_cast<IPicture*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP get_Handle(OLE_HANDLE* handle) override {
    if (handle == nullptr) return E_POINTER;
    *handle = bitmap_;
    return S_OK;
  }
  STDMETHODIMP get_hPal(OLE_HANDLE* palette) override {
    if (palette == nullptr) return E_POINTER;
    *palette = palette_;
    return S_OK;
  }
  STDMETHODIMP get_Type(SHORT* type) override {
    if (type == nullptr) return E_POINTER;
    *type = bitmap_ != 0 ? PICTYPE_BITMAP : PICTYPE_NONE;
    return S_OK;
  }
  STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* width) override {
    if (width == nullptr) return E_POINTER;
    *width = PixelsToHimetric(width_);
    return S_OK;
  }
  STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* height) override {
    if (height == nullptr) return E_POINTER;
    *height = PixelsToHimetric(height_);
    return S_OK;
  }
  STDMETHODIMP Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC x_source,
                      OLE_YPOS_HIMETRIC y_source, OLE_XSIZE_HIMETRIC cx_source, OLE_YSIZE_HIMETRIC cy_source,
                      LPCRECT) override {
    if (dc == 0) return E_INVALIDARG;
    // Drawing an empty picture counts as success, so callers need no test of the type first.
    if (bitmap_ == 0) return S_OK;
    // Source coordinates count up from the bottom edge, as on Windows.
    const LONG sx = HimetricToPixels(x_source);
    const LONG sw = HimetricToPixels(cx_source);
    // Turns the bottom-up source into the top-down rectangle StretchBlt takes. For a bitmap 20
    // pixels high, a source y of 20 and height of -20 (in pixels) give top = 0 and sh = 20.
    LONG top = height_ - HimetricToPixels(y_source);
    LONG sh = -HimetricToPixels(cy_source);
    // A positive source height makes sh negative; the rectangle is then folded so it starts at its
    // upper edge. With 20 pixels, y = 0 and height 20 give top = 20 and sh = -20, which become 0
    // and 20, the same area.
    if (sh < 0) {
      top += sh;
      sh = -sh;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (memory == 0) return E_FAIL;
    HGDIOBJ old = SelectObject(memory, bitmap_);
    SetStretchBltMode(dc, COLORONCOLOR);
    const BOOL ok = StretchBlt(dc, x, y, cx, cy, memory, sx, top, sw, sh, SRCCOPY);
    // The bitmap has to leave the memory DC before the DC is deleted, since GDI will not delete a
    // bitmap that is still selected, nor select it into a second DC.
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok ? S_OK : E_FAIL;
  }
  STDMETHODIMP set_hPal(OLE_HANDLE palette) override {
    palette_ = palette;
    return S_OK;
  }
  STDMETHODIMP get_CurDC(HDC* dc) override {
    if (dc == nullptr) return E_POINTER;
    *dc = 0;
    return S_OK;
  }
  STDMETHODIMP SelectPicture(HDC, HDC* dc_out, OLE_HANDLE* bitmap_out) override {
    if (dc_out != nullptr) *dc_out = 0;
    if (bitmap_out != nullptr) *bitmap_out = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP get_KeepOriginalFormat(BOOL* keep) override {
    if (keep == nullptr) return E_POINTER;
    *keep = FALSE;
    return S_OK;
  }
  STDMETHODIMP put_KeepOriginalFormat(BOOL) override { return S_OK; }
  STDMETHODIMP PictureChanged() override { return S_OK; }
  STDMETHODIMP SaveAsFile(IStream*, BOOL, LONG* size) override {
    if (size != nullptr) *size = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP get_Attributes(DWORD* attributes) override {
    if (attributes == nullptr) return E_POINTER;
    *attributes = 0;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  HBITMAP bitmap_;
  HPALETTE palette_;
  BOOL own_;
  LONG width_ = 0;
  LONG height_ = 0;
};

}  // namespace

extern "C" HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID iid, BOOL own, LPVOID* picture) {
  if (picture == nullptr) return E_POINTER;
  *picture = nullptr;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  if (desc != nullptr) {
    // The structure size must match exactly. Each refusal from here to the end of the checks comes
    // before a picture exists, so the bitmap stays with the caller even when `own` is set.
    if (desc->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
    if (desc->picType == PICTYPE_BITMAP) {
      bitmap = desc->bmp.hbitmap;
      palette = desc->bmp.hpal;
      BITMAP info{};
      // GDI is asked about the handle so that a dead or wrong one is refused here, rather than
      // becoming a picture of size 0.
      if (bitmap == 0 || GetObjectA(bitmap, sizeof info, &info) == 0) return E_INVALIDARG;
    } else if (desc->picType != PICTYPE_NONE && desc->picType != static_cast<UINT>(PICTYPE_UNINITIALIZED)) {
      return E_NOTIMPL;
    }
  }
  auto* p = new BitmapPicture(bitmap, palette, own);
  const HRESULT hr = p->QueryInterface(iid, picture);
  // Drops the creation reference. If the interface was not available this destroys the picture,
  // along with the bitmap when `own` is set.
  p->Release();
  return hr;
}

CPictureHolder::CPictureHolder() = default;

CPictureHolder::~CPictureHolder() {
  if (m_pPict != nullptr) m_pPict->Release();
}

BOOL CPictureHolder::CreateEmpty() { return CreateFromBitmap(0); }

// The old picture is released and the pointer cleared before the new one is made, so a failure
// leaves the holder with no picture, not with the previous one.
BOOL CPictureHolder::CreateFromBitmap(HBITMAP bitmap, HPALETTE palette, BOOL own) {
  if (m_pPict != nullptr) m_pPict->Release();
  m_pPict = nullptr;
  PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(bitmap != 0 ? PICTYPE_BITMAP : PICTYPE_NONE), {bitmap, palette}};
  return SUCCEEDED(OleCreatePictureIndirect(&desc, IID_IPicture, own, reinterpret_cast<LPVOID*>(&m_pPict)));
}

void CPictureHolder::Render(HDC dc, const RECT& render, const RECT& window_bounds) {
  if (m_pPict == nullptr) return;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  m_pPict->get_Width(&width);
  m_pPict->get_Height(&height);
  // Asks for the whole picture: the source starts at the top, which is y = height when counting
  // from the bottom, and runs down by a negative height.
  m_pPict->Render(dc, render.left, render.top, render.right - render.left, render.bottom - render.top, 0, height,
                  width, -height, &window_bounds);
}

// Tells two empty states apart: PICTYPE_UNINITIALIZED when there is no picture object,
// PICTYPE_NONE after CreateEmpty.
SHORT CPictureHolder::GetType() {
  SHORT type = PICTYPE_UNINITIALIZED;
  if (m_pPict != nullptr) m_pPict->get_Type(&type);
  return type;
}
