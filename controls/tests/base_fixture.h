#pragma once
// In-process helpers of the base's tests: a bare control on the base, a
// recorder in front of the base's entry table, and the error a call raises.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "windows.h"
#include "zctl/ocx_base.h"
#include "zctl/services.h"

namespace zctltest {

// A control with an empty interface; `engine` is its engine handle.
class BareCtrl final : public CZivraOcx {
 public:
  HANDLE engine = 0;
  HANDLE GetEngineHandle() override { return engine; }
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  HRESULT GetClassID(LPCLSID clsid) override {
    *clsid = CLSID_NULL;
    return S_OK;
  }
};

// Owns one reference of a new bare control.
struct BareHolder {
  BareCtrl* control = new BareCtrl;
  ~BareHolder() { control->Release(); }
  BareCtrl* operator->() const { return control; }
};

// The error number (low 16 bits of the scode) and text `f` raises; number
// 0 when it raises nothing.
struct Raised {
  LONG number = 0;
  SCODE scode = 0;
  std::string text;
};
inline Raised raised(const std::function<void()>& f) {
  Raised r;
  try {
    f();
  } catch (const COleDispatchException& e) {
    r.scode = e.m_scError;
    r.number = static_cast<LONG>(e.m_scError & 0xFFFF);
    r.text = e.m_strDescription;
  }
  return r;
}

// Records the base's calls of its entries; each entry may be given an
// answer, else the real entry runs. Puts the real table back when it goes.
class Recorder {
 public:
  struct Dialog {
    HWND parent;
    HANDLE handle;
    LONG number;
    LPARAM argument;
    std::string title, version, product;
    DWORD units;
  };
  std::vector<std::string> calls;  // "get ID SELECTOR", "set ID INDEX SIZE", "log TEXT", "err TEXT STATUS"
  std::vector<Dialog> dialogs;
  ZERR dialog_answer = 0;

  Recorder() {
    current() = this;
    ZivraOcxServices& s = zctl::Services();
    s.get = [](HANDLE h, DWORD id, LONG sel, DWORD size, void* buffer) -> ZERR {
      current()->calls.push_back("get " + hex(id) + " " + std::to_string(sel));
      return zctl::DefaultServices().get(h, id, sel, size, buffer);
    };
    s.set = [](HANDLE h, DWORD id, LONG sel, DWORD size, DWORD_PTR value) -> ZERR {
      current()->calls.push_back("set " + hex(id) + " " + std::to_string(sel) + " " + std::to_string(size));
      return zctl::DefaultServices().set(h, id, sel, size, value);
    };
    s.log_msg = [](LPCSTR text) -> ZERR {
      current()->calls.push_back(std::string("log ") + text);
      return 0;
    };
    s.log_err = [](LPCSTR text, ZERR status) -> ZERR {
      current()->calls.push_back(std::string("err ") + text + " " + std::to_string(status));
      return 0;
    };
    s.present_dialog = [](HWND parent, HANDLE handle, LONG number, LPARAM argument, LPCSTR title, LPCSTR version,
                          LPCSTR product, DWORD units) -> ZERR {
      current()->dialogs.push_back({parent, handle, number, argument, title, version, product, units});
      return current()->dialog_answer;
    };
  }
  ~Recorder() {
    zctl::Services() = zctl::DefaultServices();
    current() = nullptr;
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  static Recorder*& current() {
    static Recorder* r = nullptr;
    return r;
  }
  static std::string hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }
};

}  // namespace zctltest
