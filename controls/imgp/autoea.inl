// The automatic endorse/annotate and counter properties: each value checks
// that either automatic capability is present.

template <DWORD Id>
LONG CZImgpCtrl::GetAutoEACap() {
  ThrowIfNoShow();
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  ZERR status = 0;
  return QueryCap(Id, &status);
}

template <DWORD Id>
LONG CZImgpCtrl::GetAutoEALong() {
  if (!ReadGuard()) return 0;
  RequireAutoEACap();
  return ReadSetting(Id);
}

template <DWORD Id>
void CZImgpCtrl::SetAutoEALong(LONG value) {
  if (!WriteGuard()) return;
  RequireAutoEACap();
  WriteSetting(Id, value);
}

template <DWORD Id, LONG Selector>
LONG CZImgpCtrl::GetAutoEALimit() {
  if (!ReadGuard()) return 0;
  RequireAutoEACap();
  return ReadSetting(Id, Selector);
}
