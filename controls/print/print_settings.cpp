// The printer-setting properties of CZPrntCtrl: live views of the print
// handle's and the display handle's settings, the printer selection, the
// printable area, the paper size in units and the source and destination
// rectangles.

#include <strings.h>

#include <cstring>

#include "print_ctrl.h"
#include "zrq/display.h"
#include "zrq/print.h"
#include "zrq310.h"

namespace {

// Property value first, library code second, closed by a -1 pair. Setters look up by the first
// column and getters by the second: units 2 is written as code 4, and code 4 reads back as 2.
constexpr zctl::ValuePair kUnitCodes[] = {{0, 1}, {1, 2}, {2, 4}, {-1, -1}};
constexpr zctl::ValuePair kRotationBits[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {-1, -1}};
constexpr DWORD kNameSize = 80;
constexpr DWORD kDocNameSize = 32;
// Clips convert at 100 x 100 dots per inch: a pixel is a hundredth of an inch.
constexpr DWORD kClipDpi = 100;

template <size_t N>
std::string Text(const char (&buffer)[N]) {
  // strnlen stops at the array's end, so a buffer filled without a terminator still gives a
  // bounded string.
  return std::string(buffer, strnlen(buffer, N));
}

LONG UnitCode(SHORT units) {
  return CZivraOcx::LookupByFirst(kUnitCodes, units);
}

}  // namespace

void CZPrntCtrl::RequirePrinter() {
  // An open handle is not enough: the device must also be reserved, which SetPrinterName does
  // after naming it.
  if (PrintHandle == 0 || !PrinterReserved) ThrowErrorId(ZGERRNOPRINTERAVAILABLE);
}

LONG CZPrntCtrl::ReadPrinter(DWORD id) {
  RequirePrinter();
  LONG value = 0;
  ThrowIfFailed(ZVGetSetting(PrintHandle, id, &value, sizeof value));
  return value;
}

LONG CZPrntCtrl::ReadPrinterCap(DWORD id) {
  RequirePrinter();
  LONG value = 0;
  ThrowIfFailed(ZVGetCap(PrintHandle, id, &value, sizeof value));
  return value;
}

void CZPrntCtrl::WritePrinter(DWORD id, LONG value) {
  // Checked before the modified flag, so that a missing printer leaves the control unmarked.
  RequirePrinter();
  SetModifiedFlag();
  ThrowIfFailed(ZVSetSetting(PrintHandle, id, static_cast<DWORD>(value), sizeof(DWORD)));
}

// Needs no reserved printer, unlike ReadPrinter, because the display handle is separate from the
// print handle.
LONG CZPrntCtrl::ReadDisplay(DWORD id) {
  LONG value = 0;
  ThrowIfFailed(ZVGetSetting(DisplayHandle, id, &value, sizeof value));
  return value;
}

void CZPrntCtrl::WriteDisplay(DWORD id, LONG value) {
  SetModifiedFlag();
  ThrowIfFailed(ZVSetSetting(DisplayHandle, id, static_cast<DWORD>(value), sizeof(DWORD)));
}

// --- Settings with rules of their own ------------------------------------------------

SHORT CZPrntCtrl::GetCopiesMax() {
  ThrowIfNoShow();
  return GetPrinterShort<ZVP_uCopiesMax>();
}

LONG CZPrntCtrl::GetPaperTraySizeCap() {
  ThrowIfNoShow();
  return ReadPrinter(ZVP_dwfTray);
}

// Choosing no paper size without a printer is no change.
void CZPrntCtrl::SetPaperSize(LONG value) {
  if (value == 0 && (PrintHandle == 0 || !PrinterReserved)) return;
  WritePrinter(ZVP_dwfSize, value);
}

// Landscape and landscape 270 both read as landscape.
SHORT CZPrntCtrl::GetOrientation() {
  const LONG value = ReadPrinter(ZVP_ufOrient);
  if (value == 1) return 1;
  if (value == 2 || value == 4) return 2;
  ThrowErrorId(ZGERRBADORIENT);
  return 0;
}

