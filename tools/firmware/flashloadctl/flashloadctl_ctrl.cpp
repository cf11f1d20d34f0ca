// FlashLoadCtl's properties and methods over the download engine.

#include "flashloadctl_ctrl.h"

CFlashLoadCtlCtrl::~CFlashLoadCtlCtrl() = default;

void CFlashLoadCtlCtrl::set_text(flashctl::Slot slot, LPCSTR v) {
  // Assigning a null pointer to a std::string is undefined, so a null text is stored as an empty
  // one.
  paths_[slot] = v != nullptr ? v : "";
  SetModifiedFlag(TRUE);
}

void CFlashLoadCtlCtrl::set_flag(flashctl::Slot slot, BOOL v) {
  send_[slot] = v ? TRUE : FALSE;
  SetModifiedFlag(TRUE);
}

void CFlashLoadCtlCtrl::set_number(LONG& member, LONG v) {
  member = v;
  SetModifiedFlag(TRUE);
}

// The engine's callback during a send. It writes the members directly, so progress does not mark
// the control modified as SetProgressLimit and SetProgressCurrent do.
void CFlashLoadCtlCtrl::progress(LONG limit, LONG count) {
  progress_limit_ = limit;
  progress_current_ = count;
}

BOOL CFlashLoadCtlCtrl::Send() {
  // A handler that runs inside a send can call Send again; that nested call is refused here.
  if (!engine_ || engine_->Sending()) return FALSE;
  // Each slot is passed with its flag, so one switched off since the last Send is told to the
  // engine too.
  for (int s = flashctl::kFirmwareSlot; s < flashctl::kSlotCount; ++s)
    engine_->SetFile(static_cast<flashctl::Slot>(s), send_[s] != FALSE, paths_[s]);
  const bool sent = engine_->SendAll();
  // ACBClose destroys the engine, so a close requested during the send waits until SendAll has
  // returned. The result was kept in a local for that reason.
  if (close_after_send_) {
    close_after_send_ = false;
    ACBClose();
  }
  return sent ? TRUE : FALSE;
}

void CFlashLoadCtlCtrl::Abort() {
  if (engine_) engine_->Stop();
}

LONG CFlashLoadCtlCtrl::GetEngineCount() {
  // A temporary engine with no host answers from the configuration, so the count is available
  // before ACBOpen.
  flashctl::FirmwareDownloadEngine engines(nullptr, parity_);
  return engines.EngineCount();
}

std::string CFlashLoadCtlCtrl::GetEngineName(LONG engine) {
  flashctl::FirmwareDownloadEngine engines(nullptr, parity_);
  return engines.EngineName(engine);
}

void CFlashLoadCtlCtrl::SetEngineIndex(LONG engine) {
  flashctl::FirmwareDownloadEngine engines(nullptr, parity_);
  if (engine < 0 || engine >= engines.EngineCount()) ThrowError(0x800A0000 | 380, "Invalid property value");
  engine_choice_ = engine;
}

BOOL CFlashLoadCtlCtrl::ACBOpen() {
  if (engine_) return FALSE;
  engine_ = std::make_unique<flashctl::FirmwareDownloadEngine>(this, parity_);
  engine_->UseEngine(engine_choice_);
  // A failed open keeps the engine, so GetCurrentFileName can still give its status text. Until
  // ACBClose drops it, further opens return FALSE.
  return engine_->OpenBoard() ? TRUE : FALSE;
}

void CFlashLoadCtlCtrl::ACBClose() {
  if (!engine_) return;
  if (engine_->Sending()) {
    // The send below this handler still uses the engine: it stops after the
    // block in flight, and the board closes once it has unwound.
    engine_->Stop();
    close_after_send_ = true;
    return;
  }
  engine_->CloseBoard();
  engine_.reset();
}

std::string CFlashLoadCtlCtrl::GetCVNModel() { return engine_ ? engine_->ModelText() : flashctl::kNoModel; }

std::string CFlashLoadCtlCtrl::GetCVNFWVerStr() { return engine_ ? engine_->VersionText() : flashctl::kNoModel; }

std::string CFlashLoadCtlCtrl::GetCurrentFileName() { return engine_ ? engine_->StatusText() : flashctl::kNoModel; }

void CFlashLoadCtlCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, MAKELONG(0, 1));
  COleControl::DoPropExchange(px);
}

void CFlashLoadCtlCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT&) {
  FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}
