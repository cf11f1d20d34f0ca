// CZPrntCtrl: construction with its three engine objects, destruction, the
// reset values, persistence of the property list (container and INI
// file), Err and Error, and the about box.

#include "print_ctrl.h"

#include "zrq/display.h"
#include "zrq/print.h"
#include "zrq310.h"

namespace {

constexpr const char* kSource = "ZPRNTCTL";
// Lines of the catch-all reports of this file's routines.
constexpr int kConstructLine = 214;
constexpr int kDestroyLine = 262;
// ApplyResetValues runs under its own guard inside the one of OnResetState, so it has a number of
// its own and a report tells the two apart.
constexpr int kResetValuesLine = 301;
constexpr int kExchangeLine = 339;
constexpr int kResetLine = 376;
constexpr int kAboutLine = 389;

constexpr UINT kDesignBitmap = 4;
constexpr DWORD kNameSize = 80;

// The exchange of one value under a key, by its kind.
void Px(CZivraPropExchange& px, LPCSTR key, SHORT& v, SHORT d) { px.PX_Short(key, v, d); }
void Px(CZivraPropExchange& px, LPCSTR key, LONG& v, LONG d) { px.PX_Long(key, v, d); }
void Px(CZivraPropExchange& px, LPCSTR key, std::string& v, const std::string& d) { px.PX_String(key, v, d); }
// Has its own name instead of being another Px overload, so a boolean reaches PX_Bool by explicit
// choice and not through whatever integer type BOOL stands for.
void PxBool(CZivraPropExchange& px, LPCSTR key, BOOL& v, BOOL d) { px.PX_Bool(key, v, d); }

// One property through its own put (loading) or get (saving); any failure
// leaves it out and the list goes on.
template <class T, class D, class Get, class Set>
void Through(CZivraPropExchange& px, LPCSTR key, D def, CZPrntCtrl* c, Get get, Set set) {
  // The guard covers the put and the get as well as the exchange. Without a storage session, for
  // instance, SetIOCompression throws from RequireStorage, the error ends here and the next
  // property is still exchanged.
  try {
    T value{};
    if (px.IsLoading()) {
      // The cast turns the literal default into the property's type: 256 for Destination goes in
      // as a SHORT, "(default)" for PrinterName as a std::string.
      Px(px, key, value, static_cast<T>(def));
      // String properties return std::string from their get but take an LPCSTR in their put, hence
      // the separate call. The pointer is good just for that call, as value dies with this scope.
      if constexpr (std::is_same_v<T, std::string>) {
        (c->*set)(value.c_str());
      } else {
        (c->*set)(value);
      }
    } else {
      // The get runs before the exchange, so when it throws, nothing is written under the key.
      value = (c->*get)();
      Px(px, key, value, static_cast<T>(def));
    }
  } catch (...) {
  }
}

template <class Get, class Set>
void ThroughBool(CZivraPropExchange& px, LPCSTR key, BOOL def, CZPrntCtrl* c, Get get, Set set) {
  try {
    BOOL value = FALSE;
    if (px.IsLoading()) {
      PxBool(px, key, value, def);
      (c->*set)(value);
    } else {
      value = (c->*get)();
      PxBool(px, key, value, def);
    }
  } catch (...) {
  }
}

// Exchanges the member itself with no put or get between, so it needs neither a printer nor a
// storage session and applies no range check. An ActiveDialog of 9 loads as it is, and OpenDialog
// then answers it with its default case.
template <class T, class D>
void Straight(CZivraPropExchange& px, LPCSTR key, T& member, D def) {
  try {
    if constexpr (std::is_same_v<T, BOOL>) {
      PxBool(px, key, member, def);
    } else {
      Px(px, key, member, static_cast<T>(def));
    }
  } catch (...) {
  }
}

}  // namespace

CZPrntCtrl::CZPrntCtrl() : TimerWnd(0, 1) {
  m_nBitmapId = kDesignBitmap;
  SourceClip = DestClip = PaperClip = ZRQUnitRect{1, 0, 0, 0, 0};
  EjectPage = TRUE;
  DefaultPrinterChosen = TRUE;
  RunGuarded(kSource, kConstructLine, [this] {
    // Comes before OpenHandles, which can throw or return early. The control then still has its
    // INI names, its timer interval and a cleared error.
    ApplyResetValues();
    OpenHandles();
  });
}

