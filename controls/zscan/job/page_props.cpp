// The page properties: PS* while PageStart is fired (the page about to be
// scanned or read), PE* while PageEnd is fired (the page received), and the
// page image handles.

#include <cstring>

#include "filterhub.h"
#include "ipl/formats.h"
#include "object/scan_ctrl.h"
#include "settings/storage_settings.h"
#include "zctl/services.h"
#include "zrq/helpers.h"
#include "zrq310.h"

namespace {

using zscan::Access;

// Ids for get_setting on EngineSession, read by the document count, roll number and image address
// getters below.
constexpr DWORD kDocumentCount = 0x1001013C;  // dwDocumentCount
constexpr DWORD kRollNumber = 0x1001013D;     // dwRollNumber
constexpr DWORD kImageAddress = 0x1001013E;   // szImageAddress
// The size told to get_setting; GetPEImageAddress keeps one byte more, so an address that fills
// all 48 still ends in a NUL.
constexpr DWORD kImageAddressSize = 48;
constexpr DWORD kDescriptionSize = 256;
constexpr DWORD kBitSexMask = 8;
constexpr DWORD kColorMask = 1;
constexpr LONG kDiskDevice = 1;
// The two values for IMGATTR_MEMKIND: a bitmap for HImageFormat 1, a DIB for HImageFormat 2.
constexpr DWORD kKindBitmap = 32;
constexpr DWORD kKindDib = 64;

// The colour mode of a page from its bits per sample and samples per pixel
// (256 colours reads as a gray mode or 0).
LONG colour_mode(DWORD bits, DWORD samples) {
  // The codes are not bit depths: 4 bits of gray give 16, while 8 bits give 8. Three samples of 8
  // bits give 2, but three samples of 4 bits give 0.
  if (samples == 1) {
    switch (bits) {
      case 1: return 1;   // bitonal
      case 4: return 16;  // 16 gray
      case 8: return 8;   // 256 gray
      default: return 0;
    }
  }
  return samples == 3 && bits == 8 ? 2 : 0;  // 16M colour
}

// A resolution of 0 skips the conversion and reads as 0, so a page without one is not given a
// code.
LONG dpi_code(DWORD dpi) { return dpi == 0 ? 0 : static_cast<LONG>(ZRQIntToAcbDpi(static_cast<INT>(dpi))); }

// Turns a failing status into an exception, so that callers can use the value straight in an
// expression.
DWORD attr_of(ImageDesc image, DWORD id) {
  ZERR status = 0;
  const DWORD value = GetImageAttr(image, id, &status);
  CZivraOcx::ThrowIfFailed(status);
  return value;
}

void check_name_length(LPCSTR name) {
  // The length without its NUL must stay below kFileNameSize. FirePageStart and FirePageEnd copy
  // at most that size less one, so a longer name would be cut and point to another file.
  if (std::strlen(name) >= zscan::kFileNameSize) CZivraOcx::ThrowErrorId(ZGERRSTRINGTOOLONG);
}

}  // namespace

