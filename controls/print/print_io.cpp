// The storage properties (IO), the print-source properties (PS, open during
// PageStart) and the page-end properties (PE, open during PageEnd) of
// CZPrntCtrl, and the writing of a page printed to file.

#include <cstring>

#include "print_ctrl.h"
#include "zctl/services.h"
#include "zrq/print.h"
#include "zrq310.h"

namespace {

constexpr DWORD kAttrWidth = 10;
constexpr DWORD kAttrXRes = 15;
constexpr DWORD kAttrYRes = 16;
constexpr DWORD kAttrCompression = 143;
constexpr DWORD kAttrFormatFlags = 144;
constexpr DWORD kAttrDescription = 148;
// Serves twice, as a bit in the format flags and as the attribute number asked of
// ZVGetImageAttribute. The same holds for kFlagColour.
constexpr DWORD kFlagBitSex = 0x2;
constexpr DWORD kFlagColour = 0x1;
constexpr DWORD kCompressionSetting = 13;
constexpr DWORD kCopyOptions = 15;
constexpr DWORD kActive = 2;
// Turned into a count of 0 by GetPEPageCount, and returned by WritePageToFile when no file name is
// set.
constexpr ZERR kFileNotFound = -135;
constexpr ZERR kNoStorage = -32380;  // 20126
constexpr ZERR kBadDpi = -67;
constexpr ZERR kBadColourOrBitSex = -159;
constexpr ZERR kNoFlags = -108;
constexpr ZERR kBadBitSex = -74;
constexpr ZERR kBadColour = -73;
constexpr const char* kPageEndSource = "zppgend";
constexpr int kPageCountLine = 1184;

// Page counts are DWORDs but the properties are shorts: 32767 passes, while 32768 raises an error
// where a bare cast would give -32768.
SHORT PageCountShort(DWORD pages) {
  if (pages > 32767) CZivraOcx::ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  return static_cast<SHORT>(pages);
}

}  // namespace

// --- Storage properties -----------------------------------------------------------------

CZPrntStorage& CZPrntCtrl::RequireStorage() {
  // Storage is null when the constructor could not open a session. The reference returned stays
  // good until the destructor resets Storage.
  if (!Storage) ThrowErrorId(ZGERRSTORAGEFILTERFAIL);
  return *Storage;
}

LONG CZPrntCtrl::GetIOCompression() { return RequireStorage().GetCompression(); }

void CZPrntCtrl::SetIOCompression(LONG value) {
  CZPrntStorage& storage = RequireStorage();
  // FillWrittenPage reads the compression anew for each page, so a change during a job would give
  // its pages different compressions.
  if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
  SetModifiedFlag();
  storage.SetCompression(value);
}

LONG CZPrntCtrl::GetIOCompressionCap() {
  CZPrntStorage& storage = RequireStorage();
  ThrowIfNoShowUnlessListing();
  return storage.GetCompressionCap();
}

BOOL CZPrntCtrl::GetIODocCap() {
  CZPrntStorage& storage = RequireStorage();
  ThrowIfNoShow();
  return storage.IsDocFilter();
}

std::string CZPrntCtrl::GetIOStgFlt() {
  CZPrntStorage& storage = RequireStorage();
  if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
  return storage.GetLabel();
}

void CZPrntCtrl::SetIOStgFlt(LPCSTR name) {
  CZPrntStorage& storage = RequireStorage();
  SetModifiedFlag();
  storage.SelectFilter(name);
}

std::string CZPrntCtrl::GetIOStgFltCap(SHORT index) {
  CZPrntStorage& storage = RequireStorage();
  ThrowIfNoShow();
  return storage.GetFilterLabel(index);
}

std::string CZPrntCtrl::GetIOStgFltExt() {
  CZPrntStorage& storage = RequireStorage();
  ThrowIfNoShow();
  return storage.GetDefaultExt();
}

std::string CZPrntCtrl::GetIOStgFltFilter() {
  CZPrntStorage& storage = RequireStorage();
  ThrowIfNoShow();
  return storage.GetDialogFilter();
}

