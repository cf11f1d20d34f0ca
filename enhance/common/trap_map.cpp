/*
 * Defines the built-in traps and keeps their adjustable state in one settings map per field, each
 * keyed by trap id. Building fills the maps from the table, snapshots the defaults, loads the
 * active trap profile, applies it to the module and saves it back. Only actions and thresholds go
 * to the module or the profile; names, advice and the remaining numbers are served from memory.
 * The active profile's name is itself an entry of the action map, which ties the order of the
 * steps in loading and saving together.
 */
#include "trap_map.h"

#include <cstring>

namespace osprey {

namespace {

// The built-in traps ("Default traps"), in the order they are added.
constexpr std::array<TrapRow, kTrapRows> kRows = {{
    {Osprey_SettingID_Trap_ContrastTooLow, "Contrast Out of Range", nullptr, 4, 7, 40, 1, 1, 1, 0x100F0811,
     0x100F0812},
    {Osprey_SettingID_Trap_BrightnessTooLow, "Brightness Out of Range", nullptr, 4, 7, 40, 1, 1, 1, 0x100F0813,
     0x100F0814},
    {Osprey_SettingID_Trap_FoldedCorner, "Missing Corner",
     "A folded or missing corner in the page was detected.  If the image is unacceptable, reload the page and press "
     "Rescan.",
     0x10, 0x17, 2, 1, 1, 3, 0x100F0805, 0x100F0806},
    {Osprey_SettingID_Trap_PageNotDetected, "Auto Crop Failure",
     "The page edges could not be detected, so automatic deskew and cropping could not be performed.", 0x10, 0x17, 5,
     0, 1, 3, 0, 0},
    {Osprey_SettingID_Trap_BlankPage, "Blank Page",
     "A blank page was detected.  Verify that the page was loaded correctly, and was not blank.", 1, 0x17, 10, 1, 1,
     0, 0x100F0822, 0x100F0823},
    {Osprey_SettingID_Trap_PaperJam, "Paper Jam", "Clear the paper jam, then reinsert paper", 8, 0x1A, 0, 0, 1, 0, 0,
     0},
    {Osprey_SettingID_Trap_OutOfPaper, "Out of Paper", "Load more paper to continue scanning.", 8, 0x1A, 0, 0, 1, 0,
     0, 0},
    {Osprey_SettingID_Trap_CoverOpen, "Cover Open", "Close the scanner cover to resume scanning.", 8, 0xA, 0, 0, 1, 0,
     0, 0},
    {Osprey_SettingID_Trap_NoPower, "No Power", "Check that the scanner power is on and the scanner is plugged in.", 8,
     0xA, 0, 0, 1, 0, 0, 0},
    {Osprey_SettingID_Trap_ScnCableNotConnected, "Cable Disconnect",
     "Check that the cable is connected to the scanner.", 8, 0xA, 0, 0, 1, 0, 0, 0},
    {Osprey_SettingID_Trap_HstCableNotConnected, "Cable Disconnect",
     "Check that the cable is connected to the Torrent board.", 2, 0xA, 0, 0, 0, 0, 0, 0},
    {Osprey_SettingID_Trap_Unknown, "Unknown Error", "An unknown error has occured.", 2, 2, 0, 0, 0, 0, 0, 0},
    {Osprey_SettingID_Trap_ModeStop, "Mode Stop", nullptr, 4, 4, 0, 0, 0, 1, 0, 0},
    {Osprey_SettingID_Trap_UserCancelled, "User Cancelled", nullptr, 2, 2, 0, 0, 0, 0, 0, 0},
    {Osprey_SettingID_Trap_CommunicationError, "Communication", "Check the scanner power and cable connections.", 2,
     0xA, 0, 0, 1, 0, 0, 0},
    {Osprey_SettingID_Trap_Timeout, "Timeout", "Check the scanner power and cable connections.", 2, 0xA, 0, 0, 1, 0,
     0, 0},
}};

// Kept apart from TrapRow because the list also holds ids that are no traps. ConfigActive needs a
// key since Build puts it in the action map, and that map refuses to load or save when an id has
// none.
struct TrapKey {
  DWORD id;
  const char* key;
};
// Also the order of the keys in a trap profile (trap id order).
constexpr TrapKey kTrapKeys[] = {
    {Osprey_SettingID_Trap_Unknown, "Trap-Unknown"},
    {Osprey_SettingID_Trap_BlankPage, "Trap-BlankPage"},
    {Osprey_SettingID_Trap_ModeStop, "Trap-ModeStop"},
    {Osprey_SettingID_Trap_HstCableNotConnected, "Trap-HstCableNotConnected"},
    {Osprey_SettingID_Trap_ScnCableNotConnected, "Trap-ScnCableNotConnected"},
    {Osprey_SettingID_Trap_BrightnessTooLow, "Trap-BrightnessTooLow"},
    {Osprey_SettingID_Trap_ContrastTooLow, "Trap-ContrastTooLow"},
    {Osprey_SettingID_Trap_PageNotDetected, "Trap-PageNotDetected"},
    {Osprey_SettingID_Trap_FoldedCorner, "Trap-FoldedCorner"},
    {Osprey_SettingID_Trap_CommunicationError, "Trap-CommunicationError"},
    {Osprey_SettingID_Trap_CoverOpen, "Trap-CoverOpen"},
    {Osprey_SettingID_Trap_UserCancelled, "Trap-UserCancelled"},
    {Osprey_SettingID_Trap_PaperJam, "Trap-PaperJam"},
    {Osprey_SettingID_Trap_OutOfPaper, "Trap-OutOfPaper"},
    {Osprey_SettingID_Trap_NoPower, "Trap-NoPower"},
    {Osprey_SettingID_Trap_Timeout, "Trap-Timeout"},
    {Osprey_SettingID_ConfigActive, "Trap-ConfigActive"},
    {Osprey_SettingID_ConfigAllNames, "Trap-ConfigAllNames"},
};

// Checks one direction only: a key without a trap row is allowed, but a trap without a key would
// make every load and save of the trap maps fail with ZERR_BAD_ID.
constexpr bool every_trap_has_a_key() {
  for (const TrapRow& row : kRows) {
    bool found = false;
    for (const TrapKey& k : kTrapKeys) found = found || k.id == static_cast<DWORD>(row.id);
    if (!found) return false;
  }
  return true;
}
static_assert(every_trap_has_a_key());
// Pins one sample result of each conversion, so a change that alters either of them stops the
// build.
static_assert(trap_id(-38) == Osprey_SettingID_Trap_PaperJam && trap_error(0x2FD9E) == -610);

}  // namespace

const std::array<TrapRow, kTrapRows> kTrapTable = kRows;

// Has the shape of ZSettingName, as the constructor below hands it to each field map. The key is
// set on failure too.
ZERR trap_key(DWORD id, const char** key) {
  for (const TrapKey& k : kTrapKeys) {
    if (k.id == id) {
      *key = k.key;
      return ZERR_OK;
    }
  }
  *key = "keyUnknown";
  return ZERR_BAD_ID;
}

}  // namespace osprey

