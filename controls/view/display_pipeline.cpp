// The display pipeline: a page opened from a file (or taken from the scan
// hand-off), copied into memory and described, then displayed; closing and
// clearing the view.

#include <algorithm>
#include <algorithm>
#include <cstring>
#include <vector>

#include "ipl/formats.h"
#include "view_ctrl.h"
#include "zctl/services.h"

namespace {

// Brings a page into memory and onto the control's window. DisplayImage decides whether there is
// anything to show, DisplayLoaded runs LoadImage and then asks for the repaint, and LoadImage
// opens the page, copies it and installs the copy in image_. image_ and palette_ stay with the
// control until ForgetImage releases them, while open_document_ and open_page_ are needed only
// during a load. Damaged compressed data travels as a flag past the display steps, so the decoded
// part is put up before the error is raised.
constexpr const char* kMemoryFilter = "MEM";
constexpr DWORD kDescriptionSize = 256;
constexpr ZERR kCompressedDataError = -22;  // error 20010

// The error id a raised automation error carries.
LONG error_of(const COleDispatchException& e) { return CZivraOcx::GetExceptionErrorCode(e); }

}  // namespace

void CZViewCtrl::DisplayImage(BOOL paint) {
#ifdef ZVIEWLIB_BUILD
  if (FileName.empty() && pending_scan_ == 0) {
    DisplayPublishedPage(paint);
    return;
  }
#endif
  if (FileName.empty() && pending_scan_ == 0) {
    CloseImage();
    return;
  }
  DisplayLoaded(paint);
}

void CZViewCtrl::DisplayLoaded(BOOL paint) {
  // Read before LoadImage, which clears reload_; afterwards a new page could not be told from a
  // mere change of scale or rotation.
  const BOOL new_page = reload_;
  BOOL damaged = FALSE;
  try {
    LoadImage();
  } catch (const COleDispatchException& e) {
    // Only the damaged-data error is held back, because LoadImage has by then installed what was
    // decoded.
    if (error_of(e) != ZGERRCMPDATAERROR) throw;
    damaged = TRUE;
  }
  UpdateZoneRects();
  if (!paint) {
    // Image and geometry are ready, but no repaint is asked for; display_pending_ records that.
    display_pending_ = TRUE;
    return;
  }
  display_pending_ = FALSE;
  if (new_page && GetHwnd() != 0) {
    ThrowIfFailed(ZVDisplayRealizePalette(image_, display_, GetHwnd(), 0, TRUE, 0));
  }
  InvalidateRect(GetHwnd(), nullptr, TRUE);
  if (GetHwnd() == 0) InvalidateControl();
  if (draw_error_ != 0) {
    // Cleared before the throw, so the next display does not raise the same error again.
    const LONG error = draw_error_;
    draw_error_ = 0;
    ThrowErrorId(error);
  }
  if (new_page) FireViewEvent(zview::kDisplayChange);
  if (damaged) ThrowErrorId(ZGERRCMPDATAERROR);
}

