#pragma once
// The elapsed milliseconds that the clean-up operations report through an
// optional out pointer, on the multimedia timer.

#include "win/time.h"

namespace imglib {

class Stopwatch {
 public:
  Stopwatch() : start_(timeGetTime()) {}
  DWORD elapsed() const { return timeGetTime() - start_; }
  // Writes the time so far when the caller asked for it.
  void report(DWORD* out) const {
    if (out != nullptr) *out = elapsed();
  }

 private:
  DWORD start_;
};

}  // namespace imglib