void CZPrntCtrl::SetIOWriteMode(SHORT value) {
  // Called for its check alone: without a storage session the property cannot be set.
  RequireStorage();
  if (Busy) ThrowErrorId(ZGERRDEVICEBUSY);
  // The accepted 0, 1 and 2 fit in the low byte that WritePageToFile passes to ZVCreateDoc.
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  WriteMode = value;
  SetModifiedFlag();
}

// --- Print source ------------------------------------------------------------------------

void CZPrntCtrl::CheckPageStartAccess(BOOL need_name) {
  // Access comes before the name, so outside PageStart the error is permission denied even when
  // the name is empty too. The file name property itself passes FALSE, as otherwise an empty name
  // could never be replaced.
  if (!InPageStart) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  if (need_name && PSFileName.empty()) ThrowErrorId(ZGERRVBBADFILENAME);
}

void CZPrntCtrl::CheckPageEndAccess(BOOL need_name) {
  if (!InPageEnd) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
  if (need_name && PEFileName.empty()) ThrowErrorId(ZGERRVBBADFILENAME);
}

std::string CZPrntCtrl::GetPSFileName() {
  ThrowIfNoShow();
  CheckPageStartAccess(FALSE);
  return PSFileName;
}

void CZPrntCtrl::SetPSFileName(LPCSTR name) {
  CheckPageStartAccess(FALSE);
  // A null pointer counts as an empty name, which the properties that ask for need_name then
  // refuse.
  PSFileName = name != nullptr ? name : "";
}

SHORT CZPrntCtrl::GetPSPage() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  // The count is dropped; the call is there so that a file that cannot be read raises its error
  // instead of yielding a page number.
  RequireStorage().GetPageCount(PSFileName.c_str());
  return static_cast<SHORT>(PSPage);
}

void CZPrntCtrl::SetPSPage(SHORT page) {
  CheckPageStartAccess(TRUE);
  const DWORD count = RequireStorage().GetPageCount(PSFileName.c_str());
  // For a file of 3 pages, 1 to 3 pass while 0 and 4 raise. The test against 1 comes first, so no
  // negative page reaches the cast to DWORD.
  if (page < 1 || static_cast<DWORD>(page) > count) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  PSPage = page;
}

SHORT CZPrntCtrl::GetPSPageCount() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  return PageCountShort(RequireStorage().GetPageCount(PSFileName.c_str()));
}

BOOL CZPrntCtrl::GetPSBitSex() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  BOOL flag = FALSE;
  ThrowIfFailed(ZVGetImageAttribute(RequireStorage().Handle(), PSFileName.c_str(), kFlagBitSex, &flag));
  // Reduces any nonzero flag to exactly TRUE, so callers can compare with it.
  return flag != 0 ? TRUE : FALSE;
}

BOOL CZPrntCtrl::GetPSColor() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  BOOL flag = FALSE;
  ThrowIfFailed(ZVGetImageAttribute(RequireStorage().Handle(), PSFileName.c_str(), kFlagColour, &flag));
  return flag != 0 ? TRUE : FALSE;
}

std::string CZPrntCtrl::GetPSDescription() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  // The engine is offered 255 of the 256 zeroed bytes, so the last stays zero, and strnlen keeps
  // the length within them.
  char text[256] = {};
  ThrowIfFailed(ZVGetImageStrAttribute(RequireStorage().Handle(), PSFileName.c_str(), static_cast<DWORD>(PSPage),
                                       255, text));
  return std::string(text, strnlen(text, 255));
}

LONG CZPrntCtrl::GetPSIOCompression() {
  ThrowIfNoShow();
  CheckPageStartAccess(TRUE);
  DWORD code = 0;
  ThrowIfFailed(ZVGetCompressionFormat(RequireStorage().Handle(), PSFileName.c_str(), &code));
  return static_cast<LONG>(code);
}

// --- Page end ------------------------------------------------------------------------------

std::string CZPrntCtrl::GetPEFileName() {
  ThrowIfNoShow();
  CheckPageEndAccess(FALSE);
  return PEFileName;
}

void CZPrntCtrl::SetPEFileName(LPCSTR name) {
  CheckPageEndAccess(FALSE);
  PEFileName = name != nullptr ? name : "";
}

SHORT CZPrntCtrl::GetPEPage() {
  ThrowIfNoShow();
  CheckPageEndAccess(FALSE);
  return static_cast<SHORT>(PEPage);
}

