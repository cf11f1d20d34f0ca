/*
 * Builds the enhancement settings from the setting table and keeps them in step with the profile
 * file, the registry and the modules. Build makes the rows, then loads, applies and saves the
 * profile through the same Serialize that later callers use. The text of ConfigActive ties the
 * parts together: it decides which file Serialize opens and which name is remembered at the end.
 * Loading changes only the map, so ApplyAll has to follow before the modules see the values.
 */
#include "setting_map.h"

#include <string>

#include "win/file.h"

namespace {

using osprey::ChoiceKind;
using osprey::DefaultFrom;
using osprey::SettingRow;
using osprey::ValueKind;

constexpr const char* kSection = "UI Settings";
constexpr LONG kNameBuffer = 260;

// The number is used only by the numeric kinds that take it: a text row starts from its own text,
// and CropCapable is made without a start value.
std::unique_ptr<ZValue> make_value(const SettingRow& row, LONG v) {
  switch (row.kind) {
    case ValueKind::kText:
      return std::make_unique<ZStringValue>(row.text);
    case ValueKind::kCropEnable:
      return std::make_unique<ZCropEnable>(v);
    case ValueKind::kCropCapable:
      return std::make_unique<ZCropCapable>();
    case ValueKind::kDespeckleEnable:
      return std::make_unique<ZDespeckleEnable>(v);
    case ValueKind::kDespeckleZeal:
      return std::make_unique<ZDespeckleZeal>(v);
    case ValueKind::kDilateEnable:
      return std::make_unique<ZDilateEnable>(v);
    case ValueKind::kDilateZeal:
      return std::make_unique<ZDilateZeal>(v);
    case ValueKind::kLong:
      break;
  }
  return std::make_unique<ZLongValue>(row.moduleId, v, row.persistent, row.live);
}

}  // namespace

ZOspreySettingImpl::~ZOspreySettingImpl() {
  // The flag is set once all rows are made, so a Build that fails earlier leaves the remembered
  // name in the registry alone.
  if (!built) return;
  char name[kNameBuffer] = "";
  if (map.GetText(Osprey_SettingID_ConfigActive, name, sizeof name) == ZERR_OK) write_active_profile_name(name);
}

ZERR COspreySettingMap::build_row(const SettingRow& row) {
  LONG v = row.value;
  std::unique_ptr<ZChoice> choice;
  // One read serves both uses. If the board reports 4, a row with its default from the capability
  // gets value 4 and choice 4; a row with only its choice from there keeps the table's value.
  if (row.choice == ChoiceKind::kCapability || row.from == DefaultFrom::kCapability) {
    DWORD capability = 0;
    if (ZERR status = impl_.ReadCapability(row.capabilityOf, &capability)) return status;
    if (row.from == DefaultFrom::kCapability) v = static_cast<LONG>(capability);
    choice = std::make_unique<ZLongValue>(0, static_cast<LONG>(capability));
  } else if (row.choice == ChoiceKind::kRange) {
    choice = std::make_unique<ZChoiceLongRange>(row.minimum, row.maximum, 1);
  } else if (row.choice == ChoiceKind::kFixed) {
    choice = std::make_unique<ZLongValue>(0, row.minimum);
  }
  if (row.from == DefaultFrom::kCropCapable) {
    // The value CropCapable was just read with; a get would read the board again.
    const ZSetting* capable = impl_.map.Find(Osprey_SettingID_CropCapable);
    const auto* read = capable != nullptr ? dynamic_cast<const ZLongValue*>(capable->Value()) : nullptr;
    if (read == nullptr) return ZERR_BAD_ID;
    v = read->GetLong();
  }
  std::unique_ptr<ZValue> value = make_value(row, v);
  if (row.from == DefaultFrom::kBoard) {
    if (auto* text = dynamic_cast<ZStringValue*>(value.get())) {
      // The buffer is zeroed and one longer than the size passed on, so the text stays terminated
      // even when the read fills that size.
      char read[osprey::kBoardTextSize + 1] = "";
      if (ZERR status = impl_.ReadText(row.moduleId, read, osprey::kBoardTextSize)) return status;
      text->SetText(read);
    } else if (ZERR status = value->ReadFromModule(impl_)) {
      return status;
    }
  }
  return impl_.map.Insert(row.id, std::make_unique<ZSetting>(std::move(value), std::move(choice)));
}

