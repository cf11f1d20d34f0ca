// The plain setting families of CZImgpCtrl: each get runs the read guard
// and each put the write guard, then the family's capability check, then
// one read or write of the setting (index 0, 4 bytes).

template <DWORD Id, DWORD Cap>
BOOL CZImgpCtrl::GetBool() {
  if (!ReadGuard()) return FALSE;
  RequireCap(Cap);
  return ReadSetting(Id) != 0 ? TRUE : FALSE;
}

template <DWORD Id, DWORD Cap>
void CZImgpCtrl::SetBool(BOOL value) {
  if (!WriteGuard()) return;
  RequireCap(Cap);
  WriteSetting(Id, value != 0 ? TRUE : FALSE);
}

template <DWORD Id, DWORD Cap>
LONG CZImgpCtrl::GetLong() {
  if (!ReadGuard()) return 0;
  RequireCap(Cap);
  return ReadSetting(Id);
}

template <DWORD Id, DWORD Cap>
void CZImgpCtrl::SetLong(LONG value) {
  if (!WriteGuard()) return;
  RequireCap(Cap);
  WriteSetting(Id, value);
}

template <DWORD Id, DWORD Cap>
SHORT CZImgpCtrl::GetShort() {
  if (!ReadGuard()) return 0;
  RequireCap(Cap);
  return CheckMax(ReadSetting(Id), ZGERRVBINVALIDPROPERTYVALUE, 32767);
}

template <DWORD Id, DWORD Cap>
SHORT CZImgpCtrl::GetSignedShort() {
  if (!ReadGuard()) return 0;
  RequireCap(Cap);
  return CheckRange(ReadSetting(Id), ZGERRVBINVALIDPROPERTYVALUE, -32768, 32767);
}

template <DWORD Id, DWORD Cap>
void CZImgpCtrl::SetShort(SHORT value) {
  if (!WriteGuard()) return;
  RequireCap(Cap);
  WriteSetting(Id, value);
}

template <DWORD Id>
BOOL CZImgpCtrl::GetCapBool() {
  return CapabilityGuard(Id) != 0 ? TRUE : FALSE;
}

template <DWORD Id>
LONG CZImgpCtrl::GetCapLong() {
  return CapabilityGuard(Id);
}

template <DWORD Id>
SHORT CZImgpCtrl::GetPEBarCodeValue(SHORT index) {
  const SHORT at = CheckBarIndex(index);
  return CheckMax(ReadSetting(Id, at), ZGERRVBINVALIDPROPERTYVALUE, 32767);
}