// A single-image filter has only page 1, and even that is refused as a
// choice; a document's page must exist.
void CZPrntCtrl::SetPEPage(SHORT page) {
  CheckPageEndAccess(FALSE);
  CZPrntStorage& storage = RequireStorage();
  if (!storage.IsDocFilter()) {
    // Asking a single-image filter for page 5 puts PEPage back to 1 and raises; asking for 1
    // raises and leaves PEPage alone.
    if (page != 1) PEPage = 1;
    ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  }
  // GetPEPageCount gives 0 for an empty name or a file that does not exist yet, and then every
  // page is refused. For a document of 4 pages, 1 to 4 are accepted.
  if (page < 1 || page > GetPEPageCount()) ThrowErrorId(ZGERRINVALIDPAGENUMBER);
  PEPage = page;
  SetModifiedFlag();
}

SHORT CZPrntCtrl::GetPEPageCount() {
  ThrowIfNoShow();
  // Answered before the access check, so with no name set the count is 0 even outside PageEnd, not
  // an error.
  if (PEFileName.empty()) return 0;
  SHORT count = 0;
  try {
    CheckPageEndAccess(TRUE);
    DWORD pages = 0;
    const ZERR status = ZVGetPageCount(RequireStorage().Handle(), PEFileName.c_str(), &pages);
    // The page may be bound for a file still to be created, so a missing file counts as one with
    // no pages.
    if (status == kFileNotFound) return 0;
    ThrowIfFailed(status);
    count = PageCountShort(pages);
  } catch (const CException&) {
    // A CException goes on to the caller unchanged, without passing through ReportUnhandled.
    throw;
  } catch (...) {
    // For other exceptions ReportUnhandled decides whether they go on. If it declines, count is
    // still 0 and that is returned.
    if (ReportUnhandled(kPageEndSource, kPageCountLine)) throw;
  }
  return count;
}

SHORT CZPrntCtrl::GetPEBitSex() {
  ThrowIfNoShow();
  CheckPageEndAccess(TRUE);
  return PEBitSex;
}

void CZPrntCtrl::SetPEBitSex(SHORT value) {
  CheckPageEndAccess(FALSE);
  // The range matches the cases of ApplyBitSexColor: 0 leaves the format flag as the new image has
  // it, 1 sets it and 2 clears it. PEColor follows the same scheme.
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  PEBitSex = value;
  SetModifiedFlag();
}

SHORT CZPrntCtrl::GetPEColor() {
  ThrowIfNoShow();
  CheckPageEndAccess(TRUE);
  return PEColor;
}

void CZPrntCtrl::SetPEColor(SHORT value) {
  CheckPageEndAccess(FALSE);
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  PEColor = value;
  SetModifiedFlag();
}

std::string CZPrntCtrl::GetPEDescription() {
  ThrowIfNoShow();
  CheckPageEndAccess(TRUE);
  return PEDescription;
}

void CZPrntCtrl::SetPEDescription(LPCSTR text) {
  CheckPageEndAccess(FALSE);
  PEDescription = text != nullptr ? text : "";
}

BOOL CZPrntCtrl::GetPEEjectPage() {
  ThrowIfNoShow();
  CheckPageEndAccess(FALSE);
  return EjectPage;
}

void CZPrntCtrl::SetPEEjectPage(BOOL value) {
  CheckPageEndAccess(FALSE);
  EjectPage = value != 0 ? TRUE : FALSE;
}

// --- Writing a page ---------------------------------------------------------------------------

ZERR CZPrntCtrl::ApplyBitSexColor(SHORT bit_sex, SHORT colour, DWORD* flags) {
  if (flags == nullptr) return kNoFlags;
  // Both choices work on the same word. From flags 0x2, bit_sex 2 clears 0x2 to give 0, and colour
  // 1 then sets 0x1, leaving 0x1.
  switch (bit_sex) {
    case 0:
      break;
    case 1:
      *flags |= kFlagBitSex;
      break;
    case 2:
      *flags &= ~kFlagBitSex;
      break;
    default:
      return kBadBitSex;
  }
  switch (colour) {
    case 0:
      break;
    case 1:
      *flags |= kFlagColour;
      break;
    case 2:
      *flags &= ~kFlagColour;
      break;
    default:
      // By now the bit_sex choice is already in *flags, so after an error the caller must not use
      // the word. FillWrittenPage returns without storing it.
      return kBadColour;
  }
  return 0;
}

