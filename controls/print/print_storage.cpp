// CZPrntStorage: the print control's storage session, with the filter it
// writes pages with (the current filter) and its list of disk filters.

#include <strings.h>

#include <cstring>

#include "print_ctrl.h"
#include "zctl/services.h"
#include "zrq310.h"

namespace {

// Drives a library storage handle on which one filter is active at a time, so a getter about a
// filter answers for whichever index was last made active. The code therefore sets an index first
// and asks afterwards, and the searches walk indexes 0 to filter_count_ - 1 in that way. The
// active index belongs to the handle, while current_filter_ remembers the control's own choice.
// The constructor, SelectFilter and ShowDialog change that choice, and MakeCurrentActive copies it
// back to the handle. Library failures leave as exceptions through CZivraOcx.
constexpr DWORD kDialogFilter = 1;  // szFileOpenDlgFilter
constexpr DWORD kActive = 2;        // uActiveFilter
constexpr DWORD kActiveMax = 3;     // uActiveFilterMax
constexpr DWORD kDisk = 4;          // bDiskFilter
constexpr DWORD kDoc = 5;           // bDocFilter
constexpr DWORD kLabel = 8;         // szLabel
constexpr DWORD kDefaultExt = 11;   // szStgDefExt
constexpr DWORD kCompression = 13;  // dwfCompression
constexpr DWORD kCopyOptions = 15;  // dwCopyOptions
constexpr LONG kStorageDialog = 11;
constexpr ZERR kCancelled = -52;
constexpr ZERR kBadIndex = -158;

}  // namespace

CZPrntStorage::CZPrntStorage(CZPrntCtrl* owner) : owner_(owner) {
  CZivraOcx::ThrowIfFailed(ZVStorageOpen(&storage_));
  CZivraOcx::ThrowIfFailed(ZVSetSetting(storage_, kCopyOptions, 2, sizeof(DWORD)));
  // Read once here; the later loops rely on this count and do not ask the library again.
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, kActiveMax, &filter_count_, sizeof filter_count_));
  for (UINT i = 0; i < filter_count_; ++i) {
    SetActive(i);
    // The first disk filter in index order becomes the current one and is left active. With
    // filters printer, disk, disk the loop stops at index 1.
    if (IsDiskFilter()) {
      current_filter_ = i;
      return;
    }
  }
  // No disk filter was found. The destructor does not run for a constructor that throws, so the
  // handle is closed here before the error is raised.
  ZVStorageClose(storage_);
  storage_ = 0;
  CZivraOcx::ThrowErrorId(ZGERRCANNOTLOADFILTERS);
}

CZPrntStorage::~CZPrntStorage() {
  if (storage_ != 0) ZVStorageClose(storage_);
}

UINT CZPrntStorage::ActiveFilter() {
  UINT index = 0;
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, kActive, &index, sizeof index));
  return index;
}

void CZPrntStorage::SetActive(UINT index) {
  CZivraOcx::ThrowIfFailed(ZVSetSetting(storage_, kActive, index, sizeof(DWORD)));
}

void CZPrntStorage::MakeCurrentActive() { SetActive(current_filter_); }

BOOL CZPrntStorage::IsDiskFilter() {
  BOOL disk = FALSE;
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, kDisk, &disk, sizeof disk));
  return disk;
}

// size is the byte count given to the library and must not exceed the 256-byte buffer. strnlen
// stops at size, so a 12-byte label that fills its field without a terminator still gives 12
// characters.
std::string CZPrntStorage::Text(DWORD id, DWORD size) {
  char text[256] = {};
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, id, text, size));
  return std::string(text, strnlen(text, size));
}

LONG CZPrntStorage::GetCompression() {
  LONG value = 0;
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, kCompression, &value, sizeof value));
  return value;
}

void CZPrntStorage::SetCompression(LONG value) {
  CZivraOcx::ThrowIfFailed(ZVSetSetting(storage_, kCompression, static_cast<DWORD>(value), sizeof(DWORD)));
}

LONG CZPrntStorage::GetCompressionCap() {
  LONG value = 0;
  CZivraOcx::ThrowIfFailed(ZVGetCap(storage_, kCompression, &value, sizeof value));
  return value;
}

BOOL CZPrntStorage::IsDocFilter() {
  BOOL doc = FALSE;
  CZivraOcx::ThrowIfFailed(ZVGetSetting(storage_, kDoc, &doc, sizeof doc));
  return doc;
}

std::string CZPrntStorage::GetLabel() { return Text(kLabel, 12); }
std::string CZPrntStorage::GetDefaultExt() { return Text(kDefaultExt, 4); }
std::string CZPrntStorage::GetDialogFilter() { return Text(kDialogFilter, 255); }

void CZPrntStorage::SelectFilter(LPCSTR name) {
  // Kept so that a name without a match leaves the handle on the filter it had before the search.
  const UINT previous = ActiveFilter();
  for (UINT i = 0; i < filter_count_; ++i) {
    SetActive(i);
    const std::string label = GetLabel();
    // Only disk filters match, and letter case is ignored. A null name is compared as an empty
    // string, because strcasecmp must not be given null. On a match the filter stays active as
    // well as current.
    if (IsDiskFilter() && strcasecmp(label.c_str(), name != nullptr ? name : "") == 0) {
      current_filter_ = i;
      return;
    }
  }
  SetActive(previous);
  CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
}

// n counts disk filters from 1 and skips the others. The active filter is put back on success and
// on an exception alike, so a listing does not change the filter in use.
std::string CZPrntStorage::GetFilterLabel(SHORT n) {
  if (n < 1) CZivraOcx::ThrowIfFailed(kBadIndex);
  const UINT previous = ActiveFilter();
  std::string result;
  LONG found = 0;
  try {
    for (UINT i = 0; i < filter_count_ && found < n; ++i) {
      SetActive(i);
      if (!IsDiskFilter()) continue;
      if (++found == n) result = GetLabel();
    }
  } catch (...) {
    SetActive(previous);
    throw;
  }
  SetActive(previous);
  // One past the end gives an empty string and anything further is an error. With three disk
  // filters, n = 4 leaves found at 3 and returns empty, while n = 5 throws.
  if (found < n - 1) CZivraOcx::ThrowIfFailed(kBadIndex);
  return result;
}

DWORD CZPrntStorage::GetPageCount(LPCSTR name) {
  DWORD pages = 0;
  CZivraOcx::ThrowIfFailed(ZVGetPageCount(storage_, name, &pages));
  return pages;
}

SHORT CZPrntStorage::ShowDialog(HWND window, LPCSTR title, LPCSTR version, LPCSTR product, SHORT mode) {
  // The dialog gets only the storage handle, so the control's choice has to be active on it before
  // the call.
  MakeCurrentActive();
  const ZERR status = zctl::Services().present_dialog(window, storage_, kStorageDialog, 0, title, version, product,
                                                      mode == 1 ? 2 : 1);
  if (status == kCancelled) {
    dialog_response_ = ZGDIALOGRESPONSECANCEL;
  } else if (status == 0) {
    dialog_response_ = ZGDIALOGRESPONSEOK;
  } else {
    // Stored before the throw, so dialog_response_ holds the error result even though the method
    // does not return.
    dialog_response_ = ZGDIALOGRESPONSEERROR;
    CZivraOcx::ThrowIfFailed(status);
  }
  // Reached after OK and after Cancel; it takes over whichever filter the dialog left active.
  current_filter_ = ActiveFilter();
  return dialog_response_;
}
