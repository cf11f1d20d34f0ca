/*
 * Ties a bound scan control to a list of page records and keeps a small status face in step with
 * it. SetZscanCtl subscribes to the scan control's events and scan_event sorts them: batch starts
 * and page ends go to the page handling, page-done and batch-end events to UpdateDisplay. The
 * records live in a JobResults made on first use, and both removal methods pass through
 * close_and_remove, which closes a record's mapping handle before dropping it. Captions are stored
 * in the control and copied to the face, which may not exist yet.
 */
#include "jobresults_ctrl.h"

#include <cstdio>

#include "jobresults_types.h"
#include "win/ocx.h"
#include "zctl_ids.h"

namespace zf = zwin::forms;

namespace {

// Base of the run-time error codes. The error number is or-ed into the low word, so 13 becomes
// 0x800A000D and 91 becomes 0x800A005B.
constexpr SCODE kRunTime = 0x800A0000;
constexpr WORD kTypeMismatch = 13;
constexpr WORD kSetNotPermitted = 382;  // design time
constexpr WORD kSetNotPermittedAtRunTime = 393;
constexpr WORD kObjectNotSet = 91;  // the number of the "not connected" errors
constexpr DISPID kBatchStart = 1, kBatchEnd = 2, kPageEnd = 4, kPageDone = 6;

// The scan control's event interface.
constexpr IID kScanEvents = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderEvents);

}  // namespace

LONG& page_counter() {
  static LONG counter = 0;
  return counter;
}

// The status face: the page counter and the name of the last page.
class CJobResultColCtrl::StatusFace final : public zf::Form {
 public:
  StatusFace(HWND parent, int width, int height)
      : Form(parent, width, height),
        lblCount(*this, "lblCount", "Page Number:"),
        Label3(*this, "Label3", "Image Info:"),
        lblFilename(*this, "lblFilename", ""),
        Label1(*this, "Label1", "ZJobResultsCol ActiveX Control") {
    const zf::FontSpec bold{"MS Sans Serif", 12, true};
    lblCount.Move(120, 120, 3255, 375);
    lblCount.SetFont(bold);
    Label3.Move(120, 1440, 855, 255);
    lblFilename.Move(1200, 1560, 2535, 255);
    Label1.Move(3240, 4320, 2775, 735);
    Label1.SetFont(bold);
  }
  zf::Label lblCount, Label3, lblFilename, Label1;
};

void CJobResultColCtrl::Bound::release() {
  if (object != nullptr) object->Release();
  object = nullptr;
}

CJobResultColCtrl::CJobResultColCtrl() {
  SetInitialSize(407, 340);
  page_counter() = 0;
}

CJobResultColCtrl::~CJobResultColCtrl() {
  // Unbinding first ends the event link, so no page event comes in while the records are taken
  // down.
  release_bound();
  if (results_ != nullptr) {
    RemoveAll();
    results_->Release();
  }
}

HRESULT CJobResultColCtrl::GetClassID(LPCLSID clsid) {
  *clsid = GetClassType()->guid;
  return S_OK;
}

zjobresults::JobResults& CJobResultColCtrl::results() {
  if (results_ == nullptr) results_ = zjobresults::JobResults::Create();
  return *results_;
}

// --- Persistence -------------------------------------------------------------

// A new instance: the bound controls let go, the counter and the records
// reset, the stub empty and preview off.
void CJobResultColCtrl::OnResetState() {
  // The base class runs DoPropExchange during its reset. The flag makes that pass stop once the
  // controls are unbound, since the counter, the records and the stub are reset below.
  resetting_ = true;
  COleControl::OnResetState();
  resetting_ = false;
  page_counter() = 0;
  RemoveAll();
  file_path_stub_.clear();
  preview_ = FALSE;
}

void CJobResultColCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, MAKELONG(0, 1));
  COleControl::DoPropExchange(px);
  release_bound();
  if (resetting_) return;
  // Loading starts from an empty list, so the old records go and their mappings are closed; saving
  // leaves the counter and the records alone.
  if (px->IsLoading()) {
    page_counter() = 0;
    RemoveAll();
  }
  PX_String(px, "FilePathStub", file_path_stub_, "");
}

// --- The bound controls --------------------------------------------------------

void CJobResultColCtrl::release_bound() {
  // The event link goes before the reference to the scan control that feeds it.
  scan_events_.disconnect();
  scan_.release();
  form_.release();
  imgp_.release();
}

// Binds a control of the class the slot takes (13 for any other object,
// before anything changes); an empty reference unbinds.
void CJobResultColCtrl::bind(Bound& slot, IDispatch* control, REFCLSID clsid, LPCSTR) {
  if (control != nullptr && !zsrvctl::is_class(control, clsid)) ThrowError(kRunTime | kTypeMismatch, "Type mismatch");
  // The new reference is taken before the old one is released, so binding the control that is
  // already in the slot cannot destroy it in between.
  if (control != nullptr) control->AddRef();
  slot.release();
  slot.object = control;
  SetModifiedFlag(TRUE);
}

// Returns a counted reference that the caller must release. An empty slot raises 91 with a text
// such as "ZSCAN control not connected in ZJobResults control".
IDispatch* CJobResultColCtrl::bound(const Bound& slot, LPCSTR kind) {
  if (slot.object == nullptr) {
    const std::string text = std::string(kind) + " control not connected in ZJobResults control";
    ThrowError(kRunTime | kObjectNotSet, text.c_str());
  }
  slot.object->AddRef();
  return slot.object;
}

