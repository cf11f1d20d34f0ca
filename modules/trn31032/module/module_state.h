#pragma once
// Module-wide state (one per loaded module, not per instance). Messages come
// on one caller's thread at a time, so it is not guarded.

#include "win/types.h"
#include "zerr.h"

namespace trn {

struct ModuleState {
  HINSTANCE instance = 0;    // the module's library instance
  DWORD liveInstances = 0;
  bool spinRegistered = false;  // the dialog helpers' spin class, for the live instances
};

ModuleState& module_state();

// A new live instance: the first registers the spin class (its failure is
// returned and nothing is counted).
ZERR count_instance();
// An instance gone: the last releases the spin class.
void uncount_instance();

}  // namespace trn
