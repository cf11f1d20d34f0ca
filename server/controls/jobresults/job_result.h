#pragma once
// ZJobResult: the record of one page handed over. A plain set of
// properties; the control fills it at the page's end and the host reads it.

#include <string>

#include "windows.h"

namespace zjobresults {

struct PageRecord {
  std::string key;
  LONG class_debug_id = 0;
  SHORT image_index = 0;
  std::string file_name;  // may hold NULs: "ZIVRAXXX" and its NUL
  std::string file_format;
  LONG file_compression = 0;
  LONG image_width = 0;
  LONG image_height = 0;
  BOOL image_front = FALSE;
  SHORT image_horz_dpi = 0;
  SHORT image_vert_dpi = 0;
  LONG dib_map_handle = 0;
  LONG dib_map_dib_size = 0;
};

class JobResult final : public zwin::com::Dispatchable<JobResult, IDispatch> {
 public:
  // A new record with the next serial number of the library; throws the
  // overflow error (6) once the serial numbers are used up.
  static JobResult* Create();

  PageRecord& record() { return record_; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

 private:
  explicit JobResult(LONG serial);
  ~JobResult() = default;
  ULONG refs_ = 1;
  PageRecord record_;
};

// The library's serial counter (for tests that reach its end).
LONG& serial_counter();

}  // namespace zjobresults