namespace {

using osprey::TrapRow;

// Field numbers start at 1 and follow the order of the array in add(): 1 to 4 are named here, and
// 5 to 8 are capabilities, hasThreshold, tab and configurable.
constexpr LONG kAction = 1;
constexpr LONG kThreshold = 2;
constexpr LONG kName = 3;
constexpr LONG kResolve = 4;

// Fields 3 and 4 hold text and are left to GetText; 0, 9 and other numbers belong to neither.
bool long_field(LONG field) { return field == 1 || field == 2 || (field >= 5 && field <= 8); }

// The range describes what may be chosen, in steps of 1; storing a value through the map does not
// check it.
std::unique_ptr<ZSetting> number(std::unique_ptr<ZLongValue> value, LONG low, LONG high) {
  return std::make_unique<ZSetting>(std::move(value), std::make_unique<ZChoiceLongRange>(low, high, 1));
}
// Module id 0 means the number has no module setting behind it.
std::unique_ptr<ZSetting> number(LONG value, LONG low, LONG high) {
  return number(std::make_unique<ZLongValue>(0, value), low, high);
}

}  // namespace

// The maps have no default constructor, so each is written out; a new field needs an entry here,
// one in add() and a higher kFields.
ZOspreyTrapImpl::ZOspreyTrapImpl()
    : fields{ZSettingsMap(osprey::trap_key), ZSettingsMap(osprey::trap_key), ZSettingsMap(osprey::trap_key),
             ZSettingsMap(osprey::trap_key), ZSettingsMap(osprey::trap_key), ZSettingsMap(osprey::trap_key),
             ZSettingsMap(osprey::trap_key), ZSettingsMap(osprey::trap_key)},
      finder(kTrapsExtension) {}

// Actions go first, and if one fails no threshold is written. Id 0 applies every trap, and an id
// that is not in the maps succeeds without doing anything.
ZERR ZOspreyTrapImpl::ApplyAll(DWORD id) {
  if (ZERR status = Field(kAction).ForEachApply(*this, id)) return status;
  return Field(kThreshold).ForEachApply(*this, id);
}

// Reads the module's state back over the kept actions and thresholds, in the same order as
// ApplyAll.
ZERR ZOspreyTrapImpl::RefreshAll(DWORD id) {
  if (ZERR status = Field(kAction).ForEachRead(*this, id)) return status;
  return Field(kThreshold).ForEachRead(*this, id);
}