ZERR COspreySettingMap::Build(ZPMHandle zpm) {
  impl_.zpm = zpm;
  if (ZERR status = impl_.WriteSetting(osprey::kBorderEnable, 1)) return status;
  for (const SettingRow& row : osprey::kSettingTable) {
    if (!row.built) continue;
    if (ZERR status = build_row(row)) return status;
  }
  impl_.built = true;
  // Defaults are taken before the profile is loaded, so that they hold the table's and the board's
  // values and not the user's.
  if (ZERR status = impl_.map.SaveDefaultAll(0)) return status;
  if (ZERR status = Serialize(true)) return status;
  if (ZERR status = impl_.ApplyAll(0)) return status;
  if (ZERR status = Serialize(false)) return status;
  if (ZERR status = RebuildNames()) return status;
  return RestoreActiveName();
}

ZERR COspreySettingMap::SyncAutoModes() {
  struct Auto {
    DWORD board;
    DWORD setting;
  };
  constexpr Auto kAutos[] = {{osprey::kBoardAutoContrast, Osprey_SettingID_AutoContrastEnable},
                             {osprey::kBoardAutoBrightness, Osprey_SettingID_AutoBrightnessEnable}};
  for (const Auto& a : kAutos) {
    DWORD capability = 0;
    if (ZERR status = impl_.ReadCapability(a.board, &capability)) return status;
    // A non-zero capability leaves the setting as it is, so an auto mode the user switched off
    // stays off.
    if (capability != 0) continue;
    if (ZERR status = SetLong(a.setting, 0, 0)) return status;
  }
  return ZERR_OK;
}

ZERR COspreySettingMap::Serialize(bool read) {
  char name[kNameBuffer] = "";
  if (ZERR status = GetText(Osprey_SettingID_ConfigActive, name, sizeof name)) return status;
  char file[kNameBuffer] = "";
  if (ZERR status = impl_.finder.NameToFile(name, file, sizeof file)) return status;
  // A save syncs first, so that the file does not record an auto mode the board lacks. A load
  // syncs afterwards, because the file may bring such a value in. A save also lists the names
  // again, as it may have added a file.
  if (!read) {
    if (ZERR status = SyncAutoModes()) return status;
  }
  if (ZERR status = impl_.map.Serialize(kSection, file, read)) return status;
  return read ? SyncAutoModes() : RebuildNames();
}

ZERR COspreySettingMap::RebuildNames() {
  impl_.map.Erase(Osprey_SettingID_ConfigAllNames);
  auto names = std::make_unique<ZChoiceArray>();
  // The pointer leads into the finder's buffer, which the next step overwrites.
  for (const char* n = impl_.finder.First(); n != nullptr; n = impl_.finder.Next()) {
    names->Add(std::make_unique<ZStringValue>(n));
  }
  return impl_.map.Insert(Osprey_SettingID_ConfigAllNames,
                          std::make_unique<ZSetting>(std::make_unique<ZStringValue>(), std::move(names)));
}

ZERR COspreySettingMap::RestoreActiveName() {
  std::string name;
  ZERR status = ZERR_OK;
  // Without a remembered name the status is ZERR_OK, so Build succeeds with the profile it already
  // loaded.
  if (!read_active_profile_name(name, status)) return status;
  // A remembered profile whose file has gone is passed over in the same way.
  if (!impl_.finder.Exists(name.c_str())) return ZERR_OK;
  if (!valid_profile_name(name.c_str())) return ZERR_BAD_PARAM;
  // The name goes in before the load, since Serialize takes its file from ConfigActive.
  if (ZERR s = impl_.map.SetText(Osprey_SettingID_ConfigActive, name.c_str())) return s;
  if (ZERR s = Serialize(true)) return s;
  return impl_.ApplyAll(0);
}

ZERR COspreySettingMap::DeleteProfile(const char* name) {
  char path[MAX_PATH] = "";
  if (ZERR status = impl_.finder.NameToPath(name, path, sizeof path)) return status;
  if (!DeleteFileA(path)) return kZerrNotComplete;
  return RebuildNames();
}

ZERR COspreySettingMap::SetText(DWORD id, const char* text) {
  switch (id) {
    case Osprey_SettingID_ConfigAllNames:
      return ZERR_READ_ONLY;
    case Osprey_SettingID_DeleteConfigName:
      // The text acts as a command here and is not stored in the map.
      return DeleteProfile(text);
    case Osprey_SettingID_ConfigActive:
      // Checked on entry because Serialize later makes a file name from this text. Setting it does
      // not load the profile; that takes a Serialize(true).
      if (!valid_profile_name(text)) return ZERR_BAD_PARAM;
      break;
    default:
      break;
  }
  return impl_.map.SetText(id, text);
}
