#pragma once
// Controls for the server's tests in place of the hosted ones: each answers
// every member by dispatch id, keeps what is put, writes each put, set by
// reference and call into one log shared by all, and lets a test answer a
// member (a value, or an error with any scode). The scan and
// image-processing doubles write their settings into the INI section their
// write action names, as the real controls' INI actions do.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_host.h"
#include "windows.h"

namespace relaytest {

struct Log {
  std::vector<std::string> entries;
  // The entries that start with `prefix`, in order.
  std::vector<std::string> starting(const std::string& prefix) const;
  bool has(const std::string& entry) const;
};

class RecordingControl final : public IDispatch {
 public:
  RecordingControl(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  ~RecordingControl();
  const std::string& name() const { return name_; }

  // A member's answer: the value to return, or an error thrown through
  // Fail. Runs for gets, puts (the put value in `value`) and calls.
  using Answer = std::function<void(WORD kind, const VARIANT* value, VARIANT* result)>;
  std::map<DISPID, Answer> answers;
  // Raises an automation error with this scode and text from an answer.
  struct Failure {
    SCODE scode;
    std::string text;
  };

  void SetLong(DISPID id, LONG value);
  void SetBool(DISPID id, bool value);
  void SetString(DISPID id, const std::string& value);
  LONG Long(DISPID id) const;
  std::string String(DISPID id) const;
  // The name of the control set by reference to `id` ("Nothing" for none).
  std::string Bound(DISPID id) const;
  // When it writes an INI section, the keys the double writes there.
  std::map<std::string, std::string> ini_keys{{"Written", "1"}};
  DISPID ini_file_id = 0, ini_section_id = 0, action_id = 0;
  SHORT write_action = 0;

  // IDispatch
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT*) override;

 private:
  std::string describe(const VARIANT& v) const;
  void write_ini_section();
  std::string name_;
  Log& log_;
  ULONG refs_ = 1;
  std::map<DISPID, VARIANT> values_;
};

// Text of a VARIANT for the log: numbers in decimal, text as it is,
// Booleans True/False, objects by their control's name.
std::string describe_value(const VARIANT& v);

// The hosted controls of the server's forms as recording controls, each
// found by its name.
class RecordingHost final : public relay::ControlHost {
 public:
  explicit RecordingHost(Log& log) : log_(log) {}
  ~RecordingHost() override {
    if (on_destroy) on_destroy(this);
  }
  std::function<void(RecordingHost*)> on_destroy;
  IDispatch* Create(zwin::forms::Surface& surface, const std::string& name, const std::string& progid, int left,
                    int top, int width, int height, bool visible) override;
  RecordingControl* Find(const std::string& name) const;
  // Set up each control of a name when it is made.
  std::map<std::string, std::function<void(RecordingControl&)>> prepare;

 private:
  Log& log_;
  std::vector<std::unique_ptr<RecordingControl, void (*)(RecordingControl*)>> controls_;
};

}  // namespace relaytest
