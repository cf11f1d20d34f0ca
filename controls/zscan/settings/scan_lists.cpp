// The storage properties (the storage session's active filter and its
// compression) and the indexed lists of the scan control: storage filters,
// scan and disk sources, engines, makes and models.

#include <strings.h>

#include <string>

#include "object/scan_ctrl.h"
#include "settings/storage_settings.h"
#include "settings/value_codes.h"
#include "tilda310.h"
#include "zrq/acb_config.h"
#include "zrq310.h"

namespace {

using namespace zscan::storage;

// Image-source list of the session.
constexpr DWORD kSourceCount = 0x100F0001;
constexpr DWORD kSourceDesc = 0x100F0002;
constexpr DWORD kSourceType = 0x100F000D;
constexpr DWORD kMakeDesc = 0x1001001D;  // szMakeDesc
constexpr LONG kScanSources = 256;
constexpr LONG kDiskSources = 1024;

constexpr LONG kNoSuchRecord = -24;
constexpr LONG kUnknownModel = -32440;
constexpr LONG kMaxEngineRecords = 256;

void BadIndex() { CZivraOcx::ThrowErrorId(ZGERRVBINVALIDPROPERTYARRAYINDEX); }

template <size_t N>
std::string Text(const char (&buffer)[N]) {
  return std::string(buffer, strnlen(buffer, N));
}

}  // namespace

// --- Storage ---------------------------------------------------------------------

LONG CZScanCtrl::GetIOCompression() {
  DWORD value = 0;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, kCompression, &value, sizeof value));
  return static_cast<LONG>(value);
}

// The storage puts come as statuses too (the error id, 0 when taken): the
// Set forms raise it, the property list's loads drop it without unwinding.
LONG CZScanCtrl::StoreIOCompression(LONG value) {
  const ZERR status =
      zctl::Services().set_setting(StorageSession, kCompression, static_cast<DWORD>(value), sizeof(DWORD));
  if (status != 0) return MapZerrStatus(status);
  SetModifiedFlag();
  return 0;
}

void CZScanCtrl::SetIOCompression(LONG value) { ThrowErrorId(StoreIOCompression(value)); }

LONG CZScanCtrl::GetIOCompressionCap() {
  ThrowIfNoShow();
  DWORD value = 0;
  ThrowIfFailed(zctl::Services().get_cap(StorageSession, kCompression, &value, sizeof value));
  return static_cast<LONG>(value);
}

std::string CZScanCtrl::StorageText(DWORD id, DWORD size) {
  char text[256] = {};
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, id, text, size));
  text[size] = '\0';
  return Text(text);
}

std::string CZScanCtrl::GetIOStgFlt() { return StorageText(kLabel, kLabelSize); }

// The first filter that writes image files and whose label is the text
// (any case) becomes the active one; without one the previous filter stays.
// A failing storage call ends the search with its error.
LONG CZScanCtrl::StoreIOStgFlt(LPCSTR label) {
  ZivraOcxServices& api = zctl::Services();
  const auto failed = [](ZERR status) { return status != 0 ? MapZerrStatus(status) : 0; };
  UINT count = 0;
  if (const LONG id = failed(api.get_setting(StorageSession, kActiveFilterMax, &count, sizeof count))) return id;
  for (UINT i = 0; i < count; ++i) {
    if (const LONG id = failed(api.set_setting(StorageSession, kActiveFilter, i, sizeof(UINT)))) return id;
    BOOL disk = FALSE;
    if (const LONG id = failed(api.get_setting(StorageSession, kDiskFilter, &disk, sizeof disk))) return id;
    if (!disk) continue;
    char text[256] = {};
    if (const LONG id = failed(api.get_setting(StorageSession, kLabel, text, kLabelSize))) return id;
    text[kLabelSize] = '\0';
    if (strcasecmp(Text(text).c_str(), label) == 0) {
      ActiveFilter = i;
      SetModifiedFlag();
      return 0;
    }
  }
  if (const LONG id = failed(api.set_setting(StorageSession, kActiveFilter, ActiveFilter, sizeof(UINT)))) return id;
  return ZGERRVBINVALIDPROPERTYVALUE;
}

void CZScanCtrl::SetIOStgFlt(LPCSTR label) { ThrowErrorId(StoreIOStgFlt(label)); }

BOOL CZScanCtrl::GetIODocCap() {
  ThrowIfNoShow();
  BOOL doc = FALSE;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, kDocFilter, &doc, sizeof doc));
  return doc;
}

