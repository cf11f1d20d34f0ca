#pragma once
// CZScanCtrl: the scan control. It owns a scanning-API session and a
// storage session for its whole life, keeps every property of its dispatch
// interface, and binds the companion controls of its container (two view
// controls, an image-processing and a form control) to its four slots.

#include <string>
#include <vector>

#include "job/scan_job.h"
#include "zctl/ocx_base.h"
#include "zctl/prop_exchange.h"
#include "zctl/timer_wnd.h"

namespace zscan {

// The access rules of the dispatch entries (dispatch_list.inc).
enum class Access {
  RW,
  RO,
  RO_RUN,
  RW_RUN,
  RO_PAGESTART,
  RW_PAGESTART,
  RO_PAGEEND,
  RW_PAGEEND,
  RO_ANNOTATE,
  PUT_ONLY,
  OBSOLETE,
  METHOD,
};

// The values of the entries that keep a plain member: one field per entry,
// named after it (indexed entries hold their list).
struct ScanProperties {
#define ZS_FIELD_SHORT(name) SHORT name = 0;
#define ZS_FIELD_ENUM(name) SHORT name = 0;
#define ZS_FIELD_LONG(name) LONG name = 0;
#define ZS_FIELD_INT(name) LONG name = 0;
#define ZS_FIELD_FLOAT(name) float name = 0;
#define ZS_FIELD_BOOL(name) BOOL name = FALSE;
#define ZS_FIELD_BSTR(name) std::string name;
#define ZS_FIELD_INDEXED(name) std::vector<std::string> name;
#define ZS_FIELD_SPECIAL(name)
#define ZS_ENTRY(id, name, type, access, flags) ZS_FIELD_##type(name)
#include "object/dispatch_list.inc"
#undef ZS_ENTRY
};

// The four companion slots, in the order a companion's name is matched.
enum Slot : int { kDisplay1 = 0, kDisplay2 = 1, kFormProc = 2, kImageProc = 3, kSlotCount = 4 };

}  // namespace zscan

class CZScanCtrl final : public CZivraOcx {
 public:
  CZScanCtrl();

