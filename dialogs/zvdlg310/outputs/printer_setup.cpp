// Printer setup (dialog 28): the system's printer setup dialog on a print
// handle, started from the handle's printer settings; what the user
// confirms goes back into the handle.

#include "frame/frame.h"
#include "sources/source_pages.h"
#include "zcl310.h"
#include "zrq/print.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

// The record and the blocks the dialog leaves in it are freed at the end.
class PrintRecord {
 public:
  ~PrintRecord() {
    if (record_ == nullptr) return;
    if (record_->hDevMode != 0) GlobalFree(record_->hDevMode);
    if (record_->hDevNames != 0) GlobalFree(record_->hDevNames);
    ZCLFree(record_);
  }
  ZERR allocate() {
    ZERR status = ZERR_OK;
    record_ = static_cast<PRINTDLGA*>(ZCLAlloc(sizeof(PRINTDLGA), ZCL_ALLOC_ZEROINIT, &status));
    return record_ == nullptr && status == ZERR_OK ? ZERR_NO_MEMORY : status;
  }
  PRINTDLGA& operator*() const { return *record_; }

 private:
  PRINTDLGA* record_ = nullptr;
};

}  // namespace

ZERR ZDPrinterSetup(HWND parent, const ZDDialogRequest* request) {
  if (request == nullptr) return ZERR_BAD_POINTER;
  PrintRecord record;
  if (ZERR status = record.allocate()) return status;
  PRINTDLGA& pd = *record;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = parent;
  pd.Flags = PD_PRINTSETUP;
  if (ZERR status = ZVGetSetting(request->handle, ZVP_hDevMode, &pd.hDevMode, sizeof pd.hDevMode)) return status;
  if (!PrintDlgA(&pd)) return ZDCommDlgStatus();
  const HGLOBAL chosen = pd.hDevMode;
  pd.hDevMode = 0;  // the print handle owns it now, whatever it answers
  return ZVSetSetting(request->handle, ZVP_hDevMode, chosen, sizeof chosen);
}

}  // namespace zvdlg
