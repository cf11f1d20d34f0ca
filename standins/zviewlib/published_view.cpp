// The viewer build's refresh without a file: the hub's published page,
// checked and copied out of its mapping and held by a memory descriptor,
// shown as a handed-over page. A bitonal page (what the hub publishes of a
// scanned page) is held as its packed DIB; a page of 8 or 24 bits as an
// image made of the DIB as a file's page of it is made (colour bytes in the
// DIB's order, the colour table as its palette), so that it shows as a
// file's page does.

#include <string>
#include <utility>

#include "ipl/image.h"
#include "published_page.h"
#include "view_ctrl.h"
#include "zctl/services.h"

namespace {

constexpr DWORD kMemoryKind = 221;     // the memory filter's kind of content
constexpr DWORD kMemoryContent = 222;  // the content itself
constexpr LPARAM kPackedDib = 0x40;    // a packed DIB in global memory
constexpr LPARAM kRawLines = 2;        // raw lines of an image
constexpr DWORD kMemoryHoldImage = 175;  // holds an image and takes its layout

// Frees what was read unless it was handed on.
struct OwnedContent : zviewlib::PublishedContent {
  ~OwnedContent() {
    if (dib != 0) GlobalFree(dib);
    if (image != 0) IPLImageClose(image);
  }
};

}  // namespace

void CZViewCtrl::DisplayPublishedPage(BOOL paint) {
  OwnedContent content;
  std::string why;
  const zviewlib::Published published = zviewlib::ReadPublishedPage(zviewlib::kPublishedMapping, &content, &why);
  if (published != zviewlib::Published::kRead) {
    if (published == zviewlib::Published::kNone && published_held_ && image_ != 0) {
      // The hub withdrew the page after this view read it: keep showing it.
      reload_ = FALSE;
      DisplayLoaded(paint);
      return;
    }
    published_held_ = FALSE;
    CloseImage();
    if (published == zviewlib::Published::kBad) {
      zctl::Services().log_msg(("Published page refused: " + why).c_str());
      ThrowErrorId(ZGERRVBINVALIDFILEFORMAT);
    }
    return;
  }
  const SHORT page = Page;
  if (content.dib != 0) {
    pending_scan_ = HoldPublishedDib(std::exchange(content.dib, HGLOBAL{0}));
  } else {
    pending_scan_ = HoldPublishedImage(std::exchange(content.image, HIPLIMAGE{0}));
  }
  Page = 1;
  reload_ = TRUE;
  try {
    DisplayLoaded(paint);
  } catch (...) {
    if (pending_scan_ != 0) ZVStorageImageClose(storage_, pending_scan_);
    pending_scan_ = 0;
    Page = page;
    published_held_ = FALSE;
    throw;
  }
  Page = page;
  published_held_ = TRUE;
}

// A memory page holding the bitonal DIB, which it owns from then on (the
// DIB is freed when it cannot be held).
ImageDesc CZViewCtrl::HoldPublishedDib(HGLOBAL dib) {
  ImageDesc memory = 0;
  const ZERR created = ZVStorageImageCreate(storage_, nullptr, "MEM", FALSE, &memory);
  if (created != 0) {
    GlobalFree(dib);
    ThrowIfFailed(created);
  }
  ZERR status = 0;
  SetImageAttr(memory, kMemoryKind, kPackedDib, &status);
  if (status == 0) SetImageAttr(memory, kMemoryContent, static_cast<LPARAM>(dib), &status);
  if (status != 0) {
    GlobalFree(dib);
    ZVStorageImageClose(storage_, memory);
    ThrowIfFailed(status);
  }
  return memory;
}

// A memory page holding the image of a page of 8 or 24 bits, which it owns
// from then on (the image is closed when it cannot be held).
ImageDesc CZViewCtrl::HoldPublishedImage(HIPLIMAGE image) {
  ImageDesc memory = 0;
  ZERR status = ZVStorageImageCreate(storage_, nullptr, "MEM", FALSE, &memory);
  if (status == 0) SetImageAttr(memory, kMemoryHoldImage, static_cast<LPARAM>(image), &status);
  if (status != 0) {
    IPLImageClose(image);
    if (memory != 0) ZVStorageImageClose(storage_, memory);
    ThrowIfFailed(status);
  }
  SetImageAttr(memory, kMemoryKind, kRawLines, &status);
  if (status != 0) {
    ZVStorageImageClose(storage_, memory);  // the image with it
    ThrowIfFailed(status);
  }
  return memory;
}
