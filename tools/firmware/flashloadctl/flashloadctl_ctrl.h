#pragma once
// FlashLoadCtl: the invisible firmware loader control. A host form sets the
// file names and send flags and calls the methods that open the board, ask
// the scanner, send the firmware, stop a send and close the board; the work
// is the download engine's (download_engine.h). It fires no events and
// keeps no properties in its persistence.

#include <memory>
#include <string>

#include "download_engine.h"
#include "oem_table.h"
#include "win/ocx.h"
#include "windows.h"

class CFlashLoadCtlCtrl final : public COleControl, public flashctl::EngineHost {
 public:
  CFlashLoadCtlCtrl() = default;
  ~CFlashLoadCtlCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;
  void DoPropExchange(CPropExchange* px) override;
  void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;

  // Properties: plain members; a put marks the control modified.
  std::string GetFirmwareFileName() { return paths_[flashctl::kFirmwareSlot]; }
  void SetFirmwareFileName(LPCSTR v) { set_text(flashctl::kFirmwareSlot, v); }
  std::string GetFrontEndFileName1() { return paths_[flashctl::kFrontEnd1Slot]; }
  void SetFrontEndFileName1(LPCSTR v) { set_text(flashctl::kFrontEnd1Slot, v); }
  std::string GetFrontEndFileName2() { return paths_[flashctl::kFrontEnd2Slot]; }
  void SetFrontEndFileName2(LPCSTR v) { set_text(flashctl::kFrontEnd2Slot, v); }
  std::string GetFrontEndFileName3() { return paths_[flashctl::kFrontEnd3Slot]; }
  void SetFrontEndFileName3(LPCSTR v) { set_text(flashctl::kFrontEnd3Slot, v); }
  BOOL GetSendFirmware() { return send_[flashctl::kFirmwareSlot]; }
  void SetSendFirmware(BOOL v) { set_flag(flashctl::kFirmwareSlot, v); }
  BOOL GetSendFrontEnd1() { return send_[flashctl::kFrontEnd1Slot]; }
  void SetSendFrontEnd1(BOOL v) { set_flag(flashctl::kFrontEnd1Slot, v); }
  BOOL GetSendFrontEnd2() { return send_[flashctl::kFrontEnd2Slot]; }
  void SetSendFrontEnd2(BOOL v) { set_flag(flashctl::kFrontEnd2Slot, v); }
  BOOL GetSendFrontEnd3() { return send_[flashctl::kFrontEnd3Slot]; }
  void SetSendFrontEnd3(BOOL v) { set_flag(flashctl::kFrontEnd3Slot, v); }
  LONG GetProgressLimit() { return progress_limit_; }
  void SetProgressLimit(LONG v) { set_number(progress_limit_, v); }
  LONG GetProgressCurrent() { return progress_current_; }
  void SetProgressCurrent(LONG v) { set_number(progress_current_, v); }
  LONG GetParity() { return parity_; }
  void SetParity(LONG v) { set_number(parity_, v); }
  LONG GetOemIndex() { return oem_index_; }
  void SetOemIndex(LONG v) { set_number(oem_index_, v); }

  // Methods.
  BOOL Send();
  void Abort();
  LONG GetEngineCount();
  std::string GetEngineName(LONG engine);
  BOOL ACBOpen();
  std::string GetCVNModel();
  void ACBClose();
  LONG GetBaudRate() { return 0; }
  BOOL SetBaudRate() { return TRUE; }
  std::string GetCurrentFileName();
  LONG GetOEMMask() { return oem_.Mask(); }
  std::string OEMNameFromIndex() { return oem_.NameFor(oem_index_); }
  std::string GetCVNFWVerStr();

  // The engine the next ACBOpen uses (0 unless chosen); a number outside
  // the engines configured is refused (raises 380).
  LONG GetEngineIndex() { return engine_choice_; }
  void SetEngineIndex(LONG engine);

 private:
  void progress(LONG limit, LONG count) override;
  void set_text(flashctl::Slot slot, LPCSTR v);
  void set_flag(flashctl::Slot slot, BOOL v);
  void set_number(LONG& member, LONG v);

  std::string paths_[flashctl::kSlotCount];
  BOOL send_[flashctl::kSlotCount] = {};
  LONG progress_limit_ = 0, progress_current_ = 0;
  LONG parity_ = 1;
  LONG oem_index_ = 0;
  LONG engine_choice_ = 0;
  std::unique_ptr<flashctl::FirmwareDownloadEngine> engine_;
  // A close asked for by a handler running inside Send: done as Send ends.
  bool close_after_send_ = false;
  flashctl::OemTable oem_;
};
