// Command 1 (AnnStampBanner): the page taken from the in-memory descriptor
// as a device bitmap, the banner drawn on it in a bold Roman font a quarter
// of an inch high, and the bitmap handed back.

#include <cstring>

#include "filterhub.h"
#include "instance.h"
#include "ipl/formats.h"
#include "ipl/storage.h"
#include "stgfilter.h"
#include "win/ui/gdi.h"
#include "win/ui/text.h"

namespace ann {
namespace {

constexpr DWORD kDeviceBitmap = 0x20;  // the in-memory filter's kind of a device bitmap
constexpr ZERR kNoDeviceContext = -45;
constexpr ZERR kGdiFailed = -160;  // "GDI API Call failed"
constexpr int kLeft = 100;
constexpr int kTop = 100;

// The memory device context the banner is drawn in, and what is selected
// into it; everything goes back and is freed on every road.
class Drawing {
 public:
  Drawing() : dc_(CreateCompatibleDC(0)) {}
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  ~Drawing() {
    if (font_ != 0) {
      SelectObject(dc_, old_font_);
      DeleteObject(font_);
    }
    deselect_bitmap();
    if (dc_ != 0) DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

  bool select_bitmap(HBITMAP bitmap) {
    old_bitmap_ = SelectObject(dc_, bitmap);
    return old_bitmap_ != 0;
  }
  void deselect_bitmap() {
    if (old_bitmap_ != 0) SelectObject(dc_, old_bitmap_);
    old_bitmap_ = 0;
  }
  bool select_font(HFONT font) {
    if (font == 0) return false;
    font_ = font;
    old_font_ = SelectObject(dc_, font);
    return old_font_ != 0;
  }

 private:
  HDC dc_;
  HGDIOBJ old_bitmap_ = 0;
  HFONT font_ = 0;
  HGDIOBJ old_font_ = 0;
};

// Steps 1 to 3: the page as the descriptor's device bitmap. `taken` tells
// that there is a bitmap to draw on (a page that is not bitonal passes).
ZERR take_bitmap(AnnInstance& self, HBITMAP& bitmap, bool& taken) {
  ZERR status = ZERR_OK;
  const DWORD bits = GetImageAttr(self.hID, IMGATTR_BITSPERSAMPLE, &status);
  if (status != ZERR_OK || bits != 1) return status;
  ImageDesc memory = 0;
  HIPLIMAGE image = 0;
  status = IPLStorageGetImage(self.hID, &memory, &image, ZGCOMPREE, IPL_STG_DELETE_SOURCE);
  if (status == ZERR_BAD_BITS || status == ZERR_BAD_SAMPLES) return ZERR_OK;
  if (status != ZERR_OK) return status;
  self.hID = memory;
  SetImageAttr(self.hID, IMGATTR_MEMKIND, kDeviceBitmap, &status);
  if (status != ZERR_OK) return status;
  bitmap = static_cast<HBITMAP>(GetImageAttr(self.hID, IMGATTR_MEMIMAGE, &status));
  if (status != ZERR_OK) return status;
  taken = true;
  return ZERR_OK;
}

// Steps 5 to 7 in the prepared context: the font, the text, the bitmap
// handed back to the descriptor.
ZERR draw(AnnInstance& self, Drawing& drawing, HBITMAP bitmap) {
  ZERR status = ZERR_OK;
  const DWORD dpi = GetImageAttr(self.hID, IMGATTR_YRES, &status);
  if (status != ZERR_OK) return status;
  const int height = dpi != 0 ? static_cast<int>(dpi / 4) : 50;
  const HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Roman");
  if (!drawing.select_font(font)) return kGdiFailed;
  std::memcpy(self.banner, kBanner, sizeof kBanner);
  const ZERR drawn = TextOutA(drawing.dc(), kLeft, kTop, self.banner, static_cast<int>(std::strlen(self.banner)))
                         ? ZERR_OK
                         : kGdiFailed;
  drawing.deselect_bitmap();
  SetImageAttr(self.hID, IMGATTR_MEMKIND, kDeviceBitmap, &status);
  if (status == ZERR_OK) SetImageAttr(self.hID, IMGATTR_MEMIMAGE, static_cast<LPARAM>(bitmap), &status);
  return status != ZERR_OK ? status : drawn;
}

}  // namespace

ZERR process_page(AnnInstance& self) {
  if (self.bEnable[0] == 0 && self.bEnable[1] == 0) return ZERR_OK;
  HBITMAP bitmap = 0;
  bool taken = false;
  if (ZERR status = take_bitmap(self, bitmap, taken); status != ZERR_OK || !taken) return status;
  // From here the descriptor holds the page as the bitmap, drawn on or not.
  Drawing drawing;
  if (drawing.dc() == 0) return kNoDeviceContext;
  if (!drawing.select_bitmap(bitmap)) return kGdiFailed;
  return draw(self, drawing, bitmap);
}

}  // namespace ann
