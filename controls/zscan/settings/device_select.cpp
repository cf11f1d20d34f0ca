// The device selection: the image source (DeviceAlias), the engines of the
// two boards and the scanner make and model, as texts kept in settings of
// the session. "(none)" stands for nothing selected and "(default)" for the
// installation's default, which design time keeps as typed and run time
// replaces with the installation's value.

#include <strings.h>

#include <cstring>
#include <string>

#include "object/scan_ctrl.h"
#include "settings/scanner_db.h"
#include "tilda310.h"
#include "zrq310.h"

namespace {

// Session settings.
constexpr DWORD kActiveSource = 0x10010119;       // szActiveSource
constexpr DWORD kActiveSourceType = 0x1001011A;   // dwfActiveSourceType
constexpr DWORD kActiveSourceIsZpm = 0x1001011B;  // bActiveSourceIsZPM
constexpr DWORD kActiveEngineDesc = 0x10010128;   // szActiveEngineDesc
// Index 0 is the master engine and index 1 the slave, matching the board number that SetEngine
// receives.
constexpr DWORD kBoardName[2] = {0x10010018, 0x10010019};
// The token settings take a make or model's entry name from the ini file, while the Desc settings
// take the description that BoardText later shows. The setters write one kind or the other
// depending on the path taken.
constexpr DWORD kMakeToken = 0x1001001C;
constexpr DWORD kMakeDesc = 0x1001001D;
constexpr DWORD kModelToken = 0x1001001E;
constexpr DWORD kModelDesc = 0x1001001F;
constexpr DWORD kSoftwareMake = 0x100E0013;
constexpr DWORD kSoftwareModel = 0x100E0014;
constexpr DWORD kSourceDefault = 0x100F0004;  // ZRQ_SET_wSOURCEDEFAULT
constexpr DWORD kSourceDesc = 0x100F0002;     // ZRQ_SET_szSOURCEDESC
// Also sizes the local text buffers here, which hold kNameBytes + 1 characters; a byte count
// passed to Text must not exceed it.
constexpr DWORD kNameBytes = 80;
constexpr DWORD kMakeBytes = 40;

constexpr ZERR kNoDefaultSource = -203;
constexpr ZERR kNoValue = -25;
constexpr DWORD kScanSource = 0x100;
constexpr DWORD kDiskSource = 0x400;

constexpr const char* kNone = "(none)";
constexpr const char* kDefault = "(default)";
constexpr const char* kMainIni = "Zivra200.ini";
constexpr const char* kMakesSection = "Scanner Makes";

// Ignores case, so "(Default)" and "(NONE)" select the same as the lower-case words.
bool Is(const std::string& text, const char* word) { return strcasecmp(text.c_str(), word) == 0; }

// A key of "Zivra200.ini"; false when the key is missing.
bool MainIniValue(const char* section, const char* key, std::string& out) {
  // Passed as the fallback value, so that a missing key can be told from a key that is present but
  // empty. An empty value therefore returns true with `out` set to "".
  constexpr char kMissing[] = "\x01";
  char value[kNameBytes + 1] = {};
  GetPrivateProfileStringA(section, key, kMissing, value, sizeof value, kMainIni);
  if (std::strcmp(value, kMissing) == 0) return false;
  out = value;
  return true;
}

// A text setting of at most `bytes` bytes.
std::string Text(HANDLE session, DWORD id, DWORD bytes) {
  char text[kNameBytes + 1] = {};
  CZivraOcx::ThrowIfFailed(zctl::Services().get_setting(session, id, text, bytes));
  // The setting may fill all its bytes without a NUL. The buffer has one byte more than
  // kNameBytes, so this write stays inside it for counts up to 80.
  text[bytes] = '\0';
  return text;
}

// Writes a text setting: into a buffer of `bytes` bytes, or its own length
// (with its NUL) when `bytes` is 0.
void SetText(HANDLE session, DWORD id, const std::string& text, DWORD bytes = 0) {
  char buffer[kNameBytes + 1] = {};
  // Copies at most 80 characters into a zeroed buffer of 81, so the text is terminated even when
  // it is cut.
  std::strncpy(buffer, text.c_str(), kNameBytes);
  // With `bytes` 0 the text "abc" is written as 4 bytes; with `bytes` 40 the same text is written
  // as 40, padded with zeros from the buffer.
  const DWORD size = bytes != 0 ? bytes : static_cast<DWORD>(std::strlen(buffer) + 1);
  CZivraOcx::ThrowIfFailed(zctl::Services().set_setting(session, id, reinterpret_cast<DWORD_PTR>(buffer), size));
}

using Database = zscan::ScannerDatabase;

}  // namespace

