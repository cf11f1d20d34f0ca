/*
 * Lets a test drive the control by property name and see what reached its engine. A get or put
 * goes through the form's IDispatch into the control, which calls its service table; FakeSession
 * has replaced entries there with functions that find the live session through one static pointer
 * and use its maps. Because of that pointer only one session may be installed at a time. SetUp
 * registers the library, create() must come before object() or session(), and the session has to
 * go before the form.
 */
#pragma once
// The image-processing control sited in a form of the container, with a
// session of its own standing in front of the library's scanning-API
// entries: every setting answers from a table the test fills (capable,
// value 0 unless told otherwise), and every write is recorded.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"
#include "imgp_ctrl.h"
#include "test_files.h"
#include "win/ocx.h"
#include "windows.h"
#include "zv/container/form.h"

namespace zimgptest {

using zctltest::Answer;
using zctltest::bool_value;
using zctltest::call_export;
using zctltest::float_value;
using zctltest::invoke;
using zctltest::long_value;
using zctltest::short_value;
using zctltest::text_value;

// One setting of the stand-in session.
struct Setting {
  LONG value = 0;
  // Returned by get_cap and by a read with selector -1; 0 makes the setting incapable.
  LONG cap = 1;
  // When not 0, get_cap returns this as its status and leaves the buffer untouched.
  ZERR cap_status = 0;
  LONG minimum = 0;
  LONG maximum = 0;
  // Decides both directions: a read copies text, and a write takes its value as a pointer to
  // characters.
  bool is_text = false;
  std::string text;
  std::map<LONG, LONG> at;  // results by selector 1, 2 ...
  std::map<LONG, std::string> text_at;
};

// A text write is recorded with value 0, a numeric one with an empty text.
struct Write {
  DWORD id;
  LONG value;
  std::string text;
};

// The handle create() lends to the control; the replaced get and set entries answer any other with
// -22.
constexpr HANDLE kSession = 7;
constexpr DWORD kReserved = 0x10010032;

class FakeSession {
 public:
  // The lambdas capture nothing, so that they convert to the table's plain function pointers;
  // current() gives them the object.
  explicit FakeSession(CZivraOcx& control) : table_(control.GetServices()), real_(table_) {
    current() = this;
    settings[kReserved].value = 1;
    settings[0x1001004A].value = 1;  // board[0].bScanResv
    settings[0x10010029].is_text = true;
    settings[0x10010029].text = "HELV2P08.BFF";
    for (DWORD id : {0x100E0967u, 0x100E0968u, 0x100A0013u}) settings[id].is_text = true;
    settings[0x100E0969].maximum = 72;
    table_.get = [](HANDLE h, DWORD id, LONG selector, DWORD size, void* buffer) {
      return current()->read(h, id, selector, size, buffer);
    };
    table_.get_setting = [](HANDLE h, DWORD id, void* buffer, DWORD size) {
      return current()->read(h, id, 0, size, buffer);
    };
    // Does not go through read(), since only here can a query fail with the setting's own
    // cap_status.
    table_.get_cap = [](HANDLE h, DWORD id, void* buffer, DWORD size) -> ZERR {
      ++current()->calls;
      if (h != kSession) return -22;
      Setting& s = current()->settings[id];
      if (s.cap_status != 0) return s.cap_status;
      std::memcpy(buffer, &s.cap, std::min<DWORD>(size, 4));
      return 0;
    };
    // The selector is dropped, so a write for any selector lands in the setting's main value.
    table_.set = [](HANDLE h, DWORD id, LONG, DWORD size, DWORD_PTR value) {
      return current()->write(h, id, size, value);
    };
    table_.set_setting = [](HANDLE h, DWORD id, DWORD_PTR value, DWORD size) {
      return current()->write(h, id, size, value);
    };
    // Shows nothing and records the dialog's number. It does not add to calls.
    table_.present_dialog = [](HWND, HANDLE, LONG number, LPARAM, LPCSTR, LPCSTR, LPCSTR, DWORD) -> ZERR {
      current()->dialogs.push_back(number);
      return current()->dialog_status;
    };
  }
  ~FakeSession() {
    table_ = real_;
    current() = nullptr;
  }
  FakeSession(const FakeSession&) = delete;
  FakeSession& operator=(const FakeSession&) = delete;

  // The last value written to a setting; -999 when none was.
  LONG written(DWORD id) const {
    // Searched from the newest back, so after writes of 1 and then 0 the answer is 0. A text write
    // also gives 0; its words are in writes or settings.
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
      if (it->id == id) return it->value;
    }
    return -999;
  }
  void incapable(std::initializer_list<DWORD> ids) {
    for (DWORD id : ids) settings[id].cap = 0;
  }

  // Looking up an id not seen before creates its entry with the defaults: capable, value 0.
  std::map<DWORD, Setting> settings;
  std::vector<Write> writes;
  std::vector<LONG> dialogs;
  ZERR dialog_status = 0;
  // Counts reads, writes and capability queries, including those refused for a wrong handle.
  int calls = 0;

