// The scan control's Set Device Settings (Action 10) on a reserved scanner of
// the simulated board, beside a plain loop that makes the same scanning-API
// calls (as a recorder in front of the control's entries logged them) on the
// same session, in the same run: what the control adds to the transfer.
//   set_settings/ours    the put of Action 10 through IDispatch
//   set_settings/replay  the logged calls, one after another

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine_recorder.h"
#include "ratio_report.h"
#include "session.h"
#include "temp_root.h"
#include "win/ocx.h"
#include "windows.h"
#include "zrq310.h"
#include "zv/container/form.h"

namespace {

using zscantest::EngineCall;
using zscantest::EngineRecorder;

HRESULT put(IDispatch* d, const char16_t* name, VARIANT value) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  VariantClear(&value);
  return hr;
}

VARIANT short_value(SHORT v) {
  VARIANT a{};
  a.vt = VT_I2;
  a.iVal = v;
  return a;
}

struct Bench {
  std::unique_ptr<zdtest::SimulatedSession> board;
  std::unique_ptr<zv::container::Form> form;
  IDispatch* scan = nullptr;
  HANDLE session = 0;
  std::vector<EngineCall> calls;  // one Action 10 as the recorder saw it
};

CZivraOcx& control_of(IDispatch* d) {
  IUnknown* unknown = nullptr;
  d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  CZivraOcx* c = static_cast<CZivraOcx*>(COleControl::FromUnknown(unknown));
  unknown->Release();
  return *c;
}

Bench& bench() {
  static Bench b = [] {
    zbench::temp_root();
    Bench made;
    zdtest::SessionOptions options;
    options.open = false;
    options.reserve = false;
    made.board = std::make_unique<zdtest::SimulatedSession>(options);
    if (made.board->open() != 0) std::abort();
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryA(ZV_ZSCAN);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (reg == nullptr || reg() != S_OK) std::abort();
    made.form = std::make_unique<zv::container::Form>(300, 200);
    if (made.form->create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{10, 10, 38, 38}) != S_OK) std::abort();
    made.form->set_user_mode(TRUE);
    made.scan = made.form->control("Scan1");
    VARIANT desk{};
    desk.vt = VT_BSTR;
    desk.bstrVal = zwin::com::bstr_from_ansi("Desk");
    if (put(made.scan, u"DeviceAlias", desk) != S_OK) std::abort();
    if (put(made.scan, u"Action", short_value(1)) != S_OK) std::abort();
    made.session = control_of(made.scan).GetEngineHandle();
    EngineRecorder recorder(control_of(made.scan));
    if (put(made.scan, u"Action", short_value(10)) != S_OK) std::abort();
    made.calls = recorder.calls;
    return made;
  }();
  return b;
}

// One logged call made again on the session (the storage filter's on the
// control's storage session is the only call on another handle; it is
// made on the session too, where it fails as cheaply).
void replay(HANDLE session, const EngineCall& c) {
  BYTE buffer[256] = {};
  ZERR paper = 0;
  if (c.entry == "set") {
    const DWORD_PTR value = c.bytes.empty() ? c.value : reinterpret_cast<DWORD_PTR>(c.bytes.data());
    ZVSetSetting(session, c.id, value, c.width);
  } else if (c.entry == "get") {
    ZVGetSetting(session, c.id, buffer, c.width);
  } else if (c.entry == "cap") {
    ZVGetCap(session, c.id, buffer, c.width);
  } else if (c.entry == "rget") {
    ZRQ_Get(session, c.id, c.index, c.width, buffer);
  } else if (c.entry == "links") {
    ZVTaskSetDefaultLinks(session, c.index, static_cast<BOOL>(c.value));
  } else if (c.entry == "scanner_set") {
    ZVScannerSetSettings(session, &paper);
  } else if (c.entry == "special") {
    ZVSpecial(session);
  }
}

void set_settings_ours(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    if (put(b.scan, u"Action", short_value(10)) != S_OK) {
      state.SkipWithError("Action 10 failed");
      break;
    }
  }
}

void set_settings_replay(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    for (const EngineCall& c : b.calls) replay(b.session, c);
  }
  state.counters["calls"] = static_cast<double>(b.calls.size());
}

BENCHMARK(set_settings_ours)->Name("set_settings/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(set_settings_replay)->Name("set_settings/replay")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "replay"); }