void CZPrntCtrl::SetOrientation(SHORT value) {
  RequirePrinter();
  // Accepts 1 and 2 but not 4, although GetOrientation reads 4 as 2. Writing back a value just
  // read therefore turns landscape 270 into plain landscape.
  const USHORT low = static_cast<USHORT>(value);
  if (low != 1 && low != 2) ThrowErrorId(ZGERRBADORIENT);
  WritePrinter(ZVP_ufOrient, value);
}

// Folds the printer's bits 2 and 4 into the single landscape bit that GetOrientation uses: a
// capability of 7 or 5 becomes 3, and 4 alone becomes 2. With none of the three bits set it
// throws.
SHORT CZPrntCtrl::GetOrientationCap() {
  ThrowIfNoShowUnlessListing();
  const LONG cap = ReadPrinterCap(ZVP_ufOrient);
  if ((cap & 0x7) == 0) ThrowErrorId(ZGERRBADORIENT);
  SHORT result = 0;
  if ((cap & 0x1) != 0) result |= 1;
  if ((cap & 0x6) != 0) result |= 2;
  return result;
}

std::string CZPrntCtrl::GetDocumentName() {
  RequirePrinter();
  // One byte longer than the size passed on and zeroed beforehand, so the name is terminated even
  // when it fills the full 32.
  char name[kDocNameSize + 1] = {};
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_szDocName, name, kDocNameSize));
  return Text(name);
}

void CZPrntCtrl::SetDocumentName(LPCSTR name) {
  RequirePrinter();
  SetModifiedFlag();
  // Null is stored as an empty name. The local string keeps the characters alive for the call, and
  // the size passed counts the terminator.
  const std::string text = name != nullptr ? name : "";
  ThrowIfFailed(ZVSetSetting(PrintHandle, ZVP_szDocName, reinterpret_cast<DWORD_PTR>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)));
}

// YSaturate is the horizontal emphasis and XSaturate the vertical one, the
// reverse of the view control; forms rely on it.
BOOL CZPrntCtrl::GetYSaturate() { return GetPrinterBool<ZVP_bHorzEmphasis>(); }
// Written to the printer and then to the display handle, so the page is rendered with the emphasis
// the printer is set to. The getter reads the printer's copy.
void CZPrntCtrl::SetYSaturate(BOOL value) {
  SetPrinterBool<ZVP_bHorzEmphasis>(value);
  ThrowIfFailed(ZVSetSetting(DisplayHandle, ZVD_bHorzEmphasis, value != 0 ? TRUE : FALSE, sizeof(DWORD)));
}
BOOL CZPrntCtrl::GetXSaturate() { return GetPrinterBool<ZVP_bVertEmphasis>(); }
void CZPrntCtrl::SetXSaturate(BOOL value) {
  SetPrinterBool<ZVP_bVertEmphasis>(value);
  ThrowIfFailed(ZVSetSetting(DisplayHandle, ZVD_bVertEmphasis, value != 0 ? TRUE : FALSE, sizeof(DWORD)));
}

BOOL CZPrntCtrl::GetFitHeight() { return ReadDisplay(ZVD_bFitHeight) != 0 ? TRUE : FALSE; }
void CZPrntCtrl::SetFitHeight(BOOL value) {
  // Fit-to-window is switched off whatever the new value is, even FALSE. The width setting is left
  // alone, so height and width fitting can both be on.
  WriteDisplay(ZVD_bFitWindow, 0);
  WriteDisplay(ZVD_bFitHeight, value != 0 ? TRUE : FALSE);
}
BOOL CZPrntCtrl::GetFitWidth() { return ReadDisplay(ZVD_bFitWidth) != 0 ? TRUE : FALSE; }
void CZPrntCtrl::SetFitWidth(BOOL value) {
  WriteDisplay(ZVD_bFitWindow, 0);
  WriteDisplay(ZVD_bFitWidth, value != 0 ? TRUE : FALSE);
}

SHORT CZPrntCtrl::GetRotation() {
  RequirePrinter();
  // The setting is a bit and the property a number from 0 to 3: a stored 8 reads as 3, and
  // SetRotation turns 3 back into 8.
  return LookupBySecondShort(kRotationBits, ReadDisplay(ZVD_uRotation));
}

