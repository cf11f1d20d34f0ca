// The engine-access rules every setting property follows: the read, write
// and capability guards, the capability check, the reads and writes of the
// lent session, and the page-start and page-end windows.

#include "imgp_ctrl.h"

namespace {

// Gates and carries out the control's traffic with the scan session it borrows. A property first
// passes a guard, which tests that the control is loaded and the session is present and reserved,
// and then reads or writes through the engine services. Engine failures go through ThrowIfFailed,
// so callers carry no status of their own, except from QueryCap. The page windows depend on two
// flags that the companion protocol sets.
constexpr const char* kSource = "ZImgpCtl";
constexpr int kReadGuardLine = 1405;

ZivraOcxServices& engine() { return zctl::Services(); }

}  // namespace

void CZImgpCtrl::CheckSession() {
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  LONG reserved = 0;
  ThrowIfFailed(engine().get_setting(GetEngineHandle(), zimgp::kReserved, &reserved, sizeof reserved));
  if (reserved == 0) ThrowErrorId(ZGERRDEVICENOTRESERVED);
}

BOOL CZImgpCtrl::ReadGuard() {
  if (!Loaded) return FALSE;
  if (AmbientUserMode()) {
    CheckSession();
    return TRUE;
  }
  // At design time a missing or idle session reads as 0.
  BOOL usable = FALSE;
  // Only dispatch exceptions are swallowed here; any other kind goes on to RunGuarded with usable
  // still FALSE.
  RunGuarded(kSource, kReadGuardLine, [&] {
    try {
      CheckSession();
      usable = TRUE;
    } catch (const COleDispatchException&) {
    }
  });
  return usable;
}

BOOL CZImgpCtrl::WriteGuard() {
  // Unlike ReadGuard, a put on a loaded control raises at design time too.
  if (!Loaded) return FALSE;
  CheckSession();
  return TRUE;
}

LONG CZImgpCtrl::QueryCap(DWORD id, ZERR* status) {
  LONG cap = 0;
  *status = Engine == 0 ? ZERR(-22) : engine().get_cap(GetEngineHandle(), id, &cap, sizeof cap);
  return *status == 0 ? cap : 0;
}

void CZImgpCtrl::RequireCap(DWORD id) {
  ZERR status = 0;
  // The status is dropped, so a failed query also reports not capable; CapabilityGuard raises the
  // mapped status instead.
  if (QueryCap(id, &status) == 0) ThrowErrorId(ZGERRNOTCAPABLE);
}

LONG CZImgpCtrl::CapabilityGuard(DWORD id) {
  ThrowIfNoShow();
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  ZERR status = 0;
  const LONG cap = QueryCap(id, &status);
  ThrowIfFailed(status);
  return cap;
}

LONG CZImgpCtrl::ReadSetting(DWORD id, LONG index) {
  LONG value = 0;
  ThrowIfFailed(engine().get(GetEngineHandle(), id, index, sizeof value, &value));
  return value;
}

void CZImgpCtrl::WriteSetting(DWORD id, LONG value) {
  // Widening through DWORD keeps the upper half zero on 64-bit: -1 travels as 0xFFFFFFFF.
  ThrowIfFailed(engine().set(GetEngineHandle(), id, 0, sizeof value, static_cast<DWORD_PTR>(static_cast<DWORD>(value))));
  SetModifiedFlag();
}

std::string CZImgpCtrl::ReadText(DWORD id, DWORD size, LONG index) {
  std::string buffer(size, '\0');
  ThrowIfFailed(engine().get(GetEngineHandle(), id, index, size, buffer.data()));
  // Forcing a terminator makes the find below succeed even when the engine fills the buffer; size
  // must be at least 1.
  buffer.back() = '\0';
  buffer.resize(buffer.find('\0'));
  return buffer;
}

LONG CZImgpCtrl::GetSettingLong(DWORD id) {
  LONG value = 0;
  ThrowIfFailed(engine().get_setting(GetEngineHandle(), id, &value, sizeof value));
  return value;
}

void CZImgpCtrl::SetSettingLong(DWORD id, LONG value) {
  ThrowIfFailed(engine().set_setting(GetEngineHandle(), id, static_cast<DWORD_PTR>(static_cast<DWORD>(value)),
                                     sizeof value));
}

void CZImgpCtrl::CheckPageStart() {
  if (!PageStartFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
}

void CZImgpCtrl::CheckPageEnd() {
  if (!PageEndFiring) ThrowErrorId(ZGERRVBPERMISSIONDENIED);
}