  // --- The object ---------------------------------------------------------
  void InitDefaults();
  void SetDefaultCaps();
  BOOL IsReserved();
  HANDLE GetEngineHandle() override { return EngineSession; }
  HANDLE GetStorageSession() const { return StorageSession; }
  UINT GetActiveFilter() const { return ActiveFilter; }
  void PresentDialog(HANDLE handle, LONG number, LPARAM argument);
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;
  void ResetSideSettings();
  // Gates of the property list in the INI modes.
  BOOL IsIniRelevant(CZivraPropExchange& px, BOOL (CZScanCtrl::*test)());
  BOOL IsScannerOnlyRelevant(CZivraPropExchange& px);
  // The property list (persistence.cpp), with the container or the INI file.
  void ExchangeProperties(CZivraPropExchange& px);
  // An option family's capability as its get handler answers it (the gate
  // of the family's exchange).
  template <auto Cap>
  BOOL OptionCap() {
    CheckGet(zscan::Access::RO_RUN);
    return props.*Cap;
  }
  // The property browser (browser.cpp).
  BOOL OnGetDisplayString(DISPID id, std::string& text) override;
  BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& values) override;
  BOOL OnGetPredefinedValue(DISPID id, DWORD value, VARIANT* out) override;
  void AboutBox();

  // --- Access rules of the plain entries -------------------------------------
  void CheckGet(zscan::Access access);
  void CheckPut(zscan::Access access);

  // --- Scan parameters ----------------------------------------------------------
  // A single choice: 0 at design time, else one bit inside the mask; the
  // error id of another value (380), else 0.
  LONG CapabilityBitRefusal(LONG value, LONG mask);
  BOOL BackSideCapable();
  BOOL GetScanBackCap();
  BOOL GetDeviceRotateCap();
  BOOL GetDeviceReserved();
  std::string GetScanCustomRes();
  float GetScanSizeLength();
  float GetScanSizeWidth();
  SHORT GetUnit() { return Unit; }
  void SetUnit(SHORT unit);
  // Picking rectangles from one unit code (0 English, 1 metric, 2 pixels)
  // to another.
  void ConvertPickingUnits(SHORT to, SHORT from);

  // --- Device sides (front 0, back 1, chosen by ScanSideMode) ------------------------
  // The per-side device settings: two shorts, then nine pairs of longs.
  struct SideCache {
    SHORT rotate[2] = {};
    LONG pick_rect[2] = {};
    LONG pick_pixels[2] = {};
    LONG top[2] = {};
    LONG left[2] = {};
    LONG width[2] = {};
    LONG height[2] = {};
    LONG del[2] = {};
    LONG del_checked[2] = {};
    LONG del_enabled[2] = {};
  };
  int Side() const;
  SHORT GetDeviceRotate();
  void SetDeviceRotate(SHORT value);
  void SetDevicePickingPixels(BOOL value);
  float GetPicking(LONG (SideCache::*pair)[2]);
  void SetPicking(LONG (SideCache::*pair)[2], float value);

  // --- Storage and lists ------------------------------------------------------------------
  LONG GetIOCompression();
  void SetIOCompression(LONG value);
  LONG StoreIOCompression(LONG value);
  LONG GetIOCompressionCap();
  std::string GetIOStgFlt();
  void SetIOStgFlt(LPCSTR label);
  LONG StoreIOStgFlt(LPCSTR label);
  BOOL GetIODocCap();
  std::string GetIOStgFltFilter();
  std::string GetIOStgFltExt();
  std::string GetIOStgFltCap(SHORT index);
  std::string GetDeviceScanCap(SHORT index);
  std::string GetDeviceDiskCap(SHORT index);
  std::string GetDeviceEngineCap(SHORT index);
  std::string GetDeviceEngineTypes(SHORT index);
  std::string GetScanMakeCap(SHORT index);
  std::string GetScanModelCap(SHORT index);

  // --- Device selection ---------------------------------------------------------------
  enum DeviceItem { kMakeItem = 42, kModelItem = 44, kMasterItem = 73, kSlaveItem = 74 };
  struct DefaultMakeAndModel {
    std::string make_name, make_desc, model_name, model_desc;
  };
  void SetDeviceAlias(LPCSTR text);
  std::string GetDeviceAlias();
  void SetScanMake(LPCSTR description);
  std::string GetScanMake();
  void SetScanModel(LPCSTR description);
  std::string GetScanModel();
  // The make and model puts as statuses (the error id, 0 when taken); the
  // Set forms raise it.
  LONG StoreScanMake(LPCSTR description);
  LONG StoreScanModel(LPCSTR description);
  void SetDeviceEngineMaster(LPCSTR text);
  std::string GetDeviceEngineMaster();
  void SetDeviceEngineSlave(LPCSTR text);
  std::string GetDeviceEngineSlave();
  // ActiveDevice from the active source's type (0x400 disk, 0x100 scanner).
  void UpdateActiveDevice();
  BOOL IsDeviceSelectionLocked();
  std::string EngineTextToName(LPCSTR text, bool first_board);
  // 0, or the scanner database's status.
  ZERR GetDefaultMakeAndModel(DefaultMakeAndModel& out);
  std::string GetDeviceText(DeviceItem item, BOOL default_marked);
  // TILStringToIniEntry; any failure raises 380.
  static std::string StringToIniEntry(LPCSTR section, const std::string& description);
  // The same as a status: 380 for any failure, else 0 and the name.
  static LONG IniEntryOf(LPCSTR section, const std::string& description, std::string& name);
  // The error id of a failing status, 0 for one that raises nothing.
  static LONG FailedId(ZERR status) { return status != 0 ? MapZerrStatus(status) : 0; }

  // --- Actions (actions.cpp) ----------------------------------------------------
  // The put of Action: the value is stored first, then its handler runs;
  // 20022 outside 0 to 13; the control is marked modified on success only.
  SHORT GetAction() { return Action; }
  void OnSetAction(SHORT value);
  void ReserveDevice();
  void UnreserveDevice();
  void SendCustomCommand();
  // The job's actions (job_actions.cpp): Reset Engine, the starts, the
  // stops and Open Dialog, and Unreserve's pass that ends a running job.
  void ResetEngine();
  void StartDevice();
  void StartDeviceAsync();
  void StopDevice(BOOL immediate);
  void OpenDialog();
  void AbortRunningJob();
  void OnSetClientSite() override;
  // The control's INI file (ini_actions.cpp).
  void ReadIni();
  void WriteIni();

  // --- Settings transfer (settings_transfer.cpp, scan_transfer.cpp) -----------------------
  // Statuses: 0 or the first failing one (what was written before stays).
  ZERR SetGeometrySettings();
  ZERR GetGeometrySettings();
  ZERR SetScanSettings();
  ZERR GetScanSettings();
  ZERR SetColorModeSetting(LONG mode);
  ZERR GetColorModeSetting(LONG* mode);
  ZERR GetColorModeCaps(LONG* mask);
  ZERR SetCustomCommandSettings();
  ZERR GetCustomCommandSettings();
  // Raising automation errors.
  void SendAllSettings();
  void SetDeviceSettings();
  void GetDeviceSettings(BOOL set_first, BOOL ignore_errors, BOOL report_paper);

  // --- Shared and special entries ----------------------------------------------
  LONG GetDisplayCtl1() { return static_cast<LONG>(slots_[zscan::kDisplay1]); }
  LONG GetDisplayCtl2() { return static_cast<LONG>(slots_[zscan::kDisplay2]); }
  LONG GetFormProcCtl() { return static_cast<LONG>(slots_[zscan::kFormProc]); }
  LONG GetImageProcCtl() { return static_cast<LONG>(slots_[zscan::kImageProc]); }
  void SetDisplayCtl1(LONG value) { SetSlot(zscan::kDisplay1, value); }
  void SetDisplayCtl2(LONG value) { SetSlot(zscan::kDisplay2, value); }
  void SetFormProcCtl(LONG value) { SetSlot(zscan::kFormProc, value); }
  void SetImageProcCtl(LONG value) { SetSlot(zscan::kImageProc, value); }
  LONG GetPrivateConnectNotify();
  void SetPrivateConnectNotify(LONG companion);
  LONG GetPrivateDisconnect();
  void SetPrivateDisconnect(LONG companion);
  BSTR GetPrivateControlName();
  void SetPrivateControlName(LPCSTR);

  // --- Companion slots -----------------------------------------------------------
  // Binds `value` in place of `old` (0 unbinds) and answers the slot's new
  // value; 20118 when the slot holds another companion.
  DWORD BindCompanion(DWORD old, DWORD value);
  // The slot's container name as the name properties give it: "" while the
  // scan control itself has no container name.
  std::string SlotName(zscan::Slot slot);
  // Stores a slot's name and binds the control of that name (0 for an
  // empty name); 20047 when the container holds no control of that name.
  void SetSlotName(zscan::Slot slot, const std::string& name);


  // --- Jobs (scan_job.cpp, scan_poll.cpp, page_write.cpp) --------------------------
  // Starts a job; raises after its own clean-up.
  void StartJob();
  // One pass of the running job, in the form of a timer procedure: the
  // control is slot 0 of the timer window `window`.
  static void CALLBACK PollJob(HWND window, UINT message, UINT_PTR id, DWORD time);
  // A control that goes while a job runs, after Unreserve's abort pass: the
  // engine job ends and the record and its images are freed without
  // BatchEnd.
  void DiscardJob();

  // --- Events (scan_events.cpp) ----------------------------------------------------
  void FireBatchStart();
  void FireBatchEnd();
  void FirePageStart(BOOL front, char* fileName, zscan::PageAnnotationRecord& annotation);
  void FirePageEnd(char* fileName, BOOL front, DWORD imageSize, DWORD width, DWORD height, DWORD pedal);
  void FirePageAnnotate(zscan::ScanJob& job);
  void FirePageDone(LONG status);
  void FireError(LONG errorId);
  void FireIdle();

  // --- Page properties (page_props.cpp) ----------------------------------------------
  std::string GetPSFileName();
  void SetPSFileName(LPCSTR name);
  SHORT GetPSPageCount();
  SHORT GetPSPage();
  void SetPSPage(SHORT page);
  LONG GetPSIOCompression();
  BOOL GetPSBitSex();
  BOOL GetPSColor();
  std::string GetPSDescription();
  LONG GetPSColorMode();
  LONG GetPSHorizontalDpi();
  LONG GetPSVerticalDpi();
  LONG GetPSHImage();
  void SetPSHImage(LONG image);
  std::string GetPEFileName();
  void SetPEFileName(LPCSTR name);
  SHORT GetPEPageCount();
  SHORT GetPEPage();
  void SetPEPage(SHORT page);
  LONG GetPEHorizontalDpi();
  LONG GetPEVerticalDpi();
  LONG GetPEColorMode();
  LONG GetPEDocumentCount();
  LONG GetPERollNumber();
  std::string GetPEImageAddress();
  LONG GetPEHImage();

  // --- Members of the job ---------------------------------------------------------
  zscan::ScanJob* Job = nullptr;
  zscan::ScanJob* CurrentJob = nullptr;
  // The page values that have handlers of their own.
  std::string PSFileName;
  SHORT PSPage = 1;
  std::string PEFileName;
  SHORT PEPage = 1;

  // --- Identity ---------------------------------------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::string GetUserTypeName() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;

  // --- Members -------------------------------------------------------------------------
  zscan::ScanProperties props;
  SHORT Unit = 0;
  SHORT Action = 0;
  BOOL PageStartFiring = FALSE;
  BOOL PageEndFiring = FALSE;
  BOOL BatchStartFiring = FALSE;
  BOOL JobStarting = FALSE;
  BOOL PropertiesLoaded = FALSE;
  // Set by a put of "(default)" at design time, which the getters then show.
  BOOL AliasDefaultMarked = FALSE;
  BOOL MakeDefaultMarked = FALSE;
  BOOL ModelDefaultMarked = FALSE;
  BOOL MasterDefaultMarked = FALSE;
  BOOL SlaveDefaultMarked = FALSE;
  UINT TimerId = 0;
  BOOL StopRequested = FALSE;
  BOOL AbortRequested = FALSE;
  BOOL SyncStart = FALSE;
  SideCache SideSettings;
  // The last custom command's result as hexadecimal text.
  std::string CustomResultText;

 protected:
  ~CZScanCtrl() override;

 private:
  void SetSlot(zscan::Slot slot, LONG value);
  void OpenEngine();
  void FindFirstDiskFilter();
  void ExchangeBoundNames(CZivraPropExchange& px);
  LONG PickingScale(int side) const;
  void ConvertSide(int side, SHORT to, SHORT from);
  float ScanSizeHalf(int half);
  std::string StorageText(DWORD id, DWORD size);
  UINT FilterCount();
  void SelectFilter(UINT index);
  BOOL SelectedIsDiskFilter();
  std::string NthSource(SHORT index, LONG mask);
  std::string NthEngine(SHORT index, bool engine_name);
  std::string DefaultSourceName();
  void SetEngine(LPCSTR text, int board);
  std::string SoftwareSourceText(DeviceItem item);
  std::string BoardText(DeviceItem item);
  void RunAction(SHORT value);
  void RefuseStartWhileRunning();
  void OpenScanner();
  void OpenDisk();
  void CheckIdleReserve();
  void ReadScannerStatus(BOOL ignore_errors, BOOL report_paper);
  ZERR CheckTransfer(bool scanner_only);
  ZERR SetOptionFamilies();
  ZERR GetOptionFamilies();
  void RebindCompanions();


  // The job's steps.
  void CheckJobStart();
  void InitJob(zscan::ScanJob& job);
  void SetTaskLinks();
  void BindJobDisplays(zscan::ScanJob& job);
  void OpenEngineJob();
  void PrimePages(zscan::ScanJob& job);
  void StartPage(zscan::ScanJob& job);
  void StartDiskPage(zscan::ScanJob& job, ZVAnnotationRecord* annotation);
  void StartNextPage(zscan::ScanJob& job);
  void RunPass(zscan::ScanJob& job);
  void PollWaitPage(zscan::ScanJob& job);
  void PollPageReceived(zscan::ScanJob& job);
  void ReceivePage(zscan::ScanJob& job);
  void PollPageFinished(zscan::ScanJob& job);
  void PollPatchRestart(zscan::ScanJob& job);
  void ReopenEngineJob(zscan::ScanJob& job);
  BOOL StopReached(zscan::ScanJob& job);
  void PollEndJob(zscan::ScanJob& job);
  void AbortEngineJob();
  void StorePage(zscan::ScanJob& job);
  ZERR WritePage(zscan::ScanJob& job);
  ZERR ApplyBitSexColor(DWORD* flags);
  void HandPageToDisplay(zscan::ScanJob& job);
  // The display copy's compression for the page coming.
  DWORD DisplayCompression();
  // Frees the record and its images and clears Job.
  void FreeJob();
  // Clears the busy state and frees the record after a failed start.
  void CleanUpFailedStart();
  IUnknown* Companion(DWORD number);
  // The disk-page guard of the PS* properties that read the page's file.
  void CheckDiskPage();
  LONG ResolutionOfFile(DWORD attribute);
  LONG ResolutionOfPage(DWORD attribute);

  HANDLE EngineSession = 0;
  HANDLE StorageSession = 0;
  UINT ActiveFilter = 0;
  CZivraTimerWnd TimerWnd;
  DWORD slots_[zscan::kSlotCount] = {};
  std::string slot_names_[zscan::kSlotCount];
};
