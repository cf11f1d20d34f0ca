#pragma once
// The hub's enhancement settings: built from the setting table against the
// scheduler, kept in one map, loaded from and saved to the active settings
// profile, and written to the modules.

#include "config_names.h"
#include "settings_map.h"
#include "setting_table.h"
#include "zvr_scan.h"

class ZOspreySettingImpl : public ZvrScan {
 public:
  ZOspreySettingImpl() : map(osprey::setting_key), finder(kSettingsExtension) {}
  // Remembers the active profile's name in the registry once built.
  ~ZOspreySettingImpl() override;

  ZERR ApplyAll(DWORD id) override { return map.ForEachApply(*this, id); }
  ZERR RefreshAll(DWORD id) override { return map.ForEachRead(*this, id); }

  DWORD reserved[2] = {0, 0};
  ZSettingsMap map;
  ZConfigNameFinder finder;
  bool built = false;
};

class COspreySettingMap {
 public:
  // Builds every setting against the scheduler `zpm`: the border removal
  // switched on, the settings made in table order (capabilities and board
  // texts read where they are made), defaults taken, the default profile
  // loaded, written to the modules and saved, the profile names listed, and
  // the profile the registry names restored. The first failure is returned.
  ZERR Build(ZPMHandle zpm);

  // Loads (read) or saves the active settings profile; a load does not
  // write to the modules (the caller does, with ApplyAll).
  ZERR Serialize(bool read);
  // Sets the auto enables to 0 where the board cannot do them.
  ZERR SyncAutoModes();
  // The profile names anew from the ".cps" files.
  ZERR RebuildNames();
  // The profile the registry names, when it exists: made active, loaded and
  // written to the modules.
  ZERR RestoreActiveName();
  // Deletes a profile file: -24 for a name that is no profile name, -155
  // when there is no such file.
  ZERR DeleteProfile(const char* name);

  ZERR ApplyAll(DWORD id) { return impl_.ApplyAll(id); }
  ZERR RefreshAll(DWORD id) { return impl_.RefreshAll(id); }
  ZERR GetLong(DWORD id, LONG index, LONG* out) { return impl_.map.GetLong(impl_, id, index, out); }
  ZERR SetLong(DWORD id, LONG index, LONG v) { return impl_.map.SetLong(impl_, id, index, v); }
  ZERR GetChoiceLong(DWORD id, LONG index, LONG* out) const { return impl_.map.GetChoiceLong(id, index, out); }
  ZERR GetText(DWORD id, char* buffer, LONG size) const { return impl_.map.GetText(id, buffer, size); }
  ZERR GetChoiceText(DWORD id, LONG index, LONG size, char* buffer) const {
    return impl_.map.GetChoiceText(id, index, size, buffer);
  }
  // A text setting: ConfigAllNames is read-only (-11), DeleteConfigName
  // deletes that profile, ConfigActive takes only a profile name (-24).
  ZERR SetText(DWORD id, const char* text);

  ZSettingsMap& Map() { return impl_.map; }
  ZvrScan& Impl() { return impl_; }

 private:
  ZERR build_row(const osprey::SettingRow& row);

  ZOspreySettingImpl impl_;
};
