#pragma once
// Picture objects (IPicture) over bitmaps, and CPictureHolder, the
// framework's way for a control to draw one.

#include "win/ole.h"
#include "win/gdi.h"
#include "win/user.h"

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

typedef struct tagPICTDESC {
  UINT cbSizeofstruct;
  UINT picType;
  struct {
    HBITMAP hbitmap;
    HPALETTE hpal;
  } bmp;
} PICTDESC, *LPPICTDESC;

struct IPicture : IUnknown {
  STDMETHOD(get_Handle)(OLE_HANDLE* handle) = 0;
  STDMETHOD(get_hPal)(OLE_HANDLE* palette) = 0;
  STDMETHOD(get_Type)(SHORT* type) = 0;
  STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) = 0;
  STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) = 0;
  // Draws the part (x_source, y_source, cx_source, cy_source) of the
  // picture, in HIMETRIC counted up from the bottom edge as on Windows
  // (y_source = height with cy_source = -height is the whole picture),
  // stretched into (x, y, cx, cy) of `dc`. A bitmap is never drawn
  // mirrored: either sign of cy_source gives it upright.
  STDMETHOD(Render)(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC x_source,
                    OLE_YPOS_HIMETRIC y_source, OLE_XSIZE_HIMETRIC cx_source, OLE_YSIZE_HIMETRIC cy_source,
                    LPCRECT window_bounds) = 0;
  STDMETHOD(set_hPal)(OLE_HANDLE palette) = 0;
  STDMETHOD(get_CurDC)(HDC* dc) = 0;
  STDMETHOD(SelectPicture)(HDC dc_in, HDC* dc_out, OLE_HANDLE* bitmap_out) = 0;
  STDMETHOD(get_KeepOriginalFormat)(BOOL* keep) = 0;
  STDMETHOD(put_KeepOriginalFormat)(BOOL keep) = 0;
  STDMETHOD(PictureChanged)() = 0;
  STDMETHOD(SaveAsFile)(IStream* stream, BOOL save_memory_copy, LONG* size) = 0;
  STDMETHOD(get_Attributes)(DWORD* attributes) = 0;

 protected:
  ~IPicture() = default;
};

extern "C" {
// A picture of a bitmap (PICTYPE_BITMAP) or an empty one (PICTYPE_NONE).
// With `own` the picture deletes the bitmap when it goes.
ZWINAPI_EXPORT HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID iid, BOOL own, LPVOID* picture);
}

class ZWINAPI_EXPORT CPictureHolder {
 public:
  CPictureHolder();
  ~CPictureHolder();
  CPictureHolder(const CPictureHolder&) = delete;
  CPictureHolder& operator=(const CPictureHolder&) = delete;

  BOOL CreateEmpty();
  // A picture of the bitmap; with `own` the holder's picture deletes it.
  BOOL CreateFromBitmap(HBITMAP bitmap, HPALETTE palette = 0, BOOL own = FALSE);
  // Draws the whole picture stretched into `render`; `window_bounds` is the
  // metafile bounds a metafile DC needs (unused for a bitmap).
  void Render(HDC dc, const RECT& render, const RECT& window_bounds);
  SHORT GetType();
  IPicture* m_pPict = nullptr;
};