void CZPrntCtrl::SetRotation(SHORT value) {
  SetModifiedFlag();
  RequirePrinter();
  WriteDisplay(ZVD_uRotation, LookupByFirst(kRotationBits, value));
}

// --- Printable area and paper ----------------------------------------------------------------

RECT CZPrntCtrl::PrintableRect() {
  // The throwing form for the property getters; the print job uses a status-returning one.
  RequirePrinter();
  RECT r{};
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_rcPrintable, &r, sizeof r));
  return r;
}

SHORT CZPrntCtrl::GetPrintableAreaHeight() {
  ThrowIfNoShow();
  const RECT r = PrintableRect();
  const LONG height = r.bottom - r.top;
  // Checked before the cast, because a height of 40000 would otherwise wrap to -25536 as a SHORT.
  if (height < 0 || height > 32767) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  return static_cast<SHORT>(height);
}

SHORT CZPrntCtrl::GetPrintableAreaWidth() {
  ThrowIfNoShow();
  const RECT r = PrintableRect();
  const LONG width = r.right - r.left;
  if (width < 0 || width > 32767) ThrowErrorId(ZGERRBADIMAGEWIDTH);
  return static_cast<SHORT>(width);
}

SHORT CZPrntCtrl::GetPrintableAreaTop() {
  ThrowIfNoShow();
  return CheckRange(PrintableRect().top, ZGERRVBINVALIDPROPERTYVALUE, -32768, 32767);
}

SHORT CZPrntCtrl::GetPrintableAreaLeft() {
  ThrowIfNoShow();
  return CheckRange(PrintableRect().left, ZGERRVBINVALIDPROPERTYVALUE, -32768, 32767);
}

// Returns a status so that RenderPage and the file writing can use it without exceptions. The
// output is written on success alone.
ZERR CZPrntCtrl::PrinterDpiStatus(LONG* dpi) {
  LONG bit = 0;
  if (ZERR status = ZVGetSetting(PrintHandle, ZVP_dwfDpi, &bit, sizeof bit)) return status;
  // A value with one bit set shares no bit with itself minus one: 8 and 7 give 0 and pass, while 6
  // and 5 give 4 and are refused. The upper limit 0x1000 is the thirteenth bit.
  if (bit <= 0 || bit > 0x1000 || (bit & (bit - 1)) != 0) return -26;  // not one of the 13 bits
  *dpi = ZRQAcbDpiToInt(static_cast<DWORD>(bit));
  return 0;
}

LONG CZPrntCtrl::PrinterDpi() {
  RequirePrinter();
  LONG dpi = 0;
  ThrowIfFailed(PrinterDpiStatus(&dpi));
  return dpi;
}

// Reads the paper size afresh and converts it into the unit PaperClip already holds, so the unit
// chosen in SetPaperSizeUnits survives a change of paper. The returned reference is to the member,
// which the next call overwrites.
const ZRQUnitRect& CZPrntCtrl::RefreshPaperClip() {
  ThrowIfNoShow();
  RequirePrinter();
  ZRQUnitRect paper{};
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_ucPaperSize, &paper, sizeof paper));
  const DWORD dpi = static_cast<DWORD>(PrinterDpi());
  ThrowIfFailed(ZRQMakeUnitClip(&paper, dpi, dpi, PaperClip.unit, &PaperClip));
  return PaperClip;
}

float CZPrntCtrl::GetPaperHeight() {
  const ZRQUnitRect& clip = RefreshPaperClip();
  // Both sides are made float before dividing, so fractions are kept: 1150 with a divisor of 100
  // gives 11.5, not 11.
  return static_cast<float>(clip.c4) / static_cast<float>(zprint::DivisorOf(clip));
}

float CZPrntCtrl::GetPaperWidth() {
  const ZRQUnitRect& clip = RefreshPaperClip();
  return static_cast<float>(clip.c3) / static_cast<float>(zprint::DivisorOf(clip));
}

