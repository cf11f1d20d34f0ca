#pragma once
// CZPrntCtrl: the print control. It owns a print handle (the printer and
// every printer setting), a display handle (fitting, scaling, rotation and
// emphasis of the drawn page) and a storage session (source pages and
// pages printed to file) for its whole life, and runs a print job page by
// page through its events, synchronously inside Action 1 or on timer 69 of
// its hidden timer window.

#include <memory>
#include <string>
#include <vector>

#include "filterhub.h"
#include "zctl/ocx_base.h"
#include "zctl/prop_exchange.h"
#include "zctl/timer_wnd.h"
#include "zrq/helpers.h"

class CZPrntCtrl;

// The storage session with its current (output) filter. Every operation
// raises the error of a failing status.
class CZPrntStorage {
 public:
  // 20006 without any filter that writes files.
  explicit CZPrntStorage(CZPrntCtrl* owner);
  ~CZPrntStorage();
  CZPrntStorage(const CZPrntStorage&) = delete;
  CZPrntStorage& operator=(const CZPrntStorage&) = delete;

  HANDLE Handle() const { return storage_; }
  LONG GetCompression();
  void SetCompression(LONG value);
  LONG GetCompressionCap();
  BOOL IsDocFilter();
  std::string GetLabel();
  std::string GetDefaultExt();
  std::string GetDialogFilter();
  // The first disk filter whose label is `name` (any case) becomes current
  // and stays active; 380 (the previous filter active again) without one.
  void SelectFilter(LPCSTR name);
  // The n-th disk filter's label; "" just past the last; 381 otherwise.
  std::string GetFilterLabel(SHORT n);
  DWORD GetPageCount(LPCSTR name);
  // The storage properties dialog (11) of the dialog library: 0 OK, 1
  // cancelled; a failure raises. The filter chosen there becomes current.
  SHORT ShowDialog(HWND window, LPCSTR title, LPCSTR version, LPCSTR product, SHORT mode);
  void MakeCurrentActive();
  UINT CurrentFilter() const { return current_filter_; }

 private:
  UINT ActiveFilter();
  void SetActive(UINT index);
  BOOL IsDiskFilter();
  std::string Text(DWORD id, DWORD size);

  UINT current_filter_ = 0;
  UINT filter_count_ = 0;
  SHORT dialog_response_ = 0;
  HANDLE storage_ = 0;
  CZPrntCtrl* owner_ = nullptr;
};

namespace zprint {

// States of a print job, in order.
enum JobState : LONG { kBatchStart, kPageStart, kPageEnd, kPageAnnotate, kPageDone, kBatchEnd, kDone };

// Events of _DZPrntEvents.
enum EventId : DISPID {
  kEventBatchStart = 1,
  kEventPageStart = 2,
  kEventPageEnd = 3,
  kEventPageAnnotate = 4,
  kEventPageDone = 5,
  kEventBatchEnd = 6,
  kEventError = 7,
};

// Sets a flag for a scope, clearing it however the scope ends.
struct FlagScope {
  BOOL& flag;
  explicit FlagScope(BOOL& f) : flag(f) { flag = TRUE; }
  ~FlagScope() { flag = FALSE; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
};

}  // namespace zprint

class CZPrntCtrl final : public CZivraOcx {
 public:
  CZPrntCtrl();

  // --- The object (print_ctrl.cpp) ---------------------------------------------
  HANDLE GetEngineHandle() override { return PrintHandle; }
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;
  void ApplyResetValues();
  // The persisted property list, through the properties' own put and get,
  // each under its own guard.
  void ExchangeProperties(CZivraPropExchange& px);
  void AboutBox();
  LONG GetErr() { return ErrorNumber; }
  void SetErr(LONG value);
  std::string GetError() { return ErrorText; }
  void SetError(LPCSTR);
  // 394 at design time unless the property browser asks for its lists.
  void ThrowIfNoShowUnlessListing();
  static void ReadOnly();