void CZViewCtrl::LoadImage() {
  // Must come first: DispatchMouse ignores the cancel once image_ is zero, and ForgetImage below
  // makes it zero.
  EndGesture();
  // Same page, so only the geometry is worked out anew. ComputeDisplayGeometry fills factors_
  // before KeepCentre, which still needs the old factors and then replaces them.
  if (!reload_ && image_ != 0) {
    ComputeDisplayGeometry();
    KeepCentre();
    ApplyDisplaySettings();
    UpdateScrollBars();
    return;
  }
  ImageDesc fresh = 0;
  BOOL damaged = FALSE;
  try {
    // A load that fails before InstallImage leaves image_ zero, so the next call loads in full
    // although reload_ is already clear.
    reload_ = FALSE;
    ForgetImage(FALSE);
    if (FileName.empty() && pending_scan_ == 0) ThrowErrorId(ZGERRVBBADFILENAMEORNUMBER);
    if (pending_scan_ == 0) {
      DWORD pages = 0;
      ThrowIfFailed(ZVStorageDocImageOpen(storage_, FileName.c_str(), static_cast<DWORD>(Page), &pages,
                                          &open_document_, &open_page_));
      MultiPageCount = static_cast<SHORT>(pages);
    } else {
      MultiPageCount = Page;
    }
    // Read from the source, not the copy: CopyPageToMemory sets the copy to ZGCOMPRAW, which would
    // hide the page's own compression.
    ReadImageAttributes(pending_scan_ != 0 ? pending_scan_ : open_page_);
    if (pending_scan_ != 0) {
      // The scan handle moves to fresh, so one variable holds it and the catch block can close it.
      fresh = pending_scan_;
      pending_scan_ = 0;
    } else {
      ZERR copied = 0;
      fresh = CopyPageToMemory(open_page_, &copied);
      damaged = copied == kCompressedDataError;
      CloseOpenPage();
    }
    InstallImage(fresh);
    fresh = 0;
    ComputeDisplayGeometry();
    KeepCentre();
    ApplyDisplaySettings();
    UpdateScrollBars();
  } catch (...) {
    if (fresh != 0) ZVStorageImageClose(storage_, fresh);
    if (open_page_ != 0 || open_document_ != 0) ZVCloseDoc(storage_, &open_document_, &open_page_);
    open_page_ = open_document_ = 0;
    // The old page is gone and no new one was installed, so the window is emptied and the change
    // announced before the error goes on.
    if (image_ == 0) {
      ClearWindow();
      FireViewEvent(zview::kDisplayChange);
    }
    throw;
  }
  // Raised outside the try, so the cleanup for failed loads does not run on the installed page.
  if (damaged) ThrowErrorId(ZGERRCMPDATAERROR);
}

void CZViewCtrl::ReadImageAttributes(ImageDesc image) {
  ZERR status = 0;
  IOCompression = static_cast<LONG>(GetImageAttr(image, IMGATTR_COMPFORMAT, &status));
  ThrowIfFailed(status);
  const DWORD flags = GetImageAttr(image, IMGATTR_FORMATFLAGS, &status);
  ThrowIfFailed(status);
  // The two bits are independent: flags 3 sets both properties, 2 sets BitSex alone.
  BitSex = (flags & 2) != 0 ? TRUE : FALSE;
  Color = (flags & 1) != 0 ? TRUE : FALSE;
  char text[kDescriptionSize + 1] = {};
  status = 0;
  GetImageAttrString(image, IMGATTR_DESCRIPTION, text, kDescriptionSize, &status);
  if (status != 0) {
    zctl::Services().log_msg("Description not supported by storage filter");
    text[0] = '\0';
  }
  // The buffer is one byte longer than the size passed, so this terminator fits even after 256
  // bytes of text.
  text[kDescriptionSize] = '\0';
  Description = text;
  const DWORD bits = GetImageAttr(image, IMGATTR_BITSPERSAMPLE, &status);
  ThrowIfFailed(status);
  // An 8-bit page gives TRUE, a 1-bit page only when Gray is set.
  needs_palette_ = (bits > 1 || Gray) ? TRUE : FALSE;
}

// A memory copy of the page. A copy cut short by damaged data keeps what
// was decoded and reports -22 through *copy_status.
ImageDesc CZViewCtrl::CopyPageToMemory(ImageDesc page, ZERR* copy_status) {
  ImageDesc memory = 0;
  ThrowIfFailed(ZVStorageImageCreate(storage_, nullptr, kMemoryFilter, FALSE, &memory));
  // The display draws from lines: the memory image keeps them uncoded.
  ZERR status = 0;
  SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPRAW, &status);
  if (status != 0) {
    // memory is a bare handle that nothing frees on a throw, so it is closed by hand first.
    ZVStorageImageClose(storage_, memory);
    ThrowIfFailed(status);
  }
  const ZERR copied = ZVStorageImageCopy(storage_, page, memory);
  *copy_status = copied;
  if (copied != 0 && copied != kCompressedDataError) {
    ZVStorageImageClose(storage_, memory);
    ThrowIfFailed(copied);
  }
  return memory;
}

