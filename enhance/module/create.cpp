// Osprey.zpm's own settings, its creation and its destruction.

#include <cstring>
#include <string>

#include "instance.h"
#include "tray_icon.h"
#include "windows.h"
#include "zcl/profile.h"
#include "zpm_messages.h"
#include "zpm_setting_rows.h"

namespace osprey_module {
namespace {

// Builds a module instance in the caller's memory and takes it apart again. create clears the
// block, makes the settings table from the rows and has the defaults written into the instance,
// then starts the scheduler, makes the hub proxy, reads the stop mode and opens the image and
// storage libraries. The zeroed handles and flags record how far it got, and destroy relies on
// them to release only what exists. set_defaults also runs alone, when the defaults command
// reaches a live instance.
#define AT(member) static_cast<DWORD>(offsetof(OspreyModuleInstance, member))
// Each row ties a setting to a field by its offset in the instance. The size column is written by
// hand, so changing a field's type or length means changing its row too.
const zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, 0x11, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0, "Osprey Rescan ZPM", "szDescription"},
    {ZPM_SET_VERSION_TEXT, 0x11, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "Version 1.0", "szVersion"},
    {ZPM_SET_HELP_FILE, 0x11, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {ZPM_SET_TABLE, 0x5D, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_VERSION, 0x11, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x10000, nullptr, "dwVersion"},
    {ZPM_SET_MAX_SETTINGS, 0x1D, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_ACTIVE_DIALOG, 0x10, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr, "uActiveDialog"},
    {ZPM_SET_IMAGE, 0x1C, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_EXECUTE_TIME, 0x1D, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {ZPM_SET_TYPE, 0xBD, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 1, 1, nullptr, "dwZPMType"},
};
#undef AT

constexpr const char* kScheduler = "whelk100.zpm";
constexpr const char* kSchedulerIni = "zpmwhelk.ini";

// A configured folder C:\ZPM gives C:\ZPM\whelk100.zpm; with none configured the bare file name is
// used.
std::string scheduler_path() {
  char folder[261] = "";
  ZCLGetProfileString("Defaults", "ZPMPath", "", folder, sizeof folder, "Zivra200.ini");
  std::string path = folder;
  if (!path.empty()) path += '\\';
  return path + kScheduler;
}

ZERR create_scheduler(OspreyModuleInstance& self) {
  if (ZERR status = ZPM_ProcessCreate(scheduler_path().c_str(), "ZPM_ProcessProc", &self.hScheduler)) return status;
  // The INI name must be in place before ZPM_CMD_LOAD, which makes the scheduler read it. The size
  // counts the terminator: 12 characters give 13.
  if (ZERR status = call(self, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(kSchedulerIni),
                         static_cast<DWORD>(std::strlen(kSchedulerIni) + 1))) {
    return status;
  }
  return send(self, ZPM_CMD_LOAD);
}

// HKCU StopMode: a key without the value gives 0, no key leaves 1.
void read_stop_mode(OspreyModuleInstance& self) {
  self.stopMode = 1;
  HKEY key = 0;
  // A key that exists but refuses full access counts as no key and leaves 1.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  DWORD mode = 0, type = 0, size = sizeof mode;
  RegQueryValueExA(key, "StopMode", nullptr, &type, reinterpret_cast<BYTE*>(&mode), &size);
  RegCloseKey(key);
  self.stopMode = mode;
}

ZERR open_image_library(OspreyModuleInstance& self) {
  if (ZERR status = IPLOpen(&self.iplInstance, nullptr)) return status;
  // Set as soon as the library is open, so that destroy closes it even if a later step here fails.
  self.iplReady = 1;
  if (ZERR status = IPLSettingsOpen(&self.iplSettings)) return status;
  for (DWORD id : {IPLS_bFitWindow, IPLS_bScaleToGray, IPLS_bHorzEmphasis}) {
    if (ZERR status = IPLSettingsSet(self.iplSettings, id, 0, 1, 4)) return status;
  }
  return ZERR_OK;
}

ZERR open_storage(OspreyModuleInstance& self) {
  if (ZERR status = STG_Open(&self.storage)) return status;
  const struct {
    DWORD id;
    const char* text;
  } names[] = {{STG_SET_szIniFilename, "Zivra200.ini"},
               {STG_SET_szStgSection, "WIN32 Storage Filters"},
               {STG_SET_szDocSection, "WIN32 Document Filters"}};
  // The refresh comes after all three names are stored, so that it works from them; one failed
  // name skips it.
  for (const auto& n : names) {
    if (ZERR status = STG_SetSetting(self.storage, n.id, 0, static_cast<DWORD>(std::strlen(n.text) + 1),
                                     reinterpret_cast<DWORD_PTR>(n.text))) {
      return status;
    }
  }
  return STG_Refresh(self.storage);
}

}  // namespace

ZERR build_settings(OspreyModuleInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

ZERR set_defaults(OspreyModuleInstance& self) {
  if (ZERR status = ZCLSETTableInitialize(self.hTable, &self)) return status;
  // Counted after the initialisation, because uMaxSettings has a row of its own and its default
  // could overwrite the count.
  if (ZERR status = ZCLSETRecCnt(self.hTable, &self.uMaxSettings)) return status;
  self.defaultsDone = 1;
  return ZERR_OK;
}

// Every failing step returns at once; what it left behind is released by
// the destroy message.
ZERR create(OspreyModuleInstance& self, DWORD_PTR value) {
  if (!ZCLIsValidDataPtr(&self, sizeof self, ZCL_PTR_WRITE)) return ZERR_BAD_HANDLE;
  std::memset(&self, 0, sizeof self);
  // Written before the first step that can fail: dispatch looks the instance up by this tag, and
  // destroy must still be reachable after a half-finished create.
  std::memcpy(self.tag, kTag, sizeof kTag);
  if (ZERR status = build_settings(self)) return status;
  if (ZERR status = set_defaults(self)) return status;
  self.created = 1;
  self.firstPage = TRUE;
  self.batchStarted = FALSE;
  if (ZERR status = create_scheduler(self)) return status;
  self.hub = new OspreyHubProxy;
  read_stop_mode(self);
  if (ZERR status = open_image_library(self)) return status;
  if (ZERR status = open_storage(self)) return status;
  // The caller's pointer is optional; where given, it receives 0 rather than the table made above.
  if (value != 0) *reinterpret_cast<ZCLSETTable*>(value) = 0;
  return ZERR_OK;
}

ZERR destroy(OspreyModuleInstance& self) {
  remove_tray(self);
  if (self.hScheduler != 0) {
    ZPM_ProcessDestroy(self.hScheduler);
    self.hScheduler = 0;
  }
  if (self.hub != nullptr) {
    self.hub->Stop();
    delete self.hub;
    self.hub = nullptr;
  }
  // The library's objects go with the instance that opened them.
  if (self.storage != 0) STG_Close(self.storage);
  self.storage = 0;
  // The settings go before the library they were opened from.
  if (self.iplSettings != 0) IPLSettingsClose(self.iplSettings);
  self.iplSettings = 0;
  if (self.iplReady) IPLClose(nullptr, nullptr);
  self.iplReady = 0;
  // With the tag wiped, a second destroy message no longer finds a live instance and gets
  // ZERR_BAD_HANDLE.
  std::memset(self.tag, 0, sizeof self.tag);
  // Only the table's own status is reported; the results of the earlier releases are ignored so
  // that the rest still run.
  ZERR status = ZERR_OK;
  if (self.hTable != 0) status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  return status;
}

}  // namespace osprey_module