  // --- Printer settings (print_settings.cpp) -------------------------------------
  // 20236 unless a print handle exists and its printer is reserved.
  void RequirePrinter();
  LONG ReadPrinter(DWORD id);
  LONG ReadPrinterCap(DWORD id);
  void WritePrinter(DWORD id, LONG value);
  LONG ReadDisplay(DWORD id);
  void WriteDisplay(DWORD id, LONG value);
  // A printer setting read as a short: 380 outside 0 to 32767.
  template <DWORD Id>
  SHORT GetPrinterShort();
  template <DWORD Id>
  SHORT GetPrinterShortCap();
  template <DWORD Id>
  LONG GetPrinterLong();
  template <DWORD Id>
  LONG GetPrinterLongCap();
  template <DWORD Id>
  BOOL GetPrinterBool();
  template <DWORD Id>
  BOOL GetPrinterBoolCap();
  template <DWORD Id>
  void SetPrinterShort(SHORT value);
  template <DWORD Id>
  void SetPrinterLong(LONG value);
  template <DWORD Id>
  void SetPrinterBool(BOOL value);
  SHORT GetCopiesMax();
  LONG GetPaperTraySizeCap();
  void SetPaperSize(LONG value);
  SHORT GetOrientation();
  void SetOrientation(SHORT value);
  SHORT GetOrientationCap();
  std::string GetDocumentName();
  void SetDocumentName(LPCSTR name);
  BOOL GetYSaturate();
  void SetYSaturate(BOOL value);
  BOOL GetXSaturate();
  void SetXSaturate(BOOL value);
  BOOL GetFitHeight();
  void SetFitHeight(BOOL value);
  BOOL GetFitWidth();
  void SetFitWidth(BOOL value);
  SHORT GetRotation();
  void SetRotation(SHORT value);
  template <DWORD Id>
  SHORT GetScale();
  template <DWORD Id>
  void SetScale(SHORT value);
  RECT PrintableRect();
  SHORT GetPrintableAreaHeight();
  SHORT GetPrintableAreaWidth();
  SHORT GetPrintableAreaTop();
  SHORT GetPrintableAreaLeft();
  float GetPaperHeight();
  float GetPaperWidth();
  SHORT GetPaperSizeUnits();
  void SetPaperSizeUnits(SHORT units);
  // Dots per inch of the printer's resolution bit; 380 for a value that is
  // not one of the 13 bits.
  LONG PrinterDpi();
  // The same as a status: -26 for a value that is not a resolution bit.
  ZERR PrinterDpiStatus(LONG* dpi);
  const ZRQUnitRect& RefreshPaperClip();
  std::string GetPrinterName();
  void SetPrinterName(LPCSTR name);
  std::string GetPrinterNameCap(SHORT index);
  // The rectangles: clip 0 source, 1 destination; field 1 top, 2 left, 3
  // width, 4 height.
  SHORT GetSourceUnits() { return UnitsOf(SourceClip); }
  void SetSourceUnits(SHORT units) { ConvertClipUnits(SourceClip, units); }
  SHORT GetDestUnits() { return UnitsOf(DestClip); }
  void SetDestUnits(SHORT units) { ConvertClipUnits(DestClip, units); }
  template <int Clip, int Field>
  float GetRect();
  template <int Clip, int Field>
  void SetRect(float value);
  static SHORT UnitsOf(const ZRQUnitRect& clip);
  void ConvertClipUnits(ZRQUnitRect& clip, SHORT units);

  // --- Storage, print source, page end (print_io.cpp) -----------------------------
  CZPrntStorage& RequireStorage();
  LONG GetIOCompression();
  void SetIOCompression(LONG value);
  LONG GetIOCompressionCap();
  BOOL GetIODocCap();
  std::string GetIOStgFlt();
  void SetIOStgFlt(LPCSTR name);
  std::string GetIOStgFltCap(SHORT index);
  std::string GetIOStgFltExt();
  std::string GetIOStgFltFilter();
  SHORT GetIOWriteMode() { return WriteMode; }
  void SetIOWriteMode(SHORT value);
  void CheckPageStartAccess(BOOL need_name);
  void CheckPageEndAccess(BOOL need_name);
  std::string GetPSFileName();
  void SetPSFileName(LPCSTR name);
  SHORT GetPSPage();
  void SetPSPage(SHORT page);
  SHORT GetPSPageCount();
  BOOL GetPSBitSex();
  BOOL GetPSColor();
  std::string GetPSDescription();
  LONG GetPSIOCompression();
  std::string GetPEFileName();
  void SetPEFileName(LPCSTR name);
  SHORT GetPEPage();
  void SetPEPage(SHORT page);
  SHORT GetPEPageCount();
  SHORT GetPEBitSex();
  void SetPEBitSex(SHORT value);
  SHORT GetPEColor();
  void SetPEColor(SHORT value);
  std::string GetPEDescription();
  void SetPEDescription(LPCSTR text);
  BOOL GetPEEjectPage();
  void SetPEEjectPage(BOOL value);
  ZERR WritePageToFile(ImageDesc image);
  static ZERR ApplyBitSexColor(SHORT bit_sex, SHORT colour, DWORD* flags);