ZERR ZOspreyTrapMap::add(const TrapRow& row) {
  const DWORD id = row.id;
  ZOspreyTrapImpl& t = impl_;
  // The position in this array decides the field number. Bounds of 0 and -1 hold no number between
  // them, unlike the 1 to 16 of an action or the 0 to 100 of a threshold.
  std::unique_ptr<ZSetting> fields[ZOspreyTrapImpl::kFields] = {
      number(std::make_unique<ZActionValue>(row.enable, row.action), 1, 16),
      number(std::make_unique<ZLongValue>(row.limit, row.threshold, 1, 0), 0, 100),
      std::make_unique<ZSetting>(std::make_unique<ZStringValue>(row.name)),
      std::make_unique<ZSetting>(std::make_unique<ZStringValue>(row.resolve)),
      number(row.capabilities, 0, -1),
      number(row.hasThreshold, 0, -1),
      number(row.tab, 0, -1),
      number(row.configurable, 0, 1),
  };
  for (LONG f = 1; f <= static_cast<LONG>(ZOspreyTrapImpl::kFields); ++f) {
    // Field numbers start at 1 and the array at 0, so field 3, the name, takes fields[2]. An id
    // that is already present keeps its old setting and still answers success.
    if (ZERR status = t.Field(f).Insert(id, std::move(fields[f - 1]))) return status;
  }
  return ZERR_OK;
}

ZERR ZOspreyTrapMap::Build(ZPMHandle zpm, bool offline) {
  // Set before anything else because Reload below passes impl_ to the values when it applies them.
  impl_.zpm = zpm;
  impl_.offline = offline ? 1 : 0;
  for (const TrapRow& row : osprey::kTrapTable) {
    if (ZERR status = add(row)) return status;
  }
  // Has to be in place before Reload, since Serialize asks this entry which profile to open.
  // Insert fails only for a null setting, which this is not.
  Field(kAction).Insert(Osprey_SettingID_ConfigActive,
                        std::make_unique<ZSetting>(std::make_unique<ZStringValue>(osprey::kDefaultTraps)));
  // The snapshots must be taken before Reload, as loading begins by restoring them.
  if (ZERR status = Field(kAction).SaveDefaultAll(0)) return status;
  if (ZERR status = Field(kThreshold).SaveDefaultAll(0)) return status;
  if (ZERR status = Reload()) return status;
  // Adds the keys the profile did not hold, so that after the first run the file lists the
  // persistent actions and thresholds.
  return Serialize(false);
}

// If loading fails, nothing is applied and the module keeps its settings.
ZERR ZOspreyTrapMap::Reload() {
  if (ZERR status = Serialize(true)) return status;
  return ApplyAll(0);
}

ZERR ZOspreyTrapMap::Serialize(bool read) {
  char name[ZConfigNameFinder::kNameSize] = "";
  // The file is settled before the defaults are restored, because ConfigActive lies in the action
  // map and is restored along with the actions.
  if (ZERR status = Field(kAction).GetText(Osprey_SettingID_ConfigActive, name, sizeof name)) return status;
  char file[ZConfigNameFinder::kNameSize] = "";
  if (ZERR status = impl_.finder.NameToFile(name, file, sizeof file)) return status;
  if (read) {
    // Loading leaves a value alone when its key is missing, so without this step values of the
    // previously loaded profile would remain.
    if (ZERR status = Field(kAction).RestoreDefaultAll(0)) return status;
    if (ZERR status = Field(kThreshold).RestoreDefaultAll(0)) return status;
  }
  // Both sections share one file and are written separately, so a failure on the thresholds leaves
  // the actions already saved.
  if (ZERR status = Field(kAction).Serialize("Actions", file, read)) return status;
  return Field(kThreshold).Serialize("Thresholds", file, read);
}

ZERR ZOspreyTrapMap::GetField(DWORD trap, LONG index, LONG field, LONG* out) {
  if (!long_field(field)) return ZERR_BAD_INDEX;
  const ZERR status = Field(field).GetLong(impl_, trap, index, out);
  if (status == ZERR_OK || trap == Osprey_SettingID_Trap_Unknown) return status;
  // Any failure falls back to the same field of the Unknown trap, so an id that is not in the
  // table still gets an action. A bad index or a null output fails here again, and that second
  // status is returned.
  return Field(field).GetLong(impl_, Osprey_SettingID_Trap_Unknown, index, out);
}

ZERR ZOspreyTrapMap::SetField(DWORD trap, LONG index, LONG field, LONG value) {
  // Fields 5 to 8 can be read through GetField but not changed.
  if (field != kAction && field != kThreshold) return ZERR_BAD_INDEX;
  // Updates memory and the module; the profile follows only when Serialize(false) is called. There
  // is no fallback to the Unknown trap here.
  return Field(field).SetLong(impl_, trap, index, value);
}

// The index is ignored, since a trap has one text per field. An unknown trap answers ZERR_BAD_ID
// instead of the text of the Unknown trap.
ZERR ZOspreyTrapMap::GetText(DWORD trap, LONG, LONG field, char* buffer, LONG size) {
  if (field != kName && field != kResolve) return ZERR_BAD_INDEX;
  return Field(field).GetText(trap, buffer, size);
}