// The gate for the PS properties that need the named file. The order decides the error: outside
// PageStart or with a scanner the host gets "permission denied", even if the name is empty too.
void CZScanCtrl::CheckDiskPage() {
  ThrowIfNoShow();
  if (props.ActiveDevice != kDiskDevice || !PageStartFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  if (PSFileName.empty()) ThrowErrorId(ZGERRVBBADFILENAME);
}

// --- PageStart -----------------------------------------------------------------------

std::string CZScanCtrl::GetPSFileName() {
  CheckGet(Access::RW_PAGESTART);
  return PSFileName;
}

// FirePageStart copies the name into the job once the handler returns. It does not clear
// PSFileName first, so a name stays in force for later pages until the host sets another.
void CZScanCtrl::SetPSFileName(LPCSTR name) {
  CheckPut(Access::RW_PAGESTART);
  check_name_length(name);
  PSFileName = name;
  SetModifiedFlag();
}

SHORT CZScanCtrl::GetPSPageCount() {
  CheckDiskPage();
  DWORD pages = 0;
  ThrowIfFailed(ZVGetPageCount(StorageSession, PSFileName.c_str(), &pages));
  return static_cast<SHORT>(pages);
}

SHORT CZScanCtrl::GetPSPage() {
  CheckDiskPage();
  return PSPage;
}

// The number is checked against the file named now, so PSFileName has to be set first; a later
// change of name does not check PSPage again. FirePageStart puts it back to 1 before each event.
void CZScanCtrl::SetPSPage(SHORT page) {
  CheckDiskPage();
  DWORD pages = 0;
  ThrowIfFailed(ZVGetPageCount(StorageSession, PSFileName.c_str(), &pages));
  // The last page is included: in a file of 5 pages, 5 is taken and 6 is refused.
  if (page < 0 || static_cast<DWORD>(page) > pages) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  PSPage = page;
}

LONG CZScanCtrl::GetPSIOCompression() {
  CheckDiskPage();
  DWORD code = 0;
  ThrowIfFailed(ZVGetCompressionFormat(StorageSession, PSFileName.c_str(), &code));
  return static_cast<LONG>(code);
}

BOOL CZScanCtrl::GetPSBitSex() {
  CheckDiskPage();
  BOOL set = FALSE;
  ThrowIfFailed(ZVGetImageAttribute(StorageSession, PSFileName.c_str(), kBitSexMask, &set));
  return set ? TRUE : FALSE;
}

BOOL CZScanCtrl::GetPSColor() {
  CheckDiskPage();
  BOOL set = FALSE;
  ThrowIfFailed(ZVGetImageAttribute(StorageSession, PSFileName.c_str(), kColorMask, &set));
  return set ? TRUE : FALSE;
}

std::string CZScanCtrl::GetPSDescription() {
  CheckDiskPage();
  char text[kDescriptionSize] = {};
  ThrowIfFailed(ZVGetImageStrAttribute(StorageSession, PSFileName.c_str(), static_cast<DWORD>(PSPage),
                                       sizeof text, text));
  // A description that fills the whole buffer would have no NUL; this caps the result at 255
  // characters.
  text[sizeof text - 1] = '\0';
  return text;
}

// Both attributes are needed, since 8 bits per sample is gray with one sample and colour with
// three.
LONG CZScanCtrl::GetPSColorMode() {
  CheckDiskPage();
  DWORD bits = 0, samples = 0;
  const auto page = static_cast<DWORD>(PSPage);
  ThrowIfFailed(ZVGetImageAttributeEx(StorageSession, PSFileName.c_str(), page, IMGATTR_BITSPERSAMPLE, &bits));
  ThrowIfFailed(
      ZVGetImageAttributeEx(StorageSession, PSFileName.c_str(), page, IMGATTR_SAMPLESPERPIXEL, &samples));
  return colour_mode(bits, samples);
}

// Does not use CheckDiskPage, because it must answer for a scanner too. There both directions give
// ScanDpi and the attribute is ignored; only a disk page is asked for its own resolution.
LONG CZScanCtrl::ResolutionOfFile(DWORD attribute) {
  CheckGet(Access::RO_PAGESTART);
  if (props.ActiveDevice != kDiskDevice) return props.ScanDpi;
  if (PSFileName.empty()) ThrowErrorId(ZGERRVBBADFILENAME);
  DWORD dpi = 0;
  ThrowIfFailed(ZVGetImageAttributeEx(StorageSession, PSFileName.c_str(), static_cast<DWORD>(PSPage),
                                      attribute, &dpi));
  return dpi_code(dpi);
}

LONG CZScanCtrl::GetPSHorizontalDpi() { return ResolutionOfFile(IMGATTR_XRES); }
LONG CZScanCtrl::GetPSVerticalDpi() { return ResolutionOfFile(IMGATTR_YRES); }

// StartPage clears the handle before PageStart, so 0 means that the host has given no image for
// this page.
LONG CZScanCtrl::GetPSHImage() {
  CheckGet(Access::RW_PAGESTART);
  if (Job == nullptr) ThrowErrorId(ZGERRBADPOINTER);
  return static_cast<LONG>(Job->hostImage);
}

// The host's page for the next page of a disk job, in HImageFormat's kind.
void CZScanCtrl::SetPSHImage(LONG image) {
  ThrowIfNoShow();
  if (!PageStartFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  if (props.ActiveDevice != kDiskDevice) ThrowErrorId(ZGERRNOTCAPABLE);
  if (Job == nullptr) ThrowErrorId(ZGERRBADPOINTER);
  // Cleared before the format check, so that a refused call leaves no earlier handle behind for
  // StartDiskPage to read in the wrong format.
  Job->hostImage = 0;
  if (props.HImageFormat < 0 || props.HImageFormat > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  // Kept unchecked until StartDiskPage reads it by HImageFormat. A handle other than 0 wins over
  // PSFileName: the named file is then not opened.
  Job->hostImage = static_cast<DWORD>(image);
}

// --- PageEnd ---------------------------------------------------------------------------

std::string CZScanCtrl::GetPEFileName() {
  CheckGet(Access::RW_PAGEEND);
  return PEFileName;
}

// FirePageEnd clears the name before the event and copies it out afterwards, so it holds for one
// page and must be set again for the next.
void CZScanCtrl::SetPEFileName(LPCSTR name) {
  CheckPut(Access::RW_PAGEEND);
  check_name_length(name);
  PEFileName = name;
  SetModifiedFlag();
}

SHORT CZScanCtrl::GetPEPageCount() {
  CheckGet(Access::RO_PAGEEND);
  DWORD pages = 0;
  // Without a name the answer is 0 and storage is not asked.
  if (!PEFileName.empty()) ThrowIfFailed(ZVGetPageCount(StorageSession, PEFileName.c_str(), &pages));
  // 32767 is the largest SHORT; 32768 would come out of the cast as -32768.
  if (pages > 32767) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  return static_cast<SHORT>(pages);
}

SHORT CZScanCtrl::GetPEPage() {
  CheckGet(Access::RW_PAGEEND);
  if (PEPage < 0) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  return PEPage;
}

// A filter that writes single images takes page 1 only.
void CZScanCtrl::SetPEPage(SHORT page) {
  ThrowIfNoShow();
  if (!PageEndFiring || Job == nullptr) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  DWORD documents = 0;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, zscan::storage::kDocFilter, &documents, sizeof documents));
  if (documents == 0 && page != 1) {
    // Set before the throw, so that page 1 is what WritePage uses even if the handler ignores the
    // error.
    PEPage = 1;
    ThrowErrorId(ZGERRNOTCAPABLE);
  }
  PEPage = page;
}

// With no page at hand the answer is 0, not an error; GetPEColorMode does the same.
LONG CZScanCtrl::ResolutionOfPage(DWORD attribute) {
  CheckGet(Access::RO_PAGEEND);
  if (CurrentJob == nullptr || CurrentJob->pageImage == 0) return 0;
  return dpi_code(attr_of(CurrentJob->pageImage, attribute));
}

LONG CZScanCtrl::GetPEHorizontalDpi() { return ResolutionOfPage(IMGATTR_XRES); }
LONG CZScanCtrl::GetPEVerticalDpi() { return ResolutionOfPage(IMGATTR_YRES); }

LONG CZScanCtrl::GetPEColorMode() {
  CheckGet(Access::RO_PAGEEND);
  if (CurrentJob == nullptr || CurrentJob->pageImage == 0) return 0;
  const ImageDesc page = CurrentJob->pageImage;
  return colour_mode(attr_of(page, IMGATTR_BITSPERSAMPLE), attr_of(page, IMGATTR_SAMPLESPERPIXEL));
}

LONG CZScanCtrl::GetPEDocumentCount() {
  CheckGet(Access::RO_PAGEEND);
  DWORD value = 0;
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kDocumentCount, &value, sizeof value));
  return static_cast<LONG>(value);
}

