// Reading and writing the settings of a session: the copy options through
// the session's image-library settings, the active filter by selection, the
// rest through the shared settings table.

#include "filters.h"
#include "imglib.h"
#include "zcl/settings.h"

namespace {

// The low `size` bytes of a number given as a setting's value.
DWORD_PTR low_bytes(DWORD_PTR value, DWORD size) {
  if (size >= sizeof value) return value;
  return value & ((DWORD_PTR{1} << (8 * size)) - 1);
}

ZERR select_by_setting(ZVStorageHandle session, zstg::Session& s, DWORD_PTR index) {
  if (!s.loaded) {
    if (ZERR status = STG_Refresh(session)) return status;
  }
  if (index >= s.uActiveFilterMax) return ZERR_BAD_PARAM;
  return zstg::select_filter(s, static_cast<DWORD>(index), true);
}

}  // namespace

STGAPI ZERR WINAPI STG_GetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size, LPVOID out) {
  if (out == nullptr) return ZERR_NULL;
  if (size == 0 || id == 0) return ZERR_BAD_PARAM;
  zstg::Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (id == STG_SET_dwCopyOptions) return IPLSettingsGet(s->settings, IPLS_dwCopyOptions, 0, out, size);
  return ZCLSETGet(zstg::settings_table(), s, id, index, size, 0, 0, out, nullptr);
}

STGAPI ZERR WINAPI STG_SetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  if (size == 0 || id == 0) return ZERR_BAD_PARAM;
  zstg::Session* s = zstg::resolve(session);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (id == STG_SET_dwCopyOptions) return IPLSettingsSet(s->settings, IPLS_dwCopyOptions, 0, value, size);
  if (id == STG_SET_uActiveFilter && index == 0) {
    if (ZERR status = select_by_setting(session, *s, low_bytes(value, size))) return status;
  }
  return ZCLSETSet(zstg::settings_table(), s, id, index, size, 0, 0, value, nullptr);
}
