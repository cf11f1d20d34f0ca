// The scan control's page end and batch start: each page goes to the named
// mapping "ZIVRAXXX" through DibMap, and a record of it joins the results.

#include <limits>
#include <string>

#include "dibmap.h"
#include "dpi_codes.h"
#include "jobresults_ctrl.h"
#include "jobresults_types.h"
#include "win/ocx.h"

namespace {

// Members of the scan control.
enum ScanMember : DISPID {
  kAction = 3,
  kIOCompression = 53,
  kIOStgFlt = 55,
  kPEFileName = 96,
  kPEFront = 97,
  kPEImageWidth = 99,
  kPEImageHeight = 100,
  kPEHorizontalDpi = 164,
  kPEVerticalDpi = 165,
  kPEHImage = 185,
  kHImageFormat = 187,
};
constexpr SHORT kActionStop = 6;  // ZSACTIONSTOP
constexpr LONG kImageFormatDib = 2;  // ZSHIMAGEFORMATDIB

// The one name every page goes under, with its NUL: nine characters.
const std::string kMappingName("ZIVRAXXX\0", 9);

using DibToFile = decltype(&ZDibMapDIBToFile);

// DibMap, loaded by name on the first page and kept.
DibToFile dib_to_file() {
  // Both results are kept between calls, but only successes: after a failed load or a missing
  // entry the next page tries that step again.
  static HMODULE library = 0;
  static DibToFile entry = nullptr;
  if (entry != nullptr) return entry;
  if (library == 0) library = LoadLibraryA("DibMap.dll");
  if (library == 0) {
    throw zwin::com::AutomationError{53, "DibMap.dll could not be loaded (error " + std::to_string(GetLastError()) + ")",
                                     ""};
  }
  entry = reinterpret_cast<DibToFile>(reinterpret_cast<void*>(GetProcAddress(library, "ZDibMapDIBToFile")));
  if (entry == nullptr) throw zwin::com::AutomationError{453, "DibMap.dll has no entry ZDibMapDIBToFile", ""};
  return entry;
}

// The page's DIB, freed on every way out unless handed on.
class PageDib {
 public:
  // Takes over the handle; 0 stands for no DIB and is not freed by the destructor.
  explicit PageDib(LONG handle) : dib_(static_cast<HGLOBAL>(handle)) {}
  PageDib(const PageDib&) = delete;
  PageDib& operator=(const PageDib&) = delete;
  ~PageDib() {
    if (dib_ != 0) GlobalFree(dib_);
  }
  HGLOBAL get() const { return dib_; }
  // Frees it now; true when that worked.
  bool free() {
    // GlobalFree returns NULL on success and the handle itself on failure. dib_ is cleared in both
    // cases, so the destructor does not try a second time.
    const HGLOBAL left = GlobalFree(dib_);
    dib_ = 0;
    return left == 0;
  }