// --- The image source --------------------------------------------------------------

void CZScanCtrl::SetDeviceAlias(LPCSTR text) {
  if (text == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  // Cut to 79 characters so that the NUL still fits in the 80-byte setting. The reserved words are
  // compared against the full text, not the cut one.
  std::string name = std::string(text).substr(0, kNameBytes - 1);
  if (Is(text, kNone)) {
    name.clear();
  } else if (Is(text, kDefault)) {
    // The default is resolved and stored at design time too; only the mark set below makes the
    // getter show "(default)" instead of the source's name.
    name = DefaultSourceName();
  }
  SetText(EngineSession, kActiveSource, name, kNameBytes);
  const BOOL marked = !AmbientUserMode() && Is(text, kDefault);
  if (marked) {
    AliasDefaultMarked = TRUE;
  } else {
    // Naming a source, or none, drops the default marks of make, model and engines along with the
    // alias's own. A run-time "(default)" also comes here, since marks are set at design time
    // only.
    AliasDefaultMarked = MakeDefaultMarked = ModelDefaultMarked = MasterDefaultMarked = SlaveDefaultMarked = FALSE;
  }
  // Must follow the write of the source, because it reads back the type of the source that is now
  // active.
  UpdateActiveDevice();
  SetModifiedFlag();
}

// At design time a marked default gives "(default)" without reading the session, and no source
// gives "(none)". Run time returns the stored name as it is, so no source is "" there.
// GetDeviceText depends on this difference.
std::string CZScanCtrl::GetDeviceAlias() {
  const bool design = !AmbientUserMode();
  if (design && AliasDefaultMarked) return kDefault;
  const std::string name = Text(EngineSession, kActiveSource, kNameBytes);
  return design && name.empty() ? kNone : name;
}

// The installation's default source; none gives "".
std::string CZScanCtrl::DefaultSourceName() {
  // Takes two reads: the first gives the default source's index, the second uses that index as the
  // selector to fetch its description.
  WORD index = 0;
  const ZERR status = zctl::Services().get(EngineSession, kSourceDefault, 0, sizeof index, &index);
  if (status == kNoDefaultSource) return "";
  ThrowIfFailed(status);
  char name[kNameBytes + 1] = {};
  ThrowIfFailed(zctl::Services().get(EngineSession, kSourceDesc, index, kNameBytes, name));
  return name;
}

// Sets ActiveDevice to 1 for a disk source and 0 for a scan source. The disk bit is tested first,
// so a type of 0x500, with both bits, gives 1. With neither bit the property keeps its earlier
// value.
void CZScanCtrl::UpdateActiveDevice() {
  DWORD type = 0;
  ThrowIfFailed(zctl::Services().get_setting(EngineSession, kActiveSourceType, &type, sizeof type));
  if ((type & kDiskSource) != 0) {
    props.ActiveDevice = 1;
  } else if ((type & kScanSource) != 0) {
    props.ActiveDevice = 0;
  }
}

// Make, model and engines are chosen only while no source is active: a
// put after loading raises 383, one while loading is dropped.
BOOL CZScanCtrl::IsDeviceSelectionLocked() {
  // Comes before the load check, so while the alias is marked as default a put is dropped without
  // an error, even after loading. Callers must store nothing when this returns TRUE.
  if (AliasDefaultMarked) return TRUE;
  if (Text(EngineSession, kActiveSource, kNameBytes).empty()) return FALSE;
  if (PropertiesLoaded) ThrowErrorId(ZGERRVBPROPERTYISREADONLY);
  return TRUE;
}

// --- Make and model ------------------------------------------------------------------

void CZScanCtrl::SetScanMake(LPCSTR description) { ThrowErrorId(StoreScanMake(description)); }

// Reports lookup failures as an error id, 0 being success, which SetScanMake hands to
// ThrowErrorId. A put dropped by the lock also returns 0. Settings are written through SetText,
// which raises its own failures directly.
LONG CZScanCtrl::StoreScanMake(LPCSTR description) {
  if (IsDeviceSelectionLocked()) return 0;
  // Cleared before the lookups, so a description that fails to resolve also ends the default mark.
  MakeDefaultMarked = FALSE;
  if (Is(description, kDefault)) {
    DefaultMakeAndModel d;
    if (const LONG id = FailedId(GetDefaultMakeAndModel(d))) return id;
    SetText(EngineSession, kMakeToken, d.make_name, kMakeBytes);
    // The default make brings its default model with it. Only the make is marked, and BoardText
    // shows the model as "(default)" at design time because of that mark.
    SetText(EngineSession, kModelToken, d.model_name);
    MakeDefaultMarked = !AmbientUserMode();
  } else {
    ZERR opened = 0;
    Database db(&opened);
    if (const LONG id = FailedId(opened)) return id;
    LONG make_id = 0;
    // The description is resolved in two steps, first to the database's make id and then to the
    // make's name, which is what the token setting takes.
    if (const LONG id = FailedId(TIL_GetMakeIdFromDescription(db.get(), description, &make_id))) return id;
    char make_name[kMakeBytes + 1] = {};
    INT length = 0;
    if (const LONG id = FailedId(TIL_GetMakeName(db.get(), make_id, make_name, kMakeBytes, &length))) return id;
    SetText(EngineSession, kMakeToken, make_name, kMakeBytes);
    char first_model[kMakeBytes + 1] = {};
    // Model 0 of the new make replaces the stored model description, so that a model of the
    // previous make does not stay selected.
    if (const LONG id = FailedId(TILGetScanModelByIndex(0, description, first_model, kMakeBytes))) return id;
    SetText(EngineSession, kModelDesc, first_model);
  }
  SetModifiedFlag();
  return 0;
}

std::string CZScanCtrl::GetScanMake() { return GetDeviceText(kMakeItem, MakeDefaultMarked); }

void CZScanCtrl::SetScanModel(LPCSTR description) { ThrowErrorId(StoreScanModel(description)); }

// Works like StoreScanMake: an error id for a failed lookup, 0 for success or a dropped put. The
// model is looked up under the current make, so the make has to be set first.
LONG CZScanCtrl::StoreScanModel(LPCSTR description) {
  if (IsDeviceSelectionLocked()) return 0;
  if (description[0] != '\0' && Is(description, kDefault)) {
    DefaultMakeAndModel d;
    if (const LONG id = FailedId(GetDefaultMakeAndModel(d))) return id;
    SetText(EngineSession, kModelToken, d.model_name);
    ModelDefaultMarked = !AmbientUserMode();
  } else {
    const std::string make_description = GetScanMake().substr(0, kMakeBytes - 1);
    std::string make_name;
    // Two reverse lookups. The make's description gives its entry name in "Scanner Makes", and
    // that name is in turn the section listing the make's models.
    if (const LONG id = IniEntryOf(kMakesSection, make_description, make_name)) return id;
    std::string model_name;
    // Only checks that the make has such a model; the name found is not used, and the description
    // itself is stored.
    if (const LONG id = IniEntryOf(make_name.c_str(), description, model_name)) return id;
    SetText(EngineSession, kModelDesc, description);
  }
  SetModifiedFlag();
  return 0;
}

std::string CZScanCtrl::GetScanModel() { return GetDeviceText(kModelItem, ModelDefaultMarked); }

// The installation's default make and model ("Zivra200.ini" [Defaults],
// else the scanner database's first make and its first model).
ZERR CZScanCtrl::GetDefaultMakeAndModel(DefaultMakeAndModel& d) {
  // Follows names through the ini file. If [Defaults] has "Scanner Makes" = m1, then [Scanner
  // Makes] m1 gives the make's description, [Defaults] m1 gives the model's name, say x, and [m1]
  // x gives the model's description. Where a default is missing or empty, the first item of the
  // list is taken and its name is looked up from its description.
  d = {};
  const bool named = MainIniValue("Defaults", kMakesSection, d.make_name) && !d.make_name.empty();
  char text[kMakeBytes + 1] = {};
  if (!named) {
    if (ZERR status = TILGetNthIniItem(kMakesSection, 0, text, sizeof text)) return status;
    d.make_desc = text;
  } else {
    MainIniValue(kMakesSection, d.make_name.c_str(), d.make_desc);
  }
  if (d.make_name.empty()) d.make_name = StringToIniEntry(kMakesSection, d.make_desc);
  // Without a make there is no section to search for models, so this succeeds with the model texts
  // left empty.
  if (d.make_name.empty()) return 0;
  if (!MainIniValue("Defaults", d.make_name.c_str(), d.model_name) || d.model_name.empty()) {
    if (ZERR status = TILGetNthIniItem(d.make_name.c_str(), 0, text, sizeof text)) return status;
    d.model_desc = text;
  } else {
    MainIniValue(d.make_name.c_str(), d.model_name.c_str(), d.model_desc);
  }
  if (d.model_name.empty()) d.model_name = StringToIniEntry(d.make_name.c_str(), d.model_desc);
  // Cut only after the lookups, which need the full names as sections and keys.
  for (std::string* text_of : {&d.make_name, &d.make_desc, &d.model_name, &d.model_desc}) {
    if (text_of->size() > kMakeBytes) text_of->resize(kMakeBytes);
  }
  return 0;
}

// Finds the entry name whose value is the description, the reverse of MainIniValue. `name` changes
// only on success; a description that is not found gives the invalid property value id.
LONG CZScanCtrl::IniEntryOf(LPCSTR section, const std::string& description, std::string& name) {
  char text[kNameBytes + 1] = {};
  if (TILStringToIniEntry(section, description.c_str(), text, kMakeBytes) != 0) return ZGERRVBINVALIDPROPERTYVALUE;
  name = text;
  return 0;
}

std::string CZScanCtrl::StringToIniEntry(LPCSTR section, const std::string& description) {
  std::string name;
  ThrowErrorId(IniEntryOf(section, description, name));
  return name;
}

// --- Engines ---------------------------------------------------------------------------

void CZScanCtrl::SetDeviceEngineMaster(LPCSTR text) { SetEngine(text, 0); }
void CZScanCtrl::SetDeviceEngineSlave(LPCSTR text) { SetEngine(text, 1); }
std::string CZScanCtrl::GetDeviceEngineMaster() { return GetDeviceText(kMasterItem, MasterDefaultMarked); }
std::string CZScanCtrl::GetDeviceEngineSlave() { return GetDeviceText(kSlaveItem, SlaveDefaultMarked); }

// The lock is tested before EngineTextToName, so a dropped put raises neither the null nor the
// reserved error.
void CZScanCtrl::SetEngine(LPCSTR text, int board) {
  if (IsDeviceSelectionLocked()) return;
  const std::string name = EngineTextToName(text, board == 0);
  SetText(EngineSession, kBoardName[board], name);
  (board == 0 ? MasterDefaultMarked : SlaveDefaultMarked) = !AmbientUserMode() && Is(text, kDefault);
  SetModifiedFlag();
}

// The engine name to store: "(none)" is none; "(default)" at run time is
// the installation's Board1 or Board2, a missing key raising 380.
std::string CZScanCtrl::EngineTextToName(LPCSTR text, bool first_board) {
  if (text == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  if (IsReserved()) ThrowErrorId(ZGERRDEVICEALREADYRESERVED);
  std::string name = std::string(text).substr(0, kNameBytes - 1);
  if (Is(text, kNone)) name.clear();
  // At design time "(default)" is returned, and so stored, as typed; only run time goes on to the
  // ini lookup.
  if (!Is(text, kDefault) || !AmbientUserMode()) return name;
  if (!MainIniValue("Defaults", first_board ? "Board1" : "Board2", name)) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return name;
}

// --- What the getters show ---------------------------------------------------------------

std::string CZScanCtrl::GetDeviceText(DeviceItem item, BOOL default_marked) {
  const bool design = !AmbientUserMode();
  if (design && AliasDefaultMarked) {
    // Only asks whether the installation has a default source at all; the index is not used
    // further. Without one, a control marked for the default shows "(none)".
    WORD index = 0;
    const ZERR status = zctl::Services().get(EngineSession, kSourceDefault, 0, sizeof index, &index);
    if (status == kNoDefaultSource) return kNone;
    ThrowIfFailed(status);
  }
  const std::string alias = GetDeviceAlias();
  // The item's own default mark counts only while no source is selected; with a source, the text
  // comes from that source or the boards.
  if (design && default_marked && Is(alias, kNone)) return kDefault;
  BOOL software = FALSE;
  if (!Is(alias, kNone)) ThrowIfFailed(zctl::Services().get_setting(EngineSession, kActiveSourceIsZpm, &software, sizeof software));
  // At run time no source is "", which passes the "(none)" test above, so the empty check is what
  // sends it to the board's texts.
  const std::string text = !alias.empty() && software ? SoftwareSourceText(item) : BoardText(item);
  return design && text.empty() ? kNone : text;
}

// A software source names its own make, model and engine.
std::string CZScanCtrl::SoftwareSourceText(DeviceItem item) {
  const bool design = !AmbientUserMode();
  auto read = [&](DWORD id, DWORD bytes) -> std::string {
    char text[kNameBytes + 1] = {};
    // `bytes` is at most 80 into a zeroed buffer of 81, so the result is terminated. A setting
    // without a value reads as "(default)", not as an error.
    const ZERR status = zctl::Services().get_setting(EngineSession, id, text, bytes);
    if (status == kNoValue) return kDefault;
    ThrowIfFailed(status);
    return text;
  };
  switch (item) {
    case kMakeItem:
      // Design time answers "(default)" without asking the session; of the four items only the
      // master engine is read in both modes.
      return design ? kDefault : read(kSoftwareMake, kMakeBytes);
    case kModelItem:
    case kSlaveItem:
      return design ? kDefault : read(kSoftwareModel, kMakeBytes);
    case kMasterItem:
      return read(kActiveEngineDesc, kNameBytes);
  }
  ThrowErrorId(ZGERRBADPARAMETER);
  return "";
}

std::string CZScanCtrl::BoardText(DeviceItem item) {
  switch (item) {
    case kMakeItem:
      return Text(EngineSession, kMakeDesc, kMakeBytes);
    case kModelItem:
      // A default make implies a default model, since StoreScanMake stores the two together and
      // marks only the make.
      if (!AmbientUserMode() && MakeDefaultMarked) return kDefault;
      return Text(EngineSession, kModelDesc, kMakeBytes);
    case kMasterItem:
      return Text(EngineSession, kBoardName[0], kNameBytes);
    case kSlaveItem:
      return Text(EngineSession, kBoardName[1], kNameBytes);
  }
  ThrowErrorId(ZGERRBADPARAMETER);
  return "";
}