// A packed bitmap shows through its palette handle: one that came without
// gets one made from its colours (a gray ramp for an 8-bit page without
// colours), which the control keeps with the image.
void CZViewCtrl::GivePaletteHandle(ImageDesc image) {
  ZERR status = 0;
  const DWORD format = GetImageAttr(image, IMGATTR_COMPFORMAT, &status);
  // An image with its own handle is left alone; palette_ stays zero and ForgetImage has nothing to
  // delete.
  if (status != 0 || format != ZGCOMPPACKDIB || GetImageAttr(image, IMGATTR_HPALETTE, &status) != 0) return;
  const DWORD bits = GetImageAttr(image, IMGATTR_BITSPERSAMPLE, &status);
  const DWORD samples = GetImageAttr(image, IMGATTR_SAMPLESPERPIXEL, &status);
  DWORD count = std::min<DWORD>(GetImageAttr(image, IMGATTR_PALETTECOUNT, &status), 256);
  if (status != 0 || samples != 1 || bits > 8) return;
  BYTE colours[256 * 4] = {};
  if (count != 0) {
    status = static_cast<ZERR>(sizeof colours);  // the buffer's size goes in
    GetImageAttrString(image, IMGATTR_PALETTE, colours, sizeof colours, &status);
    if (status != 0) return;
  } else {
    count = 1u << bits;
    // Spreads the entries evenly from 0 to 255: with 4 bits there are 16 entries in steps of 17,
    // with 8 bits entry i is simply i.
    for (DWORD i = 0; i < count; ++i) std::fill_n(colours + 4 * i, 3, static_cast<BYTE>(i * 255 / (count - 1)));
  }
  std::vector<BYTE> record(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(record.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  for (DWORD i = 0; i < count; ++i) {
    palette->palPalEntry[i] = PALETTEENTRY{colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], 0};
  }
  HPALETTE made = CreatePalette(palette);
  if (made == 0) return;
  SetImageAttr(image, IMGATTR_HPALETTE, static_cast<LPARAM>(made), &status);
  if (status != 0) {
    // The image did not take the handle, so no one else would delete it.
    DeleteObject(made);
    return;
  }
  palette_ = made;
}

// Closes the displayed image (as a page of a document when asked) and the
// palette made for it.
void CZViewCtrl::ForgetImage(BOOL as_document) {
  if (image_ != 0) {
    if (as_document) {
      ZVCloseDoc(storage_, nullptr, &image_);
    } else {
      ZVStorageImageClose(storage_, image_);
    }
  }
  image_ = 0;
  // Deleted after the image is closed, because the image was given this handle.
  if (palette_ != 0) DeleteObject(palette_);
  palette_ = 0;
}

// Closes the file's page and document once the page is in memory.
void CZViewCtrl::CloseOpenPage() {
  const ZERR closed = ZVCloseDoc(storage_, &open_document_, &open_page_);
  if (closed != 0) ThrowIfFailed(closed);
  // Reached only after a successful close; on failure LoadImage's catch block deals with the
  // handles.
  open_document_ = open_page_ = 0;
}

void CZViewCtrl::InstallImage(ImageDesc image) {
  image_ = image;
  GivePaletteHandle(image);
  ZERR status = 0;
  ActualWidth = static_cast<SHORT>(GetImageAttr(image, IMGATTR_WIDTH, &status));
  ThrowIfFailed(status);
  ActualHeight = static_cast<SHORT>(GetImageAttr(image, IMGATTR_HEIGHT, &status));
  ThrowIfFailed(status);
}

void CZViewCtrl::CloseImage() {
  ForgetImage(FALSE);
  FileName.clear();
  EndGesture();
  ClearWindow();
  FireViewEvent(zview::kDisplayChange);
}

void CZViewCtrl::ClearWindow() {
  EndGesture();
  const HWND window = GetHwnd();
  // A window being destroyed shows nothing more.
  if (window == 0 || destroying_) return;
  // Extent and offset are reset together, so the next page does not start at the old scroll
  // position.
  ScrollWidth = XOffset = 0;
  ShowScrollBar(window, SB_HORZ, FALSE);
  ScrollLength = YOffset = 0;
  ShowScrollBar(window, SB_VERT, FALSE);
  HDC dc = GetDC(window);
  if (dc == 0) ThrowErrorId(ZGERRVBDEVICEUNAVAILABLE);
  RECT client{};
  GetClientRect(window, &client);
  FillBackground(dc, 0, 0, client.right, client.bottom);
  ReleaseDC(window, dc);
  // The background has just been painted, so the pending paint is dropped.
  ValidateRect(window, nullptr);
}
