// CZivraTimerWnd: the hidden timer window of the scan and print controls.

#include "zctl/timer_wnd.h"

#include <cstdio>

#include "zctl/ocx_base.h"

namespace {

// Handle-table kind of timer window objects (their windows' byte 0).
constexpr uint32_t kTimerWindowKind = ZWIN_KIND_LIBRARY_FIRST + 0x60;

LONG token_value(HANDLE token) { return static_cast<LONG>(token); }
HANDLE token_of(LONG value) { return static_cast<HANDLE>(value); }

// Bytes 0 to 3 hold the object's own token, so slot 0 starts at 4 and slot 2 at 12.
int slot_offset(UINT n) { return static_cast<int>(4 * (n + 1)); }

}  // namespace

// The slot count is part of the class name, so windows share a class only when their extra bytes
// are equally large.
CZivraTimerWnd::CZivraTimerWnd(UINT id, UINT slots) : slots_(slots) {
  HINSTANCE instance = CZivraOcx::LibraryInstance();
  char name[64];
  std::snprintf(name, sizeof name, "Zvr:%x:%x:%x", static_cast<unsigned>(instance), id,
                slots);
  class_name_ = name;
  WNDCLASSA existing{};
  // A class left by an earlier window is used again, since registering the same name twice fails.
  if (!GetClassInfoA(instance, name, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // With 3 slots this is 16 bytes, and the last slot takes 12 to 15.
    wc.cbWndExtra = static_cast<int>(4 * slots + 4);
    wc.hInstance = instance;
    wc.lpszClassName = name;
    if (RegisterClassA(&wc) == 0) AfxThrowOleException(E_OUTOFMEMORY);
  }
  window_ = CreateWindowExA(0, name, name, 0, 0, 0, 0, 0, 0, 0, instance, nullptr);
  if (window_ == 0) AfxThrowOleException(E_OUTOFMEMORY);
  // Registered only once the window exists: the destructor does not run after a throw above, so a
  // token made earlier would stay behind.
  token_ = zwin_handle_register(kTimerWindowKind, this);
  SetWindowLongA(window_, 0, token_value(token_));
}

// The slots are cleared before the window goes, because their tokens are kept in its extra bytes.
CZivraTimerWnd::~CZivraTimerWnd() {
  StopTimer(active_);
  for (UINT n = 0; n < slots_; ++n) SetSlot(n, nullptr);
  if (token_ != 0) zwin_handle_unregister(token_, kTimerWindowKind);
  if (window_ != 0) DestroyWindow(window_);
}

// A null pointer empties the slot.
BOOL CZivraTimerWnd::SetSlot(UINT n, void* pointer) {
  if (n >= slots_) return FALSE;
  // The slot holds a token of the pointer; the one it held before ends.
  const HANDLE old = token_of(GetWindowLongA(window_, slot_offset(n)));
  if (old != 0) zwin_handle_unregister(old, ZWIN_KIND_POINTER);
  const HANDLE token = pointer != nullptr ? zwin_handle_register(ZWIN_KIND_POINTER, pointer) : 0;
  SetWindowLongA(window_, slot_offset(n), token_value(token));
  return TRUE;
}

// TRUE says that the index is in range, not that the slot is filled; on FALSE the output is left
// untouched.
BOOL CZivraTimerWnd::GetSlot(UINT n, void** out) const {
  if (n >= slots_ || out == nullptr) return FALSE;
  *out = zwin_handle_resolve(token_of(GetWindowLongA(window_, slot_offset(n))), ZWIN_KIND_POINTER);
  return TRUE;
}

CZivraTimerWnd* CZivraTimerWnd::FromHandle(HWND window) {
  if (window == 0 || !IsWindow(window)) return nullptr;
  return zwin::resolve<CZivraTimerWnd>(token_of(GetWindowLongA(window, 0)), kTimerWindowKind);
}

// Keeps one tracked timer: the previous one ends first, and a failed start leaves none active.
UINT_PTR CZivraTimerWnd::StartTimer(UINT_PTR timer, UINT interval, TIMERPROC procedure) {
  StopTimer(active_);
  const UINT_PTR started = ::SetTimer(window_, timer, interval, procedure);
  if (started != 0) active_ = timer;
  return started;
}

void CZivraTimerWnd::StopTimer(UINT_PTR timer) {
  if (active_ == 0 || timer != active_) return;
  ::KillTimer(window_, active_);
  active_ = 0;
}

// Leaves active_ alone, so KillTimer is its counterpart, not StopTimer.
UINT_PTR CZivraTimerWnd::SetTimer(UINT_PTR timer, UINT interval, TIMERPROC procedure) {
  return ::SetTimer(window_, timer, interval, procedure);
}

BOOL CZivraTimerWnd::KillTimer(UINT_PTR timer) { return ::KillTimer(window_, timer); }