namespace {

// The steps of a page written into a new image: its compression, flags,
// pixels, description and resolution.
ZERR FillWrittenPage(CZPrntCtrl& c, HANDLE storage, ImageDesc source, ImageDesc page) {
  ZERR status = 0;
  DWORD compression = 0;
  status = ZVGetSetting(storage, kCompressionSetting, &compression, sizeof compression);
  // Compression and flags are set before the pixels are copied, because the copy writes the image
  // in the format they describe.
  if (status == 0) SetImageAttr(page, kAttrCompression, static_cast<LPARAM>(compression), &status);
  if (status != 0) return status;
  // Starts from the new image's own flags, so a 0 in PEBitSex or PEColor keeps what is there.
  DWORD flags = GetImageAttr(page, kAttrFormatFlags, &status);
  if (status != 0) return status;
  status = CZPrntCtrl::ApplyBitSexColor(c.PEBitSex, c.PEColor, &flags);
  if (status != 0) return status;
  SetImageAttr(page, kAttrFormatFlags, static_cast<LPARAM>(flags), &status);
  // The engine's own status is replaced by one code that points at the colour or bit-order choice.
  if (status != 0) return kBadColourOrBitSex;
  // Clears the copy options, so none left from earlier use affect this copy. The 0 is the value
  // itself, not an address.
  status = ZVSetSetting(storage, kCopyOptions, 0, sizeof(DWORD));
  if (status != 0) return status;
  status = ZVStorageImageCopy(storage, source, page);
  if (status != 0) {
    zctl::Services().log_msg("Error in ZVStorageImageCopy(), possibly Error in BitSex/Color, use defaults");
    return status;
  }
  // Kept apart from status, because a description that cannot be stored is merely logged and the
  // page is still written.
  ZERR described = 0;
  SetImageAttr(page, kAttrDescription, reinterpret_cast<LPARAM>(c.PEDescription.c_str()), &described);
  if (described != 0) zctl::Services().log_msg("Description not supported by storage filter");
  LONG dpi = 0;
  // The status form is used because PrinterDpi throws, and an exception here would skip the
  // removal of the half-written page in WritePageToFile.
  if (c.PrinterDpiStatus(&dpi) != 0) return kBadDpi;
  ZERR x = 0, y = 0;
  SetImageAttr(page, kAttrXRes, dpi, &x);
  SetImageAttr(page, kAttrYRes, dpi, &y);
  // Both axes are attempted, and a failure of either one gives the same resolution error.
  return x != 0 || y != 0 ? kBadDpi : 0;
}

}  // namespace

ZERR CZPrntCtrl::WritePageToFile(ImageDesc image) {
  // Failures come back as statuses and not exceptions, so RequireStorage, which throws, is not
  // used here.
  if (PEFileName.empty()) return kFileNotFound;
  if (!Storage) return kNoStorage;
  const HANDLE storage = Storage->Handle();
  // The session can have another filter active than the one chosen for output, so the output
  // filter is made active before the file is created.
  ZERR status = ZVSetSetting(storage, kActive, Storage->CurrentFilter(), sizeof(DWORD));
  if (status != 0) return status;
  DocDesc document = 0;
  ImageDesc page = 0;
  DWORD pages = 0;
  status = ZVCreateDoc(storage, PEFileName.c_str(), static_cast<DWORD>(PEPage), WriteMode & 0xFF, &document, &page,
                       &pages);
  if (status != 0) return status;
  status = FillWrittenPage(*this, storage, image, page);
  if (status != 0) {
    // With a document handle, the new page is taken out before the document is closed, since the
    // removal needs the handle. Without one, the page is a lone image and is removed by itself.
    if (document != 0) {
      ZVStorageDocRemoveImage(storage, document, page);
      ZVStorageDocClose(storage, document);
    } else {
      ZVStorageImageRemove(storage, page);
    }
    return status;
  }
  // The status of the close is returned, so a failure that appears at this last step still reaches
  // the caller.
  return ZVCloseDoc(storage, &document, &page);
}
