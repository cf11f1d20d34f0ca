#pragma once
// CZivraTimerWnd: a hidden window that runs one window timer at a time for
// a control's asynchronous work, with pointer slots that the timer
// procedure reads to reach its control.
//
// The window class "Zvr:<instance>:<id>:<slots>" (lower-case hexadecimal) is
// registered once per library instance, id and slot count, with 4 × slots +
// 4 extra window bytes: byte 0 names the object and byte 4 × (n + 1) slot
// n. Both hold handle-table tokens, so a window whose object is gone (or a
// slot whose pointer was replaced) names nothing.

#include <string>

#include "windows.h"

class CZivraTimerWnd {
 public:
  // Raises the framework's resource exception (COleException
  // E_OUTOFMEMORY) when the class cannot be registered or the window made.
  CZivraTimerWnd(UINT id, UINT slots);
  ~CZivraTimerWnd();
  CZivraTimerWnd(const CZivraTimerWnd&) = delete;
  CZivraTimerWnd& operator=(const CZivraTimerWnd&) = delete;

  // FALSE when n is not below the slot count.
  BOOL SetSlot(UINT n, void* pointer);
  // FALSE when n is not below the slot count or `out` is null.
  BOOL GetSlot(UINT n, void** out) const;
  // The object whose window it is, null for any other window.
  static CZivraTimerWnd* FromHandle(HWND window);

  // Stops the active timer, starts `timer` on the window and makes it the
  // active one; the system's timer id, 0 when it gives none.
  UINT_PTR StartTimer(UINT_PTR timer, UINT interval, TIMERPROC procedure);
  // Stops the timer when it is the active one; otherwise nothing.
  void StopTimer(UINT_PTR timer);
  UINT_PTR SetTimer(UINT_PTR timer, UINT interval, TIMERPROC procedure);
  BOOL KillTimer(UINT_PTR timer);

  HWND GetSafeHwnd() const { return window_; }
  const std::string& ClassName() const { return class_name_; }
  UINT_PTR ActiveTimer() const { return active_; }

 private:
  HWND window_ = 0;
  std::string class_name_;
  UINT slots_ = 0;
  UINT_PTR active_ = 0;
  HANDLE token_ = 0;
};
