#pragma once
// A scan control on the simulated board with paper in its feeder, reserved
// on the control's own session, its events and the scanning-API calls of
// its jobs written into one log; a test may answer for the engine.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "job/scan_job.h"
#include "object/scan_ctrl.h"
#include "session.h"
#include "zrq/disk_jobs.h"
#include "zrq/tasks.h"
#include "zscan_fixture.h"

namespace zscantest {

// The log and the answers of the recorder in front of the job's entries.
struct JobRecorder {
  std::vector<std::string> log;
  // An entry's answer in place of the engine's (by entry name); without one
  // the engine answers.
  std::map<std::string, std::function<ZERR()>> answers;
  std::function<ZERR(HANDLE, ImageDesc, BOOL*)> image_store;
  std::function<void(ZVAnnotationRecord*, ZVEndorserRecord*)> scan_start_seen;
  std::function<ZERR(ImageDesc, ImageDesc)> image_copy;
  ImageDesc last_document_image = 0;
  bool fail_document_copy = false;
};

JobRecorder& recorder();

class ScanJobForm : public ZScanForm {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The feeder's sheets: `count` copies of one small bitonal page.
  static std::string feeder(int count);
  // Reserves the source ("Desk", or "Disk" with `disk`) with Action 1.
  void reserve(bool disk = false);
  CZScanCtrl& control();
  // Puts on Scan1 and answers the error number (0 when accepted).
  LONG set(const char16_t* property, VARIANT value) { return put("Scan1", property, value); }
  LONG get_long(const char16_t* property);
  LONG action(SHORT value) { return set(u"Action", short_value(value)); }
  // The events of Scan1, in the log, and a handler per event name.
  std::map<std::string, std::function<void(const zv::container::Event&)>> handlers_;
  std::vector<std::string>& log() { return recorder().log; }
  size_t count(const std::string& entry) const;
  std::string joined() const;

  int sheets_ = 2;
  std::map<std::string, std::string> slot_keys_;  // more keys of the board's slot
  bool disk_source_ = false;
  std::unique_ptr<zdtest::SimulatedSession> board_;
  zscan::JobEngine* engine_ = nullptr;
  zscan::JobEngine saved_{};
};

}  // namespace zscantest