 private:
  HGLOBAL dib_;
};

// Takes over the value and clears it before a failed conversion raises, so nothing leaks on that
// path. A string "300" gives 300.
LONG as_long(VARIANT v) {
  VARIANT n;
  VariantInit(&n);
  const HRESULT hr = VariantChangeType(&n, &v, 0, VT_I4);
  VariantClear(&v);
  if (FAILED(hr)) AfxThrowOleException(hr);
  return n.lVal;
}

// Takes over the value as well, but converts nothing: anything other than a BSTR gives an empty
// text.
std::string as_text(VARIANT v) {
  std::string text = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
  VariantClear(&v);
  return text;
}

VARIANT long_arg(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT short_arg(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

}  // namespace

HGLOBAL& last_page_dib() {
  static HGLOBAL dib = 0;
  return dib;
}

// The message box is modal, so the stop action reaches the scan control only after the user has
// closed it.
void CJobResultColCtrl::abort_scan(const std::string& text) {
  MessageBoxA(GetHwnd(), text.c_str(), "Aborting Scan", MB_OK | MB_ICONHAND);
  COleDispatchDriver(scan_.object).SetProperty(kAction, short_arg(kActionStop));
}

// The page mapping is still held by the previous page's record: the host
// did not remove it. The new page is refused before anything is written,
// so the held page and its record stay as they are.
bool CJobResultColCtrl::refuse_page_while_held() {
  VARIANT key;
  VariantInit(&key);
  key.vt = VT_BSTR;
  key.bstrVal = zwin::com::bstr_from_ansi(kMappingName);
  // Item raises when the key is not found, so a normal return means the page is still held.
  bool held = true;
  try {
    results().Item(key);
  } catch (const zwin::com::AutomationError&) {
    held = false;
  }
  VariantClear(&key);
  if (!held) return false;
  COleDispatchDriver scan(scan_.object);
  // The refused page's DIB is fetched only to be freed. The caller returns before counting, so the
  // page gets no number.
  PageDib dib(as_long(scan.GetProperty(kPEHImage)));
  dib.free();
  abort_scan("The previous page still holds ZIVRAXXX: its result must be removed before the next page ends");
  return true;
}

void CJobResultColCtrl::OnPageEnd() {
  COleDispatchDriver scan(scan_.object);
  VARIANT no_file;
  VariantInit(&no_file);
  no_file.vt = VT_BSTR;
  no_file.bstrVal = zwin::com::bstr_from_ansi("");
  scan.SetProperty(kPEFileName, no_file);
  VariantClear(&no_file);
  if (refuse_page_while_held()) return;

  LONG& counter = page_counter();
  // At 2147483647 the page ends with error 6 before the increment, which would overflow a signed
  // value.
  if (counter == std::numeric_limits<LONG>::max()) throw zwin::com::AutomationError{zjobresults::kOverflow, "Overflow", ""};
  ++counter;
  // From here on the DIB is owned, so a property read below that raises still frees it.
  PageDib dib(as_long(scan.GetProperty(kPEHImage)));
  last_page_dib() = dib.get();
  const SHORT width = static_cast<SHORT>(as_long(scan.GetProperty(kPEImageWidth)));
  const SHORT height = static_cast<SHORT>(as_long(scan.GetProperty(kPEImageHeight)));
  const LONG horz = as_long(scan.GetProperty(kPEHorizontalDpi));
  const LONG vert = as_long(scan.GetProperty(kPEVerticalDpi));

  DibToFile copy = nullptr;
  try {
    copy = dib_to_file();
  } catch (const zwin::com::AutomationError& error) {
    // The page has already been counted but gets no record. The rethrown error reaches scan_event,
    // which returns DISP_E_EXCEPTION to the scan control.
    dib.free();
    abort_scan(error.text);
    throw;
  }
  HANDLE mapping = 0;
  DWORD size = 0;
  const LONG status = copy(dib.get(), kMappingName.c_str(), width, height, horz, vert, &mapping, &size);
  if (status != 0) MessageBoxA(GetHwnd(), ("ZDibMapDIBToFile failed with return code = " + std::to_string(status)).c_str(),
                               "Aborting Scan", MB_OK | MB_ICONHAND);
  // The copy is finished, so the DIB can go. The branches send at most one stop: abort_scan
  // includes its own, and the other covers a failed copy whose message has already been shown.
  if (!dib.free()) {
    abort_scan("GlobalFree failed in ZJobResultsCol");
  } else if (status != 0) {
    COleDispatchDriver(scan_.object).SetProperty(kAction, short_arg(kActionStop));
  }

  // The seventh page gets "7" as its Key, while the collection key is the same for every page.
  // That shared key is what refuse_page_while_held looks up, and its check has already ruled out a
  // duplicate here.
  zjobresults::JobResult* result = results().Add(std::to_string(counter), kMappingName);
  fill_record(result->record(), mapping, size);
}

void CJobResultColCtrl::fill_record(zjobresults::PageRecord& record, HANDLE mapping, DWORD size) {
  COleDispatchDriver scan(scan_.object);
  // The handle is stored before any scan property is read, so if a read raises, close_and_remove
  // can still close the mapping.
  record.dib_map_handle = static_cast<LONG>(mapping);
  record.dib_map_dib_size = static_cast<LONG>(size);
  record.file_name = kMappingName;
  record.file_compression = as_long(scan.GetProperty(kIOCompression));
  record.file_format = as_text(scan.GetProperty(kIOStgFlt));
  record.image_front = as_long(scan.GetProperty(kPEFront)) != 0;
  record.image_width = static_cast<SHORT>(as_long(scan.GetProperty(kPEImageWidth)));
  record.image_height = static_cast<SHORT>(as_long(scan.GetProperty(kPEImageHeight)));
  // The record is already in the collection, so the first one gets 1. This is the number of
  // records held now, not the page counter: page 7 gets 1 if the earlier records were removed.
  record.image_index = static_cast<SHORT>(results().Count());
  // The record gets the converted resolution, whereas OnPageEnd passes the scan control's own
  // values to the copy.
  record.image_horz_dpi = zjobresults::dots_per_inch(as_long(scan.GetProperty(kPEHorizontalDpi)));
  record.image_vert_dpi = zjobresults::dots_per_inch(as_long(scan.GetProperty(kPEVerticalDpi)));
}

void CJobResultColCtrl::OnBatchStart() {
  // In preview the records of the last batch stay; the image format is set in either case.
  if (!preview_) RemoveAll();
  // OnPageEnd passes the page image on as a DIB and frees it with GlobalFree, so the format has to
  // be set before the first page.
  COleDispatchDriver(scan_.object).SetProperty(kHImageFormat, long_arg(kImageFormatDib));
}
