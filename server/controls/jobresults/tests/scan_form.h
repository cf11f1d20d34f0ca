#pragma once
// A form with a real scan control on the simulated board (its feeder holds
// small bitonal pages) and a page result collection bound to it, driven
// late-bound as the scanning server drives them.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"
#include "session.h"
#include "windows.h"
#include "zv/container/form.h"

namespace zjobtest {

class ScanForm : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `count` sheets into the feeder (before SetUp's board opens).
  int sheets_ = 1;
  // Module files of the session's chain (before SetUp).
  std::vector<std::string> chain_;
  // A member put on a control: 0 or the error number.
  LONG put(const std::string& control, const char16_t* name, VARIANT value);
  // An object put by reference ("Set"): 0 or the error number.
  LONG put_object(const std::string& control, const char16_t* name, IDispatch* object);
  // A read as a number (a Boolean as 1 or 0), or minus the error number.
  LONG number(const std::string& control, const char16_t* name, std::vector<VARIANT> args = {});
  // A call with its answer.
  void call(zctltest::Answer& a, const std::string& control, const char16_t* name, WORD flags,
            std::vector<VARIANT> args = {});
  // A property of the collection's record at `index`.
  void record(zctltest::Answer& a, LONG index, const char16_t* property);
  // Reserves the scanner and starts a batch (Action 4), which runs to its end.
  void scan();
  // The message boxes shown so far, "caption: text".
  std::vector<std::string> boxes_;
  // Handlers of the form's events, by "Control.Event".
  std::map<std::string, std::function<void()>> handlers_;
  std::unique_ptr<zdtest::SimulatedSession> session_;
  std::unique_ptr<zv::container::Form> form_;
  HMODULE scan_library_ = 0, results_library_ = 0;
};

inline VARIANT bool_value(bool on) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// Pointers into the collection library: its page counter and the DIB the
// last page end took.
LONG& page_counter(HMODULE library);
HGLOBAL last_dib(HMODULE library);

}  // namespace zjobtest
