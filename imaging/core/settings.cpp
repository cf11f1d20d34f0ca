// The settings object's exports.

#include <cstring>

#include "object_handle.h"
#include "settings_object.h"
#include "settings_table.h"
#include "window_calls.h"
#include "win/ui/devmode.h"

namespace imglib {

IPLSettings* deref_settings(HIPLSETTINGS handle) { return deref_object<IPLSettings>(handle); }

namespace {

// Whether the screen shows colours through a palette: a display of 256
// colours or fewer, which is what its DC's RC_PALETTE says; asked of the
// display's mode, so no DC is made for it. The screen belongs to the window
// library: a process that has not loaded it has shown nothing and changed no
// display mode, so its screen is the library's own start, 24 bits, which is
// no palette device; a page job is then spared loading it.
BOOL screen_is_palette_device() {
  if (!ui::window_library.in_process()) return FALSE;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!ui::EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return FALSE;
  return mode.dmBitsPerPel <= 8 ? TRUE : FALSE;
}

// The capability words of bScaleIAEnable and bScaleWinGEnable: no
// accelerated scaling is available.
constexpr DWORD kScaleIACapability = 0;
constexpr DWORD kScaleWinGCapability = 0;

ZERR set_defaults(IPLSettings& settings, ZCLSETTable table) {
  if (ZERR status = ZCLSETTableInitialize(table, &settings)) return status;
  settings.capScaleIAEnable = kScaleIACapability;
  settings.capScaleWinGEnable = kScaleWinGCapability;
  settings.bPalDevice = screen_is_palette_device();
  return ZERR_OK;
}

// The settings object and its table, or the failing status.
ZERR access(HIPLSETTINGS handle, IPLSettings*& settings, ZCLSETTable& table) {
  settings = deref_settings(handle);
  if (settings == nullptr) return ZERR_BAD_HANDLE;
  return settings_table(table);
}

}  // namespace
}  // namespace imglib

using namespace imglib;

ZEXPORT ZERR WINAPI IPLSettingsOpen(HIPLSETTINGS* out) {
  return open_object<IPLSettings>(out, settings_table, set_defaults);
}

ZEXPORT ZERR WINAPI IPLSettingsDefault(HIPLSETTINGS handle) {
  IPLSettings* settings = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = access(handle, settings, table)) return status;
  return set_defaults(*settings, table);
}

ZEXPORT ZERR WINAPI IPLSettingsClose(HIPLSETTINGS handle) {
  IPLSettings* settings = deref_settings(handle);
  if (settings == nullptr) return ZERR_BAD_HANDLE;
  destroy_object(settings);
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLSettingsCopy(HIPLSETTINGS source, HIPLSETTINGS destination) {
  const IPLSettings* from = deref_settings(source);
  IPLSettings* to = deref_settings(destination);
  if (from == nullptr || to == nullptr) return ZERR_BAD_HANDLE;
  if (from != to) std::memcpy(static_cast<void*>(to), from, sizeof(IPLSettings));
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLSettingsSet(HIPLSETTINGS handle, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  IPLSettings* settings = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = access(handle, settings, table)) return status;
  return ZCLSETSet(table, settings, id, index, size, 0, 0, value, nullptr);
}

ZEXPORT ZERR WINAPI IPLSettingsGet(HIPLSETTINGS handle, DWORD id, LONG index, LPVOID value, DWORD size) {
  IPLSettings* settings = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = access(handle, settings, table)) return status;
  return ZCLSETGet(table, settings, id, index, size, 0, 0, value, nullptr);
}

ZEXPORT ZERR WINAPI IPLSettingsIniWrite(HIPLSETTINGS handle, LPCSTR iniFile, LPCSTR section) {
  IPLSettings* settings = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = access(handle, settings, table)) return status;
  return ZCLSETTableIniWrite(table, settings, iniFile, section, 0, 0);
}

ZEXPORT ZERR WINAPI IPLSettingsIniRead(HIPLSETTINGS handle, LPCSTR iniFile, LPCSTR section) {
  IPLSettings* settings = nullptr;
  ZCLSETTable table = 0;
  if (ZERR status = access(handle, settings, table)) return status;
  return ZCLSETTableIniRead(table, settings, iniFile, section, 0, 0);
}
