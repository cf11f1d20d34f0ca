// Writing a session setting.

#include <array>

#include "module_routing.h"
#include "session_access.h"
#include "session_table.h"
#include "session_testing.h"
#include "sources/source_config.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

constexpr WORD kSourceGroup = 0x100F;

// Writing any Fujitsu option but the preset itself and the IPC switch ends
// the preset.
bool ends_fujitsu_preset(DWORD id) {
  const DWORD number = id & 0xFFFF;
  return (id >> 16) == 0x100E && number >= 2700 && number <= 2799 && id != ZVS_wFujitPresetMode &&
         id != ZVS_bFujitIPCEnable;
}

// A new resolution, paper size or direction resets the zoom to 100 %.
bool changes_scan_geometry(const ZVSession& session, DWORD id, DWORD_PTR value) {
  switch (id) {
    case ZVS_srGet_modes_dpi:
      return static_cast<DWORD>(value) != session.srGet.modes.dpi;
    case ZVS_srGet_modes_size:
      return static_cast<DWORD>(value) != session.srGet.modes.size;
    case ZVS_srGet_modes_direction:
      return static_cast<WORD>(value) != session.srGet.modes.direction;
    default:
      return false;
  }
}

ZERR reset_zoom(ZVSession& session) {
  if (ZERR status = ZVSetSetting(session.self, ZVS_wFujitZoomHorz, 100, 4)) return status;
  return ZVSetSetting(session.self, ZVS_wFujitZoomVert, 100, 4);
}

constexpr std::array<DWORD, 10> kSpecialSets{
    ZVS_board0_szName, ZVS_board1_szName, ZVS_szMakeToken, ZVS_szMakeDesc, ZVS_szModelToken,
    ZVS_szModelDesc,   ZVS_szActiveSource, ZVS_ufBarType,  ZVS_uBarWidth,  ZVS_wFujitPresetMode,
};

bool special(DWORD id) {
  for (DWORD s : kSpecialSets) {
    if (s == id) return true;
  }
  return false;
}

}  // namespace

ZERR plain_write(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value) {
  return table_set(session, id, 0, size, value);
}

ZERR set(ZVSession& session, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  if (std::optional<ZERR> reported = testing::set_status(session.self, id, index)) return *reported;
  if (std::optional<ZERR> routed = routing::set(session, id, index, size, value)) return *routed;
  if ((id >> 16) == kSourceGroup) return ZVSourceConfigSet(session.hSourceConfig, id, index, size, value);
  // Only values are written through a session; its bounds and capabilities
  // belong to the library.
  if (index != 0) return ZERR_OK;
  if (ends_fujitsu_preset(id)) session.wFujitPresetMode = 0;
  if (changes_scan_geometry(session, id, value)) {
    if (ZERR status = reset_zoom(session)) return status;
  }
  if (special(id)) return set_special(session, id, size, value);
  return plain_write(session, id, size, value);
}

}  // namespace zrq::session
