#pragma once
// The clean-up steps of the processing driver, in their fixed order: one
// entry a step, with its switch, its work, what it clears when it does not
// run and the property that gets its elapsed milliseconds.

#include <span>

#include "process_run.h"

namespace imglib::process {

struct ProcessStep {
  const char* name;
  bool (*wanted)(const ProcessRun&);
  ZERR (*run)(const ProcessRun&);
  void (*skipped)(const ProcessRun&);  // null: nothing to clear
  DWORD time;                          // 0: the step keeps no time
};

// The steps in the order they run.
std::span<const ProcessStep> process_steps();

// Runs the wanted steps of `steps` in order, timing each; the first failure
// ends the run with its status.
ZERR run_steps(std::span<const ProcessStep> steps, const ProcessRun& run);

}  // namespace imglib::process