LONG CZScanCtrl::GetPERollNumber() {
  CheckGet(Access::RO_PAGEEND);
  DWORD value = 0;
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kRollNumber, &value, sizeof value));
  return static_cast<LONG>(value);
}

std::string CZScanCtrl::GetPEImageAddress() {
  ThrowIfNoShow();
  char text[kImageAddressSize + 1] = {};
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kImageAddress, text, kImageAddressSize));
  return text;
}

// A copy of the page for the host: an in-memory image (0), or the page as a
// device bitmap (1) or a DIB (2) that the descriptor lets go of.
LONG CZScanCtrl::GetPEHImage() {
  // In format 0 the host receives a live image descriptor, which nothing here removes once it is
  // returned. In formats 1 and 2 it receives a bare handle, and the descriptor used to make it is
  // removed.
  CheckGet(Access::RO_PAGEEND);
  if (props.HImageFormat == 0) {
    if (CurrentJob == nullptr) ThrowErrorId(ZGERRBADPOINTER);
    ImageDesc copy = 0;
    ZERR status = ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, &copy);
    if (status == 0) status = ZVStorageImageCopy(StorageSession, CurrentJob->pageImage, copy);
    // A copy that failed half way is removed here, as the host never learns its descriptor.
    if (status != 0 && copy != 0) ZVStorageImageRemove(StorageSession, copy);
    ThrowIfFailed(status);
    return static_cast<LONG>(copy);
  }
  if (Job == nullptr || Job->pageImage == 0) ThrowErrorId(ZGERRBADPOINTER);
  // The handle is made from a copy of the page in lines: the page itself
  // stays as it is, to be written after PageEnd.
  const DWORD kind = props.HImageFormat == 1 ? kKindBitmap : kKindDib;
  ImageDesc lines = 0;
  ZERR status = ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, &lines);
  // Must come before the copy: the memory filter makes a bitmap only of lines, so a page held as
  // G4 has to be decoded on its way in.
  if (status == 0) SetImageAttr(lines, IMGATTR_COMPFORMAT, ZGCOMPRAW, &status);
  if (status == 0) status = ZVStorageImageCopy(StorageSession, Job->pageImage, lines);
  DWORD handle = 0;
  // The kind comes first, as it decides what reading IMGATTR_MEMIMAGE then gives.
  if (status == 0) SetImageAttr(lines, IMGATTR_MEMKIND, kind, &status);
  if (status == 0) handle = GetImageAttr(lines, IMGATTR_MEMIMAGE, &status);
  if (status == 0) SetImageAttr(lines, IMGATTR_MEMKIND, kind, &status);
  // Takes the handle off the descriptor, so that the removal below does not free what the host is
  // about to receive.
  if (status == 0) SetImageAttr(lines, IMGATTR_MEMIMAGE, 0, &status);
  if (lines != 0) ZVStorageImageRemove(StorageSession, lines);
  // Thrown only after the removal, so that a failure in the middle leaves no descriptor behind.
  ThrowIfFailed(status);
  return static_cast<LONG>(handle);
}