void CZPrntCtrl::OpenHandles() {
  // A failure here throws out of the routine, so neither the storage session nor the printer is
  // opened after it.
  ThrowIfFailed(ZVDisplayOpen(&DisplayHandle));
  // Without storage the control lives on; every storage use raises 20126.
  try {
    Storage = std::make_unique<CZPrntStorage>(this);
  } catch (...) {
    Storage.reset();
  }
  // Done ahead of the early return below, so the timer window has its control even when printing
  // cannot be opened.
  TimerWnd.SetSlot(0, this);
  // Not treated as an error: PrinterReserved keeps its initial FALSE, and routines that call
  // RequirePrinter refuse later.
  if (ZVPrintOpen(&PrintHandle) != 0) return;
  // One byte longer than the size given to the engine and filled with zeros, so a name of the full
  // 80 bytes still ends in a zero.
  char name[kNameSize + 1] = {};
  ThrowIfFailed(ZVGetSetting(PrintHandle, ZVP_szDefaultPrinter, name, kNameSize));
  // The default printer becomes the device before it is reserved. The size counts the closing
  // zero: "Laser" is passed as 5 + 1 = 6 bytes, an empty name as 1.
  ThrowIfFailed(ZVSetSetting(PrintHandle, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(name),
                             static_cast<DWORD>(strnlen(name, kNameSize) + 1)));
  // A refused reservation is recorded, not thrown, so the control can still be created.
  PrinterReserved = ZVPrinterReserve(PrintHandle) == 0 ? TRUE : FALSE;
}

CZPrntCtrl::~CZPrntCtrl() {
  RunGuarded(kSource, kDestroyLine, [this] {
    // A job cut off by the control's end leaves no GDI objects behind.
    ReleasePageDC();
    if (PrintHandle != 0) ZVPrintClose(PrintHandle);
    PrintHandle = 0;
    if (DisplayHandle != 0) ZVDisplayClose(DisplayHandle);
    DisplayHandle = 0;
    // The image is closed through the storage handle, so this has to come before Storage.reset()
    // destroys the object that holds the handle.
    if (Storage && PageImage != 0) ZVStorageImageClose(Storage->Handle(), PageImage);
    PageImage = 0;
    // Reset here and not left to the member's own destruction, so that closing the session still
    // runs inside the guard.
    Storage.reset();
  });
}

// Touches members alone: the printer, display and storage handles keep their settings, and so do
// the job's own fields such as Busy, EjectPage and PEPage. It runs from the constructor, before
// any handle is open, so it must not come to depend on one.
void CZPrntCtrl::ApplyResetValues() {
  GetVersionString("FileVersion", m_strFileVersion);
  m_strDialogTitle.clear();
  PEFileName.clear();
  PSFileName.clear();
  ErrorText.clear();
  m_nDialogResponse = 0;
  ActiveDialog = 0;
  DeviceMethod = 0;
  WriteMode = 0;
  PagesProcessed = 0;
  PrintToFile = FALSE;
  ErrorNumber = 0;
  AsyncInterval = 500;
  IniFileName = "ZPrint.ini";
  IniSectionName = "Current";
}

void CZPrntCtrl::OnResetState() {
  RunGuarded(kSource, kResetLine, [this] {
    // The base class resets by running DoPropExchange with the defaults, and the default for
    // IniFileName there is an empty string. ApplyResetValues has to follow it, so that the control
    // ends with "ZPrint.ini" and "Current".
    COleControl::OnResetState();
    RunGuarded(kSource, kResetValuesLine, [this] { ApplyResetValues(); });
  });
}

// --- Persistence ----------------------------------------------------------------------

void CZPrntCtrl::DoPropExchange(CPropExchange* px) {
  RunGuarded(kSource, kExchangeLine, [&] {
    // Major version 3 in the high word, minor 0 in the low one. It goes first because the version
    // stands ahead of the properties in the stored data.
    ExchangeVersion(px, 0x00030000);
    CZivraOcx::DoPropExchange(px);
    CZivraPropExchange properties(px);
    ExchangeProperties(properties);
  });
  // The printer's DC follows the settings just loaded.
  ThrowIfFailed(ZVPrinterReset(PrintHandle));
}