SHORT CZPrntCtrl::GetPaperSizeUnits() { return UnitsOf(PaperClip); }

void CZPrntCtrl::SetPaperSizeUnits(SHORT units) {
  const LONG code = UnitCode(units);
  const DWORD dpi = static_cast<DWORD>(PrinterDpi());
  // Converted into a local first, so a failed conversion leaves PaperClip and its unit as they
  // were.
  ZRQUnitRect converted{};
  ThrowIfFailed(ZRQMakeUnitClip(&PaperClip, dpi, dpi, code, &converted));
  PaperClip = converted;
  SetModifiedFlag();
}

// --- Printer selection -------------------------------------------------------------------

std::string CZPrntCtrl::GetPrinterName() {
  RequirePrinter();
  // In design mode a default choice reads back as the text that SetPrinterName accepts for it; in
  // user mode the real device name is returned.
  if (!AmbientUserMode() && DefaultPrinterChosen) return "(default)";
  char name[kNameSize + 1] = {};
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_szDevice, name, kNameSize));
  return Text(name);
}

void CZPrntCtrl::SetPrinterName(LPCSTR name) {
  // Setting a name is what brings the printer up: the handle is opened on first use, the device is
  // named, and then it is reserved. RequirePrinter passes after that.
  if (PrintHandle == 0) ThrowIfFailed(ZVPrintOpen(&PrintHandle));
  if (name == nullptr || name[0] == '\0') ThrowIfFailed(-24);
  char device[kNameSize + 1] = {};
  // Compared without regard to case. The default's real device name is looked up now, so the
  // printer is set to a concrete device while DefaultPrinterChosen remembers the choice.
  if (strcasecmp(name, "(default)") == 0) {
    DefaultPrinterChosen = TRUE;
    ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_szDefaultPrinter, device, kNameSize));
  } else {
    DefaultPrinterChosen = FALSE;
    // Copies at most 79 characters into a zeroed buffer of 81, so the name stays terminated.
    strncpy(device, name, kNameSize - 1);
  }
  ThrowIfFailed(ZVSetSetting(PrintHandle, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(device),
                             static_cast<DWORD>(strlen(device) + 1)));
  SetModifiedFlag();
  // Reserved once: later name changes keep the reservation, and a failed attempt leaves the flag
  // FALSE so that the next call tries again.
  if (!PrinterReserved) {
    const ZERR status = ZVPrinterReserve(PrintHandle);
    PrinterReserved = status == 0 ? TRUE : FALSE;
    ThrowIfFailed(status);
  }
}

std::string CZPrntCtrl::GetPrinterNameCap(SHORT index) {
  ThrowIfNoShowUnlessListing();
  RequirePrinter();
  LONG count = 0;
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_uActivePrinterMax, &count, sizeof count));
  // Indexes start at 1, and one past the last is allowed as the end mark for callers that count
  // up. With three printers, 4 gives an empty string and 5 throws.
  if (index <= 0 || index > count + 1) ThrowErrorId(ZGERRVBINVALIDPROPERTYARRAYINDEX);
  if (index == count + 1) return {};
  char name[kNameSize + 1] = {};
  ThrowIfFailed(ZRQ_Get(PrintHandle, ZVP_szPrinterCap, index, kNameSize, name));
  return Text(name);
}

// --- Rectangles ------------------------------------------------------------------------

SHORT CZPrntCtrl::UnitsOf(const ZRQUnitRect& clip) {
  return LookupBySecondShort(kUnitCodes, clip.unit);
}

void CZPrntCtrl::ConvertClipUnits(ZRQUnitRect& clip, SHORT units) {
  const LONG code = UnitCode(units);
  ZRQUnitRect converted{};
  // Uses the fixed clip resolution instead of the printer's, so units can be converted with no
  // printer reserved. At that rate 850 pixels are 8.5 inches. The clip is replaced after the
  // conversion has succeeded.
  ThrowIfFailed(ZRQMakeUnitClip(&clip, kClipDpi, kClipDpi, code, &converted));
  clip = converted;
  SetModifiedFlag();
}