IDispatch* CJobResultColCtrl::GetZscanCtl() { return bound(scan_, "ZSCAN"); }
IDispatch* CJobResultColCtrl::GetZformCtl() { return bound(form_, "ZFORM"); }
IDispatch* CJobResultColCtrl::GetZimgpCtl() { return bound(imgp_, "ZIMGP"); }

void CJobResultColCtrl::SetZscanCtl(IDispatch* control) {
  bind(scan_, control, zctl::CLSID_ZScan, "ZscanCtl");
  // bind raises on a wrong class, so the old link is dropped only once the slot has changed; a
  // null control leaves no link at all.
  scan_events_.disconnect();
  if (control != nullptr) {
    scan_events_.connect(control, kScanEvents, [this](DISPID id, DISPPARAMS*) { return scan_event(id); });
  }
}
void CJobResultColCtrl::SetZformCtl(IDispatch* control) { bind(form_, control, zctl::CLSID_ZForm, "ZformCtl"); }
void CJobResultColCtrl::SetZimgpCtl(IDispatch* control) { bind(imgp_, control, zctl::CLSID_ZImgp, "ZimgpCtl"); }

// A failure inside an event goes back to the scan control as the event's
// result; it reports nothing of it.
HRESULT CJobResultColCtrl::scan_event(DISPID id) {
  try {
    switch (id) {
      case kBatchStart: OnBatchStart(); break;
      // Preview suppresses page ends and display updates here, while a batch start still runs
      // because OnBatchStart tests preview_ itself.
      case kPageEnd: if (!preview_) OnPageEnd(); break;
      case kPageDone:
      case kBatchEnd: if (!preview_) UpdateDisplay(); break;
      default: break;
    }
    return S_OK;
  } catch (const zwin::com::AutomationError&) {
    return DISP_E_EXCEPTION;
  } catch (const CException&) {
    return E_FAIL;
  }
}

// --- The records ---------------------------------------------------------------

IDispatch* CJobResultColCtrl::Item(VARIANT index) {
  IDispatch* found = results().Item(index);
  found->AddRef();
  return found;
}

LONG CJobResultColCtrl::GetCount() { return results().Count(); }

void CJobResultColCtrl::SetCount(LONG) {
  // Both paths raise: 382 at design time, 393 at run time. The value passed in is ignored.
  if (!AmbientUserMode()) ThrowError(kRunTime | kSetNotPermitted, "Property is read-only");
  ThrowError(kRunTime | kSetNotPermittedAtRunTime, "Set not permitted at run time");
}

void CJobResultColCtrl::SetFilePathStub(LPCSTR stub) {
  file_path_stub_ = stub != nullptr ? stub : "";
  SetModifiedFlag(TRUE);
}

// Closes the record's mapping (when it has one) and drops the record.
void CJobResultColCtrl::close_and_remove(const VARIANT& index) {
  // The handle is read while the record is still in the collection. An index that finds nothing
  // raises here, before anything is closed or removed.
  const LONG handle = results().Item(index)->record().dib_map_handle;
  if (handle != 0) CloseHandle(static_cast<HANDLE>(handle));
  results().Remove(index);
}

// Any failure (a position or key the collection does not hold) ends the
// removal silently.
VARIANT CJobResultColCtrl::Remove(VARIANT index) {
  VARIANT nothing;
  VariantInit(&nothing);
  try {
    close_and_remove(index);
    UpdateDisplay();
  } catch (const zwin::com::AutomationError&) {
  }
  return nothing;
}

void CJobResultColCtrl::RemoveAll() {
  if (results_ == nullptr) return;
  VARIANT first;
  VariantInit(&first);
  first.vt = VT_I4;
  first.lVal = 1;
  // Position 1 is removed each time because the later elements move up: with three records, the
  // old second and third each become the first in turn.
  for (LONG n = results_->Count(); n > 0; --n) close_and_remove(first);
}

// --- The face ------------------------------------------------------------------

std::unique_ptr<zf::Form> CJobResultColCtrl::CreateFace(HWND parent, int width, int height) {
  return std::make_unique<StatusFace>(parent, width, height);
}

void CJobResultColCtrl::OnFaceCreated() {
  auto* face = static_cast<StatusFace*>(Face());
  // The captions may have changed before there was a face, so a new face starts from the stored
  // ones.
  face->lblCount.SetCaption(count_caption_);
  face->lblFilename.SetCaption(filename_caption_);
}

void CJobResultColCtrl::UpdateDisplay() {
  try {
    count_caption_ = "Page Number:  " + std::to_string(page_counter());
    const LONG count = results().Count();
    if (count > 0) {
      VARIANT last;
      VariantInit(&last);
      last.vt = VT_I4;
      last.lVal = count;
      filename_caption_ = results().Item(last)->record().file_name;
    } else {
      filename_caption_.assign(1, '-');  // (a literal here trips a false -Wrestrict of g++ 12)
    }
    // Without a face only the stored captions change. With one, UpdateWindow paints at once
    // instead of waiting for the message loop.
    if (auto* face = static_cast<StatusFace*>(Face())) {
      face->lblCount.SetCaption(count_caption_);
      face->lblFilename.SetCaption(filename_caption_);
      UpdateWindow(face->hwnd());
    }
  } catch (const zwin::com::AutomationError& error) {
    const std::string text = "Error = " + std::to_string(error.id) + "\r\n" + error.text;
    MessageBoxA(GetHwnd(), text.c_str(), "Error in ZJobResultCol.UpdateDisplay()", MB_OK);
  }
}