// The container's stored data and both INI directions share this one list, so a renamed key no
// longer finds values saved earlier, and a changed default affects all three.
void CZPrntCtrl::ExchangeProperties(CZivraPropExchange& px) {
  using C = CZPrntCtrl;
  Through<std::string>(px, "PrinterName", "(default)", this, &C::GetPrinterName, &C::SetPrinterName);
  Straight(px, "ActiveDialog", ActiveDialog, 0);
  Straight(px, "DialogTitle", m_strDialogTitle, "");
  Straight(px, "IniFileName", IniFileName, "");
  Straight(px, "IniSectionName", IniSectionName, "");
  Straight(px, "PrintToFile", PrintToFile, FALSE);
  Straight(px, "hDCCreate", hDCCreate, FALSE);
  Through<std::string>(px, "DocumentName", "", this, &C::GetDocumentName, &C::SetDocumentName);
  Through<SHORT>(px, "Copies", 1, this, &C::GetPrinterShort<ZVP_uCopies>, &C::SetPrinterShort<ZVP_uCopies>);
  Through<SHORT>(px, "DeviceMethod", 0, this, &C::GetDeviceMethod, &C::SetDeviceMethod);
  Through<SHORT>(px, "Destination", 256, this, &C::GetPrinterShort<ZVP_ufDst>, &C::SetPrinterShort<ZVP_ufDst>);
  Through<LONG>(px, "Dpi", 32, this, &C::GetPrinterLong<ZVP_dwfDpi>, &C::SetPrinterLong<ZVP_dwfDpi>);
  Through<SHORT>(px, "Duplex", 1, this, &C::GetPrinterShort<ZVP_ufDuplex>, &C::SetPrinterShort<ZVP_ufDuplex>);
  ThroughBool(px, "FitHeight", FALSE, this, &C::GetFitHeight, &C::SetFitHeight);
  ThroughBool(px, "FitWidth", FALSE, this, &C::GetFitWidth, &C::SetFitWidth);
  ThroughBool(px, "GrayScale", FALSE, this, &C::GetPrinterBool<ZVP_bGray>, &C::SetPrinterBool<ZVP_bGray>);
  Through<LONG>(px, "IOCompression", 8, this, &C::GetIOCompression, &C::SetIOCompression);
  Through<std::string>(px, "IOStgFlt", "TIFF", this, &C::GetIOStgFlt, &C::SetIOStgFlt);
  Through<SHORT>(px, "JogPosition", 2, this, &C::GetPrinterShort<ZVP_ufJogPos>, &C::SetPrinterShort<ZVP_ufJogPos>);
  Through<SHORT>(px, "Orientation", 1, this, &C::GetOrientation, &C::SetOrientation);
  Through<LONG>(px, "PaperSize", 128, this, &C::GetPrinterLong<ZVP_dwfSize>, &C::SetPaperSize);
  ThroughBool(px, "RGBColor", TRUE, this, &C::GetPrinterBool<ZVP_bColor>, &C::SetPrinterBool<ZVP_bColor>);
  Through<SHORT>(px, "Rotation", 0, this, &C::GetRotation, &C::SetRotation);
  ThroughBool(px, "YSaturate", FALSE, this, &C::GetYSaturate, &C::SetYSaturate);
  ThroughBool(px, "XSaturate", FALSE, this, &C::GetXSaturate, &C::SetXSaturate);
  Through<SHORT>(px, "Source", 1, this, &C::GetPrinterShort<ZVP_ufSrc>, &C::SetPrinterShort<ZVP_ufSrc>);
}

// The INI file's own failures (no file name, a file or section that cannot
// be read) reach the host before any property is exchanged.
void CZPrntCtrl::ReadIni() {
  CZivraPropExchange px(CZivraPropExchange::kReadIni, IniFileName.c_str(), IniSectionName.c_str());
  px.Validate();
  ExchangeProperties(px);
}

void CZPrntCtrl::WriteIni() {
  // Has to be asked here, because the guards in Through would swallow the error of each printer
  // property and leave a file without those settings.
  RequirePrinter();
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniFileName.c_str(), IniSectionName.c_str());
  px.Validate();
  ExchangeProperties(px);
}

// --- Err, Error, guards, about box ----------------------------------------------------

void CZPrntCtrl::SetErr(LONG value) {
  // Setting the number also replaces the text that GetError returns, which keeps the two a pair.
  ErrorNumber = value;
  LoadErrorText(value, ErrorText);
}

// The text follows from SetErr, so a put of Error ignores its argument and raises the read-only
// error.
void CZPrntCtrl::SetError(LPCSTR) { ReadOnly(); }

void CZPrntCtrl::ReadOnly() { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

void CZPrntCtrl::ThrowIfNoShowUnlessListing() {
  // Either flag lets a getter such as GetIOCompressionCap run at design time while the property
  // browser collects its choices. With both clear, the usual ThrowIfNoShow applies.
  if (!ListingStrings && !GivingValue) ThrowIfNoShow();
}

void CZPrntCtrl::AboutBox() {
  RunGuarded(kSource, kAboutLine, [this] {
    DoAboutBox("Zprint", "ZPrint ActiveX Control", "V3.30.30", "", "Prints image files and documents page by page.");
  });
}