std::string CZScanCtrl::GetIOStgFltFilter() {
  ThrowIfNoShow();
  return StorageText(kDialogFilter, 255);
}

std::string CZScanCtrl::GetIOStgFltExt() { return StorageText(kDefaultExt, 4); }

// The n-th filter that writes image files; the active filter is selected
// again before the answer.
std::string CZScanCtrl::GetIOStgFltCap(SHORT index) {
  ThrowIfNoShow();
  if (index < 1) BadIndex();
  const UINT count = FilterCount();
  std::string label;
  bool found = false;
  for (UINT i = 0, n = 0; i < count && !found; ++i) {
    SelectFilter(i);
    if (SelectedIsDiskFilter() && ++n == static_cast<UINT>(index)) {
      label = StorageText(kLabel, kLabelSize);
      found = true;
    }
  }
  SelectFilter(ActiveFilter);
  if (!found) BadIndex();
  return label;
}

UINT CZScanCtrl::FilterCount() {
  UINT count = 0;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, kActiveFilterMax, &count, sizeof count));
  return count;
}

void CZScanCtrl::SelectFilter(UINT index) {
  ThrowIfFailed(zctl::Services().set_setting(StorageSession, kActiveFilter, index, sizeof(UINT)));
}

BOOL CZScanCtrl::SelectedIsDiskFilter() {
  BOOL disk = FALSE;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, kDiskFilter, &disk, sizeof disk));
  return disk;
}

// --- Sources, engines, makes and models ---------------------------------------------

std::string CZScanCtrl::GetDeviceScanCap(SHORT index) { return NthSource(index, kScanSources); }
std::string CZScanCtrl::GetDeviceDiskCap(SHORT index) { return NthSource(index, kDiskSources); }

// The n-th image source whose type has a bit of the mask.
std::string CZScanCtrl::NthSource(SHORT index, LONG mask) {
  ThrowIfNoShow();
  WORD count = 0;
  ThrowIfFailed(zctl::Services().get(EngineSession, kSourceCount, 0, sizeof count, &count));
  if (index < 1 || index - 1 > count) BadIndex();
  for (WORD i = 0, n = 0; i < count; ++i) {
    DWORD type = 0;
    ThrowIfFailed(zctl::Services().get(EngineSession, kSourceType, i, sizeof type, &type));
    if ((type & static_cast<DWORD>(mask)) == 0 || ++n != static_cast<WORD>(index)) continue;
    char desc[81] = {};
    ThrowIfFailed(zctl::Services().get(EngineSession, kSourceDesc, i, 80, desc));
    return Text(desc);
  }
  BadIndex();
  return "";
}

std::string CZScanCtrl::GetDeviceEngineCap(SHORT index) { return NthEngine(index, true); }
std::string CZScanCtrl::GetDeviceEngineTypes(SHORT index) { return NthEngine(index, false); }

// The n-th listed engine record of the board configuration: its engine
// name or its board model. A search that ends early gives "".
std::string CZScanCtrl::NthEngine(SHORT index, bool engine_name) {
  ThrowIfNoShow();
  if (index < 1) BadIndex();
  for (LONG record = 0, n = 0; record < kMaxEngineRecords; ++record) {
    AcbCfgRecord r{};
    const ZERR status = ZRQ_ParseAcbCFGRecord(record, &r);
    if (status == kNoSuchRecord || status == kUnknownModel) continue;
    if (status != 0) break;
    if (zscan::EngineListed(r.modelCode, true) && ++n == index) return engine_name ? Text(r.szEngine) : Text(r.szModel);
  }
  return "";
}

std::string CZScanCtrl::GetScanMakeCap(SHORT index) {
  ThrowIfNoShow();
  if (index < 1) BadIndex();
  char make[41] = {};
  ThrowIfFailed(TILGetScanMakeByIndex(index - 1, make, sizeof make));
  return Text(make);
}

// The n-th model of the current make (the session's make description).
std::string CZScanCtrl::GetScanModelCap(SHORT index) {
  ThrowIfNoShow();
  if (index < 1) BadIndex();
  char description[41] = {};
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kMakeDesc, description, 40));
  char make[41] = {};
  if (TILStringToIniEntry("Scanner Makes", description, make, sizeof make) != 0) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  char model[41] = {};
  ThrowIfFailed(TILGetNthIniItem(make, index - 1, model, sizeof model));
  return Text(model);
}
