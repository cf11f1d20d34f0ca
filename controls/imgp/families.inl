// The length families and page results of CZImgpCtrl: lengths live in the
// session as Funit values and read in the unit of the family's unit member.

template <DWORD Id, DWORD Cap, int Family>
float CZImgpCtrl::GetLength() {
  if (!ReadGuard()) return 0.0f;
  RequireCap(Cap);
  return LengthFromFunit(static_cast<DWORD>(ReadSetting(Id)), Units[Family], 100);
}

template <DWORD Id, DWORD Cap, int Family>
void CZImgpCtrl::SetLength(float value) {
  if (!WriteGuard()) return;
  RequireCap(Cap);
  Funit funit = 0;
  ThrowIfFailed(ZCLFunitCreate(FunitUnitOf(Units[Family]), value, &funit));
  WriteSetting(Id, static_cast<LONG>(funit));
}

template <DWORD Id, DWORD Cap>
SHORT CZImgpCtrl::GetPECount() {
  ThrowIfNoShow();
  CheckPageEnd();
  return GetShort<Id, Cap>();
}

template <DWORD Id, DWORD Cap, DWORD CountId, int Family>
float CZImgpCtrl::GetPELength(SHORT index) {
  ThrowIfNoShow();
  CheckPageEnd();
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  const LONG count = GetSettingLong(CountId);
  if (index < 1 || index > count) ThrowErrorId(ZGERRVBINVALIDPROPERTYARRAYINDEX);
  RequireCap(Cap);
  const DWORD funit = static_cast<DWORD>(ReadSetting(Id, index - 1));
  WORD dpi = 0;
  ThrowIfFailed(zctl::Services().get_setting(GetEngineHandle(), zimgp::kPageEndDpi, &dpi, sizeof dpi));
  return LengthFromFunit(funit, Units[Family], dpi != 0 ? dpi : 100);
}