  // --- Actions and the job (print_job.cpp, print_actions.cpp) --------------------------
  SHORT GetAction() { return 0; }
  void SetAction(SHORT value);
  SHORT GetActiveDialog() { return ActiveDialog; }
  void SetActiveDialog(SHORT value);
  SHORT GetAsyncInterval() { return AsyncInterval; }
  void SetAsyncInterval(SHORT value);
  BOOL GetBusy();
  SHORT GetDeviceMethod() { return DeviceMethod; }
  void SetDeviceMethod(SHORT value);
  SHORT GetPagesProcessed();
  LONG GetPrintDC();
  BOOL GetPrintToFile() { return PrintToFile; }
  void SetPrintToFile(BOOL value);
  void StartPrint();
  void StartPrintAsync();
  void BeginJob();
  void StopPrint();
  void OpenDialog();
  void ReadIni();
  void WriteIni();
  static void CALLBACK PrintTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  void RunStep();
  void OnBatchStart();
  void OnPageStart();
  void OnPageEnd();
  void OnPageAnnotate();
  void OnPageDone();
  void OnBatchEnd();
  void AbortJob();
  void FireErrorEvent(SHORT id);
  ZERR PreparePageDC();
  void ReleasePageDC();
  ZERR RenderPage();
  static ZERR MakeClipRect(LONG xdpi, LONG ydpi, const ZRQUnitRect* clip, LONG width, LONG height, RECT* out);

  // --- Property browser (print_lists.cpp) ---------------------------------------------
  BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) override;
  BOOL OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override;
  BOOL OnGetDisplayString(DISPID id, std::string& text) override;

  // --- Identity (module.cpp, dispatch.cpp) -----------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::string GetUserTypeName() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;

  // --- Members, in the order of the object --------------------------------------------
  std::unique_ptr<CZPrntStorage> Storage;
  CZivraTimerWnd TimerWnd;
  UINT_PTR TimerId = 0;
  HANDLE PrintHandle = 0;
  HANDLE DisplayHandle = 0;
  HDC PageDC = 0;
  HBITMAP PageBitmap = 0;
  ImageDesc PageImage = 0;
  BOOL BitonalOutput = FALSE;
  LONG StepGuard = 0;
  BOOL PrinterReserved = FALSE;
  BOOL AbortRequested = FALSE;
  BOOL SourceExhausted = FALSE;
  BOOL InPageStart = FALSE;
  BOOL InPageEnd = FALSE;
  LONG JobState = zprint::kBatchStart;
  BOOL PageDrawn = FALSE;
  BOOL PageEnded = FALSE;
  BOOL PrinterPageNeeded = FALSE;
  LONG PSPage = 0;
  BOOL EjectPage = TRUE;
  LONG PEPage = 0;
  SHORT PEBitSex = 0;
  SHORT PEColor = 0;
  std::string PEDescription;
  ZRQUnitRect SourceClip = {1, 0, 0, 0, 0};
  ZRQUnitRect DestClip = {1, 0, 0, 0, 0};
  ZRQUnitRect PaperClip = {1, 0, 0, 0, 0};
  SHORT ActiveDialog = 0;
  SHORT PagesProcessed = 0;
  BOOL ListingStrings = FALSE;
  BOOL GivingValue = FALSE;
  BOOL DefaultPrinterChosen = TRUE;
  SHORT AsyncInterval = 500;
  BOOL Busy = FALSE;
  std::string PEFileName;
  BOOL PrintToFile = FALSE;
  std::string PSFileName;
  LONG ErrorNumber = 0;
  std::string ErrorText;
  SHORT DeviceMethod = 0;
  SHORT WriteMode = 0;
  std::string IniFileName = "ZPrint.ini";
  std::string IniSectionName = "Current";
  BOOL hDCCreate = FALSE;

 protected:
  ~CZPrntCtrl() override;

 private:
  void OpenHandles();
  void OpenPageImage();
  void NotePageDoneImage(ImageDesc image, ZERR& first);
};

#include "print_settings.inl"
