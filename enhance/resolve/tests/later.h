#pragma once
// Runs a test's step from inside a modal loop: a thread timer of the
// platform fires it `ms` later on the platform clock.

#include <functional>

#include "windows.h"

namespace resolvetest {

inline std::function<void()>& pending_step() {
  static std::function<void()> step;
  return step;
}

inline void later(UINT ms, std::function<void()> step) {
  pending_step() = std::move(step);
  SetTimer(0, 0, ms, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(0, id);
    auto run = std::move(pending_step());
    pending_step() = nullptr;
    if (run) run();
  });
}

}  // namespace resolvetest
