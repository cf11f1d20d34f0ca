// The viewer build's refresh without a file: the hub's published page,
// checked and copied out of its mapping. A bitonal page (what the hub
// publishes of a scanned page) is held by a memory descriptor as a packed
// DIB and shown as a handed-over page; a page of 8 or 24 bits goes through
// a private temporary BMP file and loads as any file's page, so that its
// colours come out as a file's do.

#include <string>

#include "published_page.h"
#include "view_ctrl.h"
#include "win/path.h"
#include "zctl/services.h"

namespace {

constexpr DWORD kMemoryKind = 221;     // the memory filter's kind of content
constexpr DWORD kMemoryContent = 222;  // the content itself
constexpr LPARAM kPackedDib = 0x40;    // a packed DIB in global memory

// A new file of the user's temporary folder, readable by the owner only;
// empty when none can be made.
std::string new_temporary_file() {
  char folder[MAX_PATH] = "";
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return {};
  char name[MAX_PATH] = "";
  if (GetTempFileNameA(folder, "zvl", 0, name) == 0) return {};
  return name;
}

// Frees a global block unless it was handed on.
struct OwnedBlock {
  HGLOBAL block = 0;
  ~OwnedBlock() {
    if (block != 0) GlobalFree(block);
  }
};

}  // namespace

void CZViewCtrl::DisplayPublishedPage(BOOL paint) {
  OwnedBlock dib;
  std::string why;
  const zviewlib::Published published = zviewlib::ReadPublishedPage(zviewlib::kPublishedMapping, &dib.block, &why);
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
  std::string file;
  if (zviewlib::PublishedBitCount(dib.block) == 1) {
    const HGLOBAL handed = dib.block;
    dib.block = 0;
    pending_scan_ = HoldPublishedDib(handed);
  } else {
    file = WritePublishedFile(dib.block);
    FileName = file;
  }
  Page = 1;
  reload_ = TRUE;
  try {
    DisplayLoaded(paint);
  } catch (...) {
    if (pending_scan_ != 0) ZVStorageImageClose(storage_, pending_scan_);
    pending_scan_ = 0;
    FileName.clear();
    Page = page;
    published_held_ = FALSE;
    if (!file.empty()) DeleteFileA(file.c_str());
    throw;
  }
  FileName.clear();
  Page = page;
  published_held_ = TRUE;
  if (!file.empty()) DeleteFileA(file.c_str());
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

// The page of 8 or 24 bits as a private temporary BMP file; its name.
std::string CZViewCtrl::WritePublishedFile(HGLOBAL dib) {
  const std::string file = new_temporary_file();
  if (file.empty()) ThrowErrorId(ZGERRVBPATHFILEACCESSERROR);
  if (!zviewlib::WritePublishedBmp(dib, zwin::native_path(file.c_str()))) {
    DeleteFileA(file.c_str());
    ThrowErrorId(ZGERRVBPATHFILEACCESSERROR);
  }
  return file;
}
