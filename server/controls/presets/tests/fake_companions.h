#pragma once
// Stand-ins for the scan and image-processing controls as the presets
// engine sees them: their INI actions write and read one key ("Marker") of
// the section they are pointed at, so a test sees which section each
// control read and wrote; the scan control's companion slots keep what is
// put into them (an object as its default value).

#include <atomic>
#include <string>
#include <vector>

#include "windows.h"

namespace presets_test {

class FakeControl : public IDispatch {
 public:
  enum Kind { kScan, kImgp };
  explicit FakeControl(Kind kind);
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                      UINT*) override;

  Kind kind;
  std::string file, section;
  std::string marker;               // what the last read found, or what the next write writes
  std::vector<std::string> log;     // "read SECTION" / "write SECTION"
  bool scan_without_set = false;
  LONG image_proc = 0, form_proc = 0;
  bool fail_actions = false;        // the INI actions raise 20022

 private:
  virtual ~FakeControl() = default;
  std::atomic<ULONG> refs_{1};
};

}  // namespace presets_test
