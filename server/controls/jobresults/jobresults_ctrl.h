#pragma once
// ZJobResultCol: turns every page that a bound scan control finishes into a
// page record and hands the page's bitmap to another process through the
// named mapping "ZIVRAXXX" (DibMap). A small face shows the page counter
// and the name under which the last page went.

#include <memory>
#include <string>

#include "control_link.h"
#include "job_results.h"
#include "win/forms.h"
#include "windows.h"

class CJobResultColCtrl final : public zwin::forms::UserControl {
 public:
  CJobResultColCtrl();
  ~CJobResultColCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;

  // Stored flags that nothing reads.
  void SetHDIBFromZScanEnable(BOOL on) { dib_from_scan_ = on; }
  void SetWriteFileToDiskEnable(BOOL on) { write_file_ = on; }
  void SetPreviewMode(BOOL on) { preview_ = on; }
  // The bound controls; a get with none bound raises "... not connected".
  IDispatch* GetZscanCtl();
  void SetZscanCtl(IDispatch* control);
  IDispatch* GetZformCtl();
  void SetZformCtl(IDispatch* control);
  IDispatch* GetZimgpCtl();
  void SetZimgpCtl(IDispatch* control);
  // The records.
  IDispatch* Item(VARIANT index);
  LONG GetCount();
  void SetCount(LONG count);
  std::string GetFilePathStub() { return file_path_stub_; }
  void SetFilePathStub(LPCSTR stub);
  VARIANT Remove(VARIANT index);
  void RemoveAll();

  // The face's two changing captions, as last refreshed.
  const std::string& count_caption() const { return count_caption_; }
  const std::string& filename_caption() const { return filename_caption_; }

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class StatusFace;
  struct Bound {
    IDispatch* object = nullptr;
    void release();
  };
  zjobresults::JobResults& results();
  void bind(Bound& slot, IDispatch* control, REFCLSID clsid, LPCSTR property);
  IDispatch* bound(const Bound& slot, LPCSTR kind);
  void release_bound();
  HRESULT scan_event(DISPID id);
  // The roads of the scan control's events (page_handoff.cpp).
  void OnPageEnd();
  void OnBatchStart();
  bool refuse_page_while_held();
  void hand_over(HGLOBAL dib, SHORT width, SHORT height, LONG horz, LONG vert, HANDLE* mapping, DWORD* size);
  void fill_record(zjobresults::PageRecord& record, HANDLE mapping, DWORD size);
  void abort_scan(const std::string& text);
  void UpdateDisplay();
  void close_and_remove(const VARIANT& index);

  BOOL dib_from_scan_ = FALSE, write_file_ = FALSE, preview_ = FALSE;
  std::string file_path_stub_;
  Bound scan_, form_, imgp_;
  zsrvctl::EventLink scan_events_;
  zjobresults::JobResults* results_ = nullptr;
  std::string count_caption_ = "Page Number:", filename_caption_;
  bool resetting_ = false;
};

// The page counter shared by every instance of the library.
LONG& page_counter();
// The DIB the last page end took from the scan control (freed by then).
HGLOBAL& last_page_dib();