 private:
  static FakeSession*& current() {
    static FakeSession* session = nullptr;
    return session;
  }
  ZERR read(HANDLE h, DWORD id, LONG selector, DWORD size, void* buffer) {
    ++calls;
    if (h != kSession) return -22;
    Setting& s = settings[id];
    // A negative selector falls through to the numbers, so a text setting still answers for its
    // capability and limits.
    if (s.is_text && selector >= 0) {
      const std::string& t = selector == 0 ? s.text : s.text_at[selector];
      // Clearing first and copying at most size - 1 bytes keeps the text terminated:
      // "HELV2P08.BFF" in 8 bytes becomes "HELV2P0". The size must be at least 1.
      std::memset(buffer, 0, size);
      std::memcpy(buffer, t.data(), std::min<size_t>(t.size(), size - 1));
      return 0;
    }
    // Selector 0 is the value, -1 the capability, -3 the minimum and -4 the maximum. Any other is
    // looked up in at, which gives 0 when the test stored nothing there.
    LONG v = selector == 0 ? s.value : selector == -1 ? s.cap : selector == -3 ? s.minimum
             : selector == -4 ? s.maximum : s.at[selector];
    // A two-byte caller gets the low word: -4 is copied as 0xFFFC, which reads as -4 again in a
    // SHORT.
    if (size == 2) {
      const WORD w = static_cast<WORD>(v);
      std::memcpy(buffer, &w, 2);
    } else {
      std::memcpy(buffer, &v, std::min<DWORD>(size, 4));
    }
    return 0;
  }
  ZERR write(HANDLE h, DWORD id, DWORD size, DWORD_PTR value) {
    ++calls;
    if (h != kSession) return -22;
    Setting& s = settings[id];
    if (s.is_text) {
      s.text = reinterpret_cast<const char*>(value);
      writes.push_back({id, 0, s.text});
    } else {
      // Cut to 32 bits before the sign is applied, so 0xFFFFFFFC is kept as -4 whatever the width
      // of DWORD_PTR.
      s.value = static_cast<LONG>(static_cast<DWORD>(value));
      writes.push_back({id, s.value, ""});
    }
    (void)size;
    return 0;
  }

  ZivraOcxServices& table_;
  // Copied from table_ in the initializer list, so it must stay declared after table_ and be
  // filled before the constructor body replaces the entries.
  ZivraOcxServices real_;
};

class ImgpForm : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file("C:\\ZIVRA\\keep", "");
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      "[ErrorLog]\r\nFilename=C:\\ZIVRA\\zivra.log\r\nRethrowError=LogOnly\r\n");
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = LoadLibraryA(ZV_ZIMGP);
    ASSERT_NE(library_, 0u);
    ASSERT_EQ(call_export(library_, "DllRegisterServer"), S_OK);
    form_ = std::make_unique<zv::container::Form>(300, 200);
  }
  void TearDown() override {
    // The session restores the table while the control still exists, and the form lets go of the
    // control before its library is freed.
    session_.reset();
    form_.reset();
    FreeLibrary(library_);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  // The control at run time (or in design mode), its session installed and
  // lent to it as a scan control lends its own.
  void create(bool run = true, const std::vector<zv::container::Property>* bag = nullptr, bool bind = true) {
    form_->set_user_mode(run ? TRUE : FALSE);
    ASSERT_EQ(form_->create("Imgp1", "ZIMGP.ZImgpCtrl.1", RECT{10, 10, 28, 28}, bag), S_OK);
    // Reset session_ before calling create() again. The assignment builds the new session first,
    // and the old one's destructor would then restore the table and clear current() beneath it.
    session_ = std::make_unique<FakeSession>(object());
    if (bind) object().Engine = kSession;
  }
  // Both references are given back before returning, so the result is good only while the form
  // keeps the control.
  CZImgpCtrl& object() {
    IDispatch* d = form_->control("Imgp1");
    IUnknown* unknown = nullptr;
    d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    auto* c = static_cast<CZImgpCtrl*>(COleControl::FromUnknown(unknown));
    unknown->Release();
    d->Release();
    return *c;
  }
  FakeSession& session() { return *session_; }

  struct Held {
    IDispatch* d = nullptr;
    // Every Held releases its pointer, so one must not be copied; control() builds it in place for
    // the caller.
    ~Held() {
      if (d != nullptr) d->Release();
    }
    operator IDispatch*() const { return d; }
  };
  Held control() { return Held{form_->control("Imgp1")}; }

  LONG get(const char16_t* name, VARIANT* out = nullptr, std::vector<VARIANT> args = {}) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYGET, std::move(args));
    if (out != nullptr) {
      // Overwrites out without freeing what it held. The copy belongs to the caller, who clears
      // it.
      VariantInit(out);
      VariantCopy(out, &a.result);
    }
    return a.number();
  }
  LONG number(const char16_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v{};
    EXPECT_EQ(get(name, &v, std::move(args)), 0) << zwin::wide_to_ansi(name);
    // VARIANT_TRUE is -1, so a boolean is turned into 1 or 0 here.
    const LONG n = v.vt == VT_I2 ? v.iVal : v.vt == VT_BOOL ? (v.boolVal != 0 ? 1 : 0) : v.lVal;
    VariantClear(&v);
    return n;
  }
  float real(const char16_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v{};
    EXPECT_EQ(get(name, &v, std::move(args)), 0) << zwin::wide_to_ansi(name);
    return v.fltVal;
  }
  std::string text(const char16_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v{};
    EXPECT_EQ(get(name, &v, std::move(args)), 0) << zwin::wide_to_ansi(name);
    // The characters are copied out before VariantClear frees the BSTR. A result of another type
    // gives an empty string.
    std::string s = v.vt == VT_BSTR ? zwin::com::ansi_from_bstr(v.bstrVal) : "";
    VariantClear(&v);
    return s;
  }
  LONG put(const char16_t* name, VARIANT value) {
    Held c = control();
    Answer a;
    invoke(a, c, name, DISPATCH_PROPERTYPUT, {value});
    return a.number();
  }
  // Putting Action runs it, so the number returned is the error the action itself raised, or 0.
  LONG action(SHORT value) { return put(u"Action", short_value(value)); }

  std::unique_ptr<zv::container::Form> form_;
  std::unique_ptr<FakeSession> session_;
  HMODULE library_ = 0;
};

}  // namespace zimgptest
