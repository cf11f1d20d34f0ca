// A received page into the host's file and on to the view control.

#include "filterhub.h"
#include "object/scan_ctrl.h"
#include "settings/storage_settings.h"
#include "zctl/services.h"
#include "zrq/helpers.h"
#include "zrq310.h"

namespace {

using zscan::ScanJob;

// Returned in place of kBadSize when the file's filter refuses the job's compression.
constexpr ZERR kUnsupportedCompression = -32395;
constexpr ZERR kBadSize = -26;
constexpr ZERR kInvalidBitSex = -74;
constexpr ZERR kInvalidColor = -73;
constexpr ZERR kBadColorOrBitSex = -159;
constexpr DWORD kFormatFlags = 144;
constexpr DWORD kDescription = 148;
constexpr DWORD kBitSexFlag = 0x8;
constexpr DWORD kColorFlag = 0x1;
constexpr LONG kAppend = 2;

// 1 sets the flag, 2 clears it, 0 leaves it; anything else is `invalid`.
ZERR apply_switch(SHORT value, DWORD flag, ZERR invalid, DWORD* flags) {
  // With the flag 0x8 and flags of 0x9, a value of 2 leaves 0x1, 1 leaves 0x9 and 0 changes
  // nothing.
  switch (value) {
    case 0: return 0;
    case 1: *flags |= flag; return 0;
    case 2: *flags &= ~flag; return 0;
    default: return invalid;
  }
}

}  // namespace

// A page without a file name is only displayed. If writing fails, the throw comes before the
// display step, so the display copy stays with the job and FreeJob removes it.
void CZScanCtrl::StorePage(ScanJob& job) {
  if (props.ScanDuplex) job.endSide = !job.endSide;
  if (job.fileName[0] != '\0') ThrowIfFailed(WritePage(job));
  HandPageToDisplay(job);
}

// Writes the page as page PEPage of the file with PEBitSex, PEColor and
// PEDescription; a page that fails is taken out of the document again.
ZERR CZScanCtrl::WritePage(ScanJob& job) {
  const zscan::JobEngine& e = zscan::Engine();
  // The filter is a setting of the session, so the one noted when the job began is set again
  // before the document is created.
  ZERR status = zctl::Services().set_setting(StorageSession, zscan::storage::kActiveFilter, job.filterIndex, sizeof(DWORD));
  if (status != 0) return status;
  DocDesc document = 0;
  ImageDesc image = 0;
  DWORD pages = 0;
  status = e.create_doc(StorageSession, job.fileName, static_cast<DWORD>(PEPage),
                        static_cast<BYTE>(props.IOWriteMode), &document, &image, &pages);
  if (status != 0) return status;
  // Gathers the steps after creation, so that a failure in any of them reaches the one clean-up
  // below.
  auto write = [&]() -> ZERR {
    ZERR s = zscan::SetAttr(image, IMGATTR_COMPFORMAT, job.compression);
    if (s == kBadSize) s = kUnsupportedCompression;
    if (s != 0) return s;
    DWORD flags = GetImageAttr(image, kFormatFlags, &s);
    if (s != 0) return s;
    PageEndFiring = TRUE;
    s = ApplyBitSexColor(&flags);
    PageEndFiring = FALSE;
    if (s != 0) return s;
    if (zscan::SetAttr(image, kFormatFlags, flags) != 0) return kBadColorOrBitSex;
    // Compression and flags are set before this, as they describe how the page is to be stored.
    s = e.image_copy(StorageSession, job.pageImage, image);
    if (s != 0) {
      ZRQLogMsg("Error in ZVStorageImageCopy(), possibly Error in BitSex/Color, use defaults");
      return s;
    }
    // A refused description is only logged; the page is already copied and is kept.
    if (zscan::SetAttr(image, kDescription, reinterpret_cast<LPARAM>(props.PEDescription.c_str())) != 0)
      ZRQLogMsg("Description not supported by storage filter");
    // A failing close counts as a failed write, so the page is then taken out as well.
    return e.close_doc(StorageSession, &document, &image);
  };
  status = write();
  if (status != 0) {
    // Removed while the document is still open. The results of both clean-up calls are dropped, so
    // the caller sees the first error.
    e.remove_doc_image(StorageSession, document, image);
    e.close_doc(StorageSession, &document, &image);
    return status;
  }
  // In append mode storage places the page; PEPage takes the count it gave back, and
  // HandPageToDisplay passes that number to the view.
  if (props.IOWriteMode == kAppend) PEPage = static_cast<SHORT>(pages);
  return 0;
}

ZERR CZScanCtrl::ApplyBitSexColor(DWORD* flags) {
  // StartPage resets both switches to 0, so flags change only if the host asks.
  if (ZERR s = apply_switch(props.PEBitSex, kBitSexFlag, kInvalidBitSex, flags)) return s;
  return apply_switch(props.PEColor, kColorFlag, kInvalidColor, flags);
}

// The display copy goes to the view of this side, which owns it from here.
void CZScanCtrl::HandPageToDisplay(ScanJob& job) {
  const DWORD view = job.displaySide ? job.frontView : job.backView;
  if (!props.Display || view == 0) return;
  IUnknown* viewer = Companion(view);
  const SHORT page = PEPage;
  const LONG image = static_cast<LONG>(job.displayImage);
  const SHORT refresh = 1;
  SetPropertyByName(viewer, "PrivateFileName", VT_BSTR, job.fileName);
  SetPropertyByName(viewer, "PrivatePageNum", VT_I2, &page);
  SetPropertyByName(viewer, "PrivateScanHID", VT_I4, &image);
  // Given up before the refresh, so that FreeJob cannot remove an image the view now holds, even
  // if the refresh throws.
  job.displayImage = 0;
  SetPropertyByName(viewer, "PrivateAction", VT_I2, &refresh);
  job.displaySide = !job.displaySide;
}
