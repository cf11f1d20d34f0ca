#pragma once
// One transfer of settings between the control and its session: each step
// runs only while every earlier one succeeded, so the transfer ends at its
// first failing setting with that status (what went before stays done).

#include "windows.h"
#include "zctl/services.h"
#include "zerr.h"

namespace zscan {

class Transfer {
 public:
  explicit Transfer(HANDLE session) : session_(session), api_(zctl::Services()) {}

  ZERR status() const { return status_; }
  bool ok() const { return status_ == 0; }
  // Ends the transfer with a status of its own.
  void fail(ZERR status) {
    if (status_ == 0) status_ = status;
  }
  // A step that returns its own status.
  template <class F>
  void step(F&& body) {
    if (status_ == 0) status_ = body();
  }

  // A value of up to 4 bytes, passed by value.
  void set(DWORD id, DWORD value, DWORD width = 4) {
    if (status_ == 0) status_ = api_.set_setting(session_, id, value, width);
  }
  // A record or string by address with its byte count.
  void set_bytes(DWORD id, const void* data, DWORD size) {
    if (status_ == 0) status_ = api_.set_setting(session_, id, reinterpret_cast<DWORD_PTR>(data), size);
  }
  // A value of up to 4 bytes into `out`; `out` is left alone on failure.
  template <class T>
  void get(DWORD id, T& out, DWORD width = 4) {
    DWORD value = 0;
    if (status_ == 0) status_ = api_.get_setting(session_, id, &value, width);
    if (status_ == 0) out = static_cast<T>(width == 2 ? static_cast<WORD>(value) : value);
  }
  void get_bytes(DWORD id, void* data, DWORD size) {
    if (status_ == 0) status_ = api_.get_setting(session_, id, data, size);
  }
  template <class T>
  void get_cap(DWORD id, T& out, DWORD width = 4) {
    DWORD value = 0;
    if (status_ == 0) status_ = api_.get_cap(session_, id, &value, width);
    if (status_ == 0) out = static_cast<T>(width == 2 ? static_cast<WORD>(value) : value);
  }

  HANDLE session() const { return session_; }
  ZivraOcxServices& api() { return api_; }

 private:
  HANDLE session_;
  ZivraOcxServices& api_;
  ZERR status_ = 0;
};

}  // namespace zscan
