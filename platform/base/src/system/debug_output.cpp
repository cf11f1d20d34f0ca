// Debug output: stderr on request, and a sink for tests.

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "win/system.h"
#include "win/testing.h"

namespace {

// Hands a debug string to the registered sink, if there is one, and also to stderr when
// ZIVRA_DEBUG_OUTPUT is set and not empty.
std::mutex sink_mutex;
ZwinDebugSink sink = nullptr;
void* sink_context = nullptr;

}  // namespace

extern "C" {

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(sink_mutex);
    // Runs with the mutex held, so a sink must not call either function of this interface:
    // std::mutex is not recursive.
    if (sink != nullptr) sink(text, sink_context);
  }
  const char* route = std::getenv("ZIVRA_DEBUG_OUTPUT");
  if (route != nullptr && *route != '\0') std::fputs(text, stderr);
}

void zwin_test_debug_output_sink(ZwinDebugSink new_sink, void* context) {
  std::lock_guard<std::mutex> lock(sink_mutex);
  sink = new_sink;
  sink_context = context;
}

}  // extern "C"
