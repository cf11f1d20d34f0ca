#pragma once
// The printer-setting and drawing-setting families of CZPrntCtrl, one
// template per reading or writing rule (included by print_ctrl.h).

template <DWORD Id>
SHORT CZPrntCtrl::GetPrinterShort() {
  const LONG value = ReadPrinter(Id);
  if (value < 0 || value > 32767) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return static_cast<SHORT>(value);
}

template <DWORD Id>
SHORT CZPrntCtrl::GetPrinterShortCap() {
  ThrowIfNoShowUnlessListing();
  const LONG value = ReadPrinterCap(Id);
  if (value < 0 || value > 32767) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return static_cast<SHORT>(value);
}

template <DWORD Id>
LONG CZPrntCtrl::GetPrinterLong() {
  return ReadPrinter(Id);
}

template <DWORD Id>
LONG CZPrntCtrl::GetPrinterLongCap() {
  ThrowIfNoShowUnlessListing();
  return ReadPrinterCap(Id);
}

template <DWORD Id>
BOOL CZPrntCtrl::GetPrinterBool() {
  return ReadPrinter(Id) != 0 ? TRUE : FALSE;
}

template <DWORD Id>
BOOL CZPrntCtrl::GetPrinterBoolCap() {
  ThrowIfNoShow();
  return ReadPrinterCap(Id) != 0 ? TRUE : FALSE;
}

template <DWORD Id>
void CZPrntCtrl::SetPrinterShort(SHORT value) {
  WritePrinter(Id, value);
}

template <DWORD Id>
void CZPrntCtrl::SetPrinterLong(LONG value) {
  WritePrinter(Id, value);
}

template <DWORD Id>
void CZPrntCtrl::SetPrinterBool(BOOL value) {
  WritePrinter(Id, value != 0 ? TRUE : FALSE);
}

template <DWORD Id>
SHORT CZPrntCtrl::GetScale() {
  const LONG value = ReadDisplay(Id);
  if (value < -32768 || value > 32767) ThrowErrorId(ZGERRSCALINGERROR);
  return static_cast<SHORT>(value);
}

template <DWORD Id>
void CZPrntCtrl::SetScale(SHORT value) {
  WriteDisplay(Id, value);
}

namespace zprint {
// The clip member of a rectangle property and its field.
inline ZRQUnitRect& ClipOf(CZPrntCtrl& c, int clip) { return clip == 0 ? c.SourceClip : c.DestClip; }
inline LONG& FieldOf(ZRQUnitRect& clip, int field) {
  switch (field) {
    case 1:
      return clip.c1;
    case 2:
      return clip.c2;
    case 3:
      return clip.c3;
    default:
      return clip.c4;
  }
}
inline LONG DivisorOf(const ZRQUnitRect& clip) { return clip.unit == 4 ? 1 : 100; }
}  // namespace zprint

template <int Clip, int Field>
float CZPrntCtrl::GetRect() {
  ZRQUnitRect& clip = zprint::ClipOf(*this, Clip);
  return static_cast<float>(zprint::FieldOf(clip, Field)) / static_cast<float>(zprint::DivisorOf(clip));
}

// Values below 0 are refused, except the destination's top and left.
template <int Clip, int Field>
void CZPrntCtrl::SetRect(float value) {
  constexpr bool kSigned = Clip == 1 && (Field == 1 || Field == 2);
  constexpr LONG kError = Clip == 0 ? ZGERRINVALIDSOURCERECT : ZGERRINVALIDDESTINATIONRECT;
  ZRQUnitRect& clip = zprint::ClipOf(*this, Clip);
  const double divisor = static_cast<double>(zprint::DivisorOf(clip));
  // The small bias keeps 1.15 from truncating to 114; it goes with the
  // sign, so that a negative value truncates like its positive twin.
  const double bias = value < 0 ? -0.1 / divisor : 0.1 / divisor;
  const double scaled = divisor * static_cast<double>(value) + bias;
  if (value != value || (!kSigned && value < 0)) ThrowErrorId(kError);
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) ThrowErrorId(kError);
  zprint::FieldOf(clip, Field) = static_cast<LONG>(scaled);
  SetModifiedFlag();
}
