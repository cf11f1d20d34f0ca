// The library's one tracer, set up from [ZDB] when the library is loaded.

#include "tracer.h"

namespace zdb {

Tracer& process_tracer() {
  static Tracer tracer(read_debug_profile());
  return tracer;
}

namespace {
// Forces the set-up at load rather than at the first call, so a change of
// WIN.INI after the load is only seen through ZDBGetDebugProfile.
[[maybe_unused]] const Tracer& loaded = process_tracer();
}  // namespace

}  // namespace zdb
