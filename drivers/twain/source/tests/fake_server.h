#pragma once
// A scanning server of the tests' own, offered in the test process under
// the server's ProgID: its methods answer as the test chooses, its scan
// control keeps properties by dispatch id, and both record what they are
// asked. The data source reaches them through COM as it reaches the real
// server.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "windows.h"

namespace twaintest {

// An IDispatch whose Invoke is a function of the test's.
class FakeDispatch : public IDispatch {
 public:
  using Handler = std::function<HRESULT(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error)>;
  explicit FakeDispatch(Handler handler) : handler_(std::move(handler)) {}
  virtual ~FakeDispatch() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }  // owned by the test
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                      UINT*) override {
    return handler_(id, flags, params, result, error);
  }
  ULONG refs = 1;

 private:
  Handler handler_;
};

// The server window's scan control.
struct FakeScanControl {
  FakeScanControl();
  std::map<DISPID, double> values;
  std::vector<std::pair<DISPID, std::string>> puts;  // every put, its value as text
  FakeDispatch dispatch;
};

class FakeServer {
 public:
  FakeServer();
  ~FakeServer();

  // Offers the server's class in this process under its ProgID.
  void Offer();
  void Withdraw();

  // The methods called, by name, in order.
  std::vector<std::string> calls;
  // Answers of the three Boolean steps.
  bool initialize_form = true, reserve = true, settings = true;
  // A method (by name) that raises an automation error with this text.
  std::string raising, raised_text = "The scanner is in use by another program";
  // The arguments of BadTriplet calls.
  std::vector<std::vector<LONG>> bad_triplets;
  FakeScanControl control;
  FakeDispatch job_results;
  FakeDispatch dispatch;
  IDispatch* callback = nullptr;  // held between Set_Up_COM_Server and Cleanup_COM_Server
  ULONG objects_made = 0;

 private:
  HRESULT Invoke(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error);
  IClassFactory* factory_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace twaintest
