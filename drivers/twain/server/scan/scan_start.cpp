// A scan without the window starts once the server has answered the data
// source's request, from the thread's message loop, as a scan started with
// the window's buttons does: the data source's call returns at once and it
// takes each page as it comes, instead of holding every page of the batch
// until the call returns after it.

#include <utility>

#include "window/main_window.h"
#include "win/ui/messages.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace relay {

namespace {

constexpr UINT kStartScan = WM_APP + 0x152;

// The one start waiting (a server runs one window).
struct PendingStart {
  MainWindow* window = nullptr;
  bool batch = false;
};

PendingStart& Pending() {
  static PendingStart pending;
  return pending;
}

LRESULT CALLBACK StarterProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kStartScan) return DefWindowProcA(window, message, wparam, lparam);
  const PendingStart start = std::exchange(Pending(), PendingStart{});
  if (start.window != nullptr) start.window->StartScanNow(start.batch);
  return 0;
}

// A message-only window of the thread: its posted start keeps its place
// among the calls that come after it, which are served once the scan runs.
HWND Starter() {
  static const HWND starter = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StarterProc;
    wc.lpszClassName = "RelayScanStarter";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "RelayScanStarter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
  }();
  return starter;
}

}  // namespace

void MainWindow::StartScanLater(bool batch) {
  Pending() = PendingStart{this, batch};
  // Without a message to carry it the scan runs now, in the call.
  if (Starter() == 0 || !PostMessageA(Starter(), kStartScan, 0, 0)) {
    Pending() = PendingStart{};
    StartScanNow(batch);
  }
}

bool MainWindow::ScanStartPending() const { return Pending().window == this; }

void MainWindow::CancelScanStart() {
  if (Pending().window == this) Pending() = PendingStart{};
}

void MainWindow::StartScanNow(bool batch) {
  if (batch) {
    ScanBatch();
  } else {
    ScanSingle();
  }
}

}  // namespace relay
