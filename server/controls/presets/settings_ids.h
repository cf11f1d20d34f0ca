#pragma once
// The interface of ZSettings: dispatch ids of _ZSettings, the events of
// __ZSettings and the interface ids, current and earlier.

#include "windows.h"

namespace zsettings {

enum SettingsId : DISPID {
  kListReference = 0x40030019,
  kBackColor = 0x6803FE22,
  kForeColor = 0x6803FE21,
  kEnabled = 0x6803FE20,
  kFont = static_cast<DISPID>(0xFFFFFE00),
  kBackStyle = 0x6803FE1F,
  kBorderStyle = 0x6803FE1E,
  kRefresh = 0x6003FE25,
  kGroupSelected = 0x6803FE1D,
  kGroupCount = 0x6803FE1C,
  kINIFile = 0x6803FE1B,
  kZScanCtl = 0x6803FE1A,
  kZFormCtl = 0x6803FE19,
  kZImgpCtl = 0x6803FE18,
  kGroupTags = 0x6803FE17,
  kUpdateFromControls = 0x6003FE26,
  kGroupAdd = 0x6003FE27,
  kGroupRemove = 0x6003FE28,
  kGroupDescription = 0x6003FE29,
  kSettingsChanged = 0x6803FE16,
  kAutoArrange = 0x6003FE35,
  kBeginEdit = 0x6003FE41,
};

enum SettingsEvent : DISPID {
  kEventSettingsChanged = 1,
  kEventPromptForSave = 2,
  kEventSettingsReadOnly = 3,
  kEventReadINIError = 4,
  kEventGroupChanged = 5,
  kEventRightMouseButtonUpOnItem = 6,
  kEventRightMouseButtonUpOffItem = 7,
};

// _ZSettings now and in its two earlier versions; __ZSettings likewise.
bool is_dispatch_interface(REFIID iid);
bool is_event_interface(REFIID iid);

}  // namespace zsettings
