// The exception resolution plug-in in the test's process: a hub of the
// test's that answers the scanner status from a script and records what the
// plug-in writes, the trap table from a table server, the platform's test
// clock and its recorded message boxes. The window's buttons are pressed as
// a person would, from inside the modal Show (a thread timer or the poll's
// own status read).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auto_resolve_class.h"
#include "error_trap.h"
#include "later.h"
#include "table_server.h"
#include "test_files.h"
#include "win/codepage.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace {

namespace zf = zwin::forms;
namespace za = zwin::automation;
using osprey::resolve::AutoResolveClass;

// A hub that answers ScannerStatus from a script and records SetSetting.
class ScriptedHub final : public IOspreyAll {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Only counts: the hub is a member of the fixture and is never deleted through its references.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP UpdateAll() override { return S_OK; }
  STDMETHODIMP Attach(IDispatch*) override { return S_OK; }
  STDMETHODIMP Detach(IDispatch*) override { return S_OK; }
  // Only ScannerStatus reads are counted and scripted; other settings succeed with an empty
  // variant. on_read runs before the outcome is chosen, so a test can press a button or change the
  // script from inside the read.
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG, LONG, VARIANT* result) override {
    VariantInit(result);
    if (id != Osprey_SettingID_ScannerStatus) return S_OK;
    const size_t read = reads++;
    if (on_read) on_read(read);
    if (fail_reads) return E_FAIL;
    result->vt = VT_I4;
    // The index is clamped to the last entry: with {196570, 0}, read 0 gives 196570 and reads 1, 2
    // and later give 0. An empty script reports no error.
    result->lVal = statuses.empty() ? 0 : statuses[std::min(read, statuses.size() - 1)];
    return S_OK;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG, LONG) override {
    // The type is kept beside the value so that show() can check that the code was written as 16
    // bits.
    written.push_back({id, value->vt, value->vt == VT_I2 ? value->iVal : value->lVal});
    return S_OK;
  }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Serialize(SHORT) override { return S_OK; }
  STDMETHODIMP Initialize(IDispatch*) override { return S_OK; }
  STDMETHODIMP Show(eOsprey_ShowMode, LONG, VARIANT) override { return S_OK; }
  STDMETHODIMP Terminate() override { return S_OK; }

  struct Write {
    LONG id;
    VARTYPE vt;
    LONG value;
  };
  ULONG refs = 1;
  std::vector<LONG> statuses;  // the last repeats
  bool fail_reads = false;
  size_t reads = 0;
  std::function<void(size_t read)> on_read;
  std::vector<Write> written;
};

// Sets up a fake clock, recorded message boxes and three traps. A test calls initialize(),
// arranges the button press through hub.on_read or later(), then calls show(), which blocks until
// the window closes.
class AutoResolve : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    zwin_test_clock_set(5'000'000);
    zwin_test_message_box_policy(&AutoResolve::record_box, this);
    // Action 8 is AutoResolve, 16 Intervention and 2 Return. The jam therefore opens polling,
    // out-of-paper waits for a button, and cover-open, being neither of the two, presses Rescan as
    // soon as it is shown.
    trap(Osprey_SettingID_Trap_PaperJam, 8, 0x18);
    trap(Osprey_SettingID_Trap_OutOfPaper, 16, 0x1F);
    trap(Osprey_SettingID_Trap_CoverOpen, 2, 0x1A);
  }
  void TearDown() override {
    // The plug-in goes before CoUninitialize and before the hub and trap members it points to. It
    // is null if the test never made one or has already released it.
    if (plugin != nullptr) {
      plugin->Terminate();
      plugin->Release();
    }
    // The last object asks the server's loop to end; this loop is the test's.
    MSG msg;
    while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    zwin_test_message_box_policy(nullptr, nullptr);
    zwin_test_clock_release();
    // HelpFile is global to the process and would carry over into the next test.
    zf::App::HelpFile.clear();
    CoUninitialize();
  }
  // Static because the policy takes a plain function pointer; the fixture arrives as self.
  // Answering IDOK at once keeps a box from blocking the test.
  static int record_box(const char* text, const char*, UINT, void* self) {
    static_cast<AutoResolve*>(self)->boxes.push_back(text);
    return IDOK;
  }

  // A trap named "Name <id>" with the message "Message <id>".
  void trap(LONG id, LONG action, LONG capabilities) {
    // Tests also call this after initialize() to replace a row, and expect the next show() to use
    // the new one.
    const std::string n = std::to_string(id);
    traps.traps[id] = trapstest::TableTrap{action, 0, "Name " + n, capabilities, 0, 1, "Message " + n};
  }
  void initialize() {
    // The object starts with one reference, which the test owns and must Release. The list maker
    // reads the fixture's table server instead of a new RazoDod.
    plugin = new AutoResolveClass(
        [this] { return std::make_unique<osprey::ErrorTrapList>(static_cast<IOspreySetting*>(&traps)); });
    ASSERT_EQ(plugin->Initialize(static_cast<IDispatch*>(&hub)), S_OK);
  }
  // Shows the trap and gives back the codes written (16-bit).
  std::vector<LONG> show(LONG trap, eOsprey_ShowMode mode = Osprey_ShowMode_Normal) {
    VARIANT hint;
    VariantInit(&hint);
    hint.vt = VT_I4;
    hint.lVal = trap;
    // Show returns only after the window has closed, so whatever closes it must be arranged
    // beforehand.
    EXPECT_EQ(plugin->Show(mode, 0, hint), S_OK);
    std::vector<LONG> codes;
    // Covers every write since hub.written was last cleared, not just this showing's; tests that
    // show more than once clear it in between.
    for (const auto& w : hub.written) {
      EXPECT_EQ(w.id, Osprey_SettingID_DialogReturnCode);
      EXPECT_EQ(w.vt, VT_I2);
      codes.push_back(w.value);
    }
    return codes;
  }
  // Valid only while the plug-in has a window: after Terminate, or when the trap list couldn't be
  // made, window() is null.
  osprey::resolve::ResolveWindow& w() { return *plugin->window(); }
  static void set_vendor(const char* name, const std::string& value) {
    HKEY key = 0;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zivra\\Osprey\\Vendor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // The size of a REG_SZ value includes its terminating null, hence the + 1.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }

  ScriptedHub hub;
  trapstest::TableServer traps;
  AutoResolveClass* plugin = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(AutoResolve, AutoResolveWaitsFourSecondsThenRescans) {
  initialize();
  // The first poll reads the trap already shown, so nothing changes; the second reads 0 and starts
  // the settle wait.
  hub.statuses = {Osprey_SettingID_Trap_PaperJam, 0};
  DWORD opened = 0;
  // Runs inside the modal Show, the one moment when the open window can be examined. Only the
  // first read checks it.
  hub.on_read = [&](size_t read) {
    if (read != 0) return;
    opened = w().StartTime;
    EXPECT_EQ(w().chkAuto.Value(), 1);
    EXPECT_TRUE(w().chkAuto.Enabled()) << "capabilities hold Intervention";
    EXPECT_FALSE(w().cmdRetry.Enabled());
    EXPECT_FALSE(w().cmdAccept.Enabled());
    EXPECT_FALSE(w().cmdModify.Enabled());
    EXPECT_TRUE(w().cmdCancel.Enabled());
    EXPECT_EQ(w().lblErrorCaption.Caption(), "Name 196570");
    EXPECT_EQ(w().lblErrorResolveMsg.Caption(), "Message 196570");
    EXPECT_TRUE(w().Visible());
  };
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{3}));
  EXPECT_GE(GetTickCount() - opened, osprey::resolve::kSettleMilliseconds);
  // The second tick comes about 1000 ms after opening and waits out the remaining 3000 ms itself.
  // Ticks arriving meanwhile return at the in_poll_ guard without reading the hub.
  EXPECT_EQ(hub.reads, 2u) << "Rescan at the first poll that reads 0";
  EXPECT_FALSE(w().Visible());
  EXPECT_FALSE(w().PollTimer.Enabled());
}

TEST_F(AutoResolve, AShowingOpenedBeforeMidnightEndsAfterIt) {
  initialize();
  // Two seconds before midnight: the four-second wait ends near 00:00:02. It is measured in ticks,
  // so the clock's return to hour 0 doesn't lengthen it.
  SYSTEMTIME late{2026, 12, 2, 15, 23, 59, 58, 0};
  zwin_test_clock_set_local_time(&late);
  hub.statuses = {0};
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{3}));
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_EQ(now.wHour, 0) << "the wait crossed midnight";
}

TEST_F(AutoResolve, AnUnchangedErrorKeepsTheWindowUntilAbort) {
  initialize();
  hub.statuses = {Osprey_SettingID_Trap_PaperJam};
  hub.on_read = [&](size_t read) {
    // Reads count from 0, so this is the fourth poll. The three before it returned the id already
    // shown and left the window alone.
    if (read == 3) za::click(w().cmdCancel.hwnd());
  };
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{4}));
  EXPECT_EQ(hub.reads, 4u);
}

// The hub's calls served in the modal wait: a Terminate waits for the
// operator's answer, an Initialize keeps the window being shown.
TEST_F(AutoResolve, InitializeAndTerminateDuringAShowingKeepTheWindowUntilAnswered) {
  struct Case {
    const char* calls;
    bool window_after;
  };
  // The last call decides: a Terminate alone takes the window away after the answer, a later
  // Initialize cancels it ("TI"), and a Terminate after an Initialize still counts ("IT").
  for (const Case& c : {Case{"T", false}, Case{"I", true}, Case{"TI", true}, Case{"IT", false}}) {
    SCOPED_TRACE(c.calls);
    initialize();
    hub.statuses = {Osprey_SettingID_Trap_PaperJam};
    osprey::resolve::ResolveWindow* shown = plugin->window();
    hub.on_read = [&](size_t read) {
      if (read != 0) return;
      for (const char* call = c.calls; *call != '\0'; ++call) {
        const HRESULT hr = *call == 'T' ? plugin->Terminate() : plugin->Initialize(static_cast<IDispatch*>(&hub));
        EXPECT_EQ(hr, S_OK);
      }
      // Neither call may replace or destroy the window in mid-showing; it must be the same object,
      // still visible, when the operator answers.
      EXPECT_EQ(plugin->window(), shown);
      EXPECT_TRUE(shown->Visible());
      za::click(shown->cmdCancel.hwnd());
    };
    EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{4})) << "the answer reached the hub";
    EXPECT_EQ(plugin->window() != nullptr, c.window_after);
    // In the cases ending in T the window is already gone, so this also calls Terminate a second
    // time.
    plugin->Terminate();
    plugin->Release();
    plugin = nullptr;
    MSG quit;  // the last object's end of the server, not the next showing's
    while (PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The hub outlives each case's plug-in, so its record and read count start over here; on_read
    // acts only on read 0.
    hub.written.clear();
    hub.reads = 0;
  }
}

TEST_F(AutoResolve, UncheckingAutoResolveSwitchesToInterventionAndTheButtonsGiveTheirCodes) {
  initialize();
  // 0x1D is 1 + 4 + 8 + 16, which leaves out Return (2). Ignore, CVN... and the switch to
  // Intervention are thus all allowed.
  trap(Osprey_SettingID_Trap_PaperJam, 8, 0x1D);  // all but Return
  // Button 0 is Ignore, 1 is CVN...
  for (auto [button, code] : {std::pair<int, LONG>{0, 2}, std::pair<int, LONG>{1, 5}}) {
    hub.written.clear();
    hub.reads = 0;
    hub.statuses = {Osprey_SettingID_Trap_PaperJam};
    // The init-capture copies the structured binding, which a lambda couldn't capture directly
    // before C++20.
    hub.on_read = [&, button = button](size_t read) {
      if (read != 0) return;
      // One click unchecks the box, so each showing must open in auto-resolve again even though
      // the previous one ended in intervention.
      za::click(w().chkAuto.hwnd());
      EXPECT_EQ(w().chkAuto.Value(), 0);
      EXPECT_FALSE(w().PollTimer.Enabled()) << "the poll stops";
      EXPECT_TRUE(w().cmdAccept.Enabled());
      EXPECT_TRUE(w().cmdModify.Enabled());
      EXPECT_FALSE(w().cmdRetry.Enabled());
      za::click((button == 0 ? w().cmdAccept : w().cmdModify).hwnd());
    };
    EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{code}));
    // Unchecking stopped the timer and the button closed the window within the first read, so no
    // second read follows.
    EXPECT_EQ(hub.reads, 1u);
  }
}

TEST_F(AutoResolve, InterventionFollowsTheCapabilities) {
  initialize();
  trap(Osprey_SettingID_Trap_OutOfPaper, 16, 0x12);  // Intervention and Return only
  // An intervention showing doesn't poll, so on_read would never run; the press has to come from a
  // timer set before Show. 0x12 is 16 + 2, which leaves Abort as the one enabled button.
  resolvetest::later(50, [&] {
    EXPECT_EQ(w().chkAuto.Value(), 0);
    EXPECT_FALSE(w().chkAuto.Enabled());
    EXPECT_FALSE(w().cmdAccept.Enabled());
    EXPECT_FALSE(w().cmdModify.Enabled());
    EXPECT_FALSE(w().PollTimer.Enabled());
    za::click(w().cmdCancel.hwnd());
  });
  EXPECT_EQ(show(Osprey_SettingID_Trap_OutOfPaper), (std::vector<LONG>{4}));
  EXPECT_EQ(hub.reads, 0u);
}

TEST_F(AutoResolve, ANewScannerErrorSwitchesTheWindowToItsTrap) {
  initialize();
  hub.statuses = {Osprey_SettingID_Trap_CoverOpen};
  // The cover-open trap's action is Return: the switch presses Rescan.
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{3}));
  // The labels and the last hint belong to the new trap although its action had already hidden the
  // window: DetermineDialogType finishes after pressing Rescan.
  EXPECT_EQ(w().lblErrorCaption.Caption(), "Name 196486");
  EXPECT_EQ(w().lblErrorResolveMsg.Caption(), "Message 196486");
  EXPECT_EQ(w().last_hint(), "196486");
}

TEST_F(AutoResolve, AFailingStatusReadAborts) {
  initialize();
  // E_FAIL from GetSetting becomes a PollFailure in the first tick, which presses Abort (4)
  // without the settle wait.
  hub.fail_reads = true;
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{4}));
}

TEST_F(AutoResolve, HideWritesNothingAndAFailingShowWritesOne) {
  initialize();
  EXPECT_TRUE(show(Osprey_SettingID_Trap_PaperJam, Osprey_ShowMode_Hide).empty());
  plugin->Terminate();  // no window any more
  // Initialize accepts a null hub, and Terminate must then cope with having none.
  ASSERT_EQ(plugin->Initialize(nullptr), S_OK);
  plugin->Terminate();
  // A hub but no window: the trap list could not be made.
  plugin->Release();
  MSG msg;
  while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // A list maker that throws stands for a trap profile that can't be opened. Initialize still
  // succeeds but leaves no window, and Show then reports 1, a code none of the buttons gives.
  plugin = new AutoResolveClass([]() -> std::unique_ptr<osprey::ErrorTrapList> {
    throw osprey::TrapError(429, "Resolve", "ActiveX component can't create object");
  });
  ASSERT_EQ(plugin->Initialize(static_cast<IDispatch*>(&hub)), S_OK);
  EXPECT_EQ(plugin->window(), nullptr);
  EXPECT_EQ(show(Osprey_SettingID_Trap_PaperJam), (std::vector<LONG>{1}));
}

// Vendor values (absent when null) → title, help file and the Abort
// caption of the paper-out trap.
TEST_F(AutoResolve, VendorRules) {
  struct Row {
    const char* code;
    const char* help;
    const char* stop;
    const char* paper_out;
    const char* title;
    const char* help_file;
    const char* abort;
  };
  // A vendor help file counts only when a code is present: without one, OEM.hlp is passed over for
  // CVNHelp.hlp. The code is matched by case, so "tanager" keeps the plain title. A stop caption
  // alone also serves the paper-out trap, as the first row shows.
  const Row rows[] = {
      {nullptr, nullptr, "&Stop", nullptr, "Clearvane Auto Resolve Manager", "CVNHelp.hlp", "&Stop"},
      {"TANAGER", nullptr, nullptr, "&Eject", "Fairway Clearvane Auto Resolve Manager", "", "&Eject"},
      {"tanager", "OEM.hlp", nullptr, nullptr, "Clearvane Auto Resolve Manager", "OEM.hlp", "&Abort"},
      {nullptr, "OEM.hlp", nullptr, nullptr, "Clearvane Auto Resolve Manager", "CVNHelp.hlp", "&Abort"},
      {"", "OEM.hlp", nullptr, nullptr, "Clearvane Auto Resolve Manager", "OEM.hlp", "&Abort"},
  };
  for (const Row& row : rows) {
    // Removes the previous row's values, so that a null in this row really means absent.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zivra\\Osprey\\Vendor");
    if (row.code) set_vendor("OEMCODE", row.code);
    if (row.help) set_vendor("OEMHELP", row.help);
    if (row.stop) set_vendor("OEMSTOPAUTORES", row.stop);
    if (row.paper_out) set_vendor("OEMPAPEROUTRES", row.paper_out);
    // Title, help file and captions are read in Initialize, so each row after the first needs a
    // new plug-in.
    if (plugin != nullptr) {
      plugin->Terminate();
      plugin->Release();
      MSG msg;
      while (PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
    }
    initialize();
    EXPECT_STREQ(plugin->Title.c_str(), row.title);
    EXPECT_STREQ(zf::App::HelpFile.c_str(), row.help_file);
    hub.written.clear();
    // Out-of-paper opens in intervention, where no poll runs, so the checks and the closing click
    // come from a timer.
    resolvetest::later(50, [&] {
      EXPECT_EQ(w().Caption(), std::string(row.title));
      EXPECT_EQ(w().cmdCancel.Caption(), row.abort);
      za::click(w().cmdCancel.hwnd());
    });
    EXPECT_EQ(show(Osprey_SettingID_Trap_OutOfPaper), (std::vector<LONG>{4}));
  }
}

TEST_F(AutoResolve, TheDefaultInterfaceByDispatchIds) {
  initialize();
  auto invoke = [&](DISPID id, WORD flags, VARIANT* arg, VARIANT* result) {
    // A property put passes its value as an argument named DISPID_PROPERTYPUT; a get passes no
    // arguments, so arg is null and both counts are 0.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arg, arg != nullptr ? &named : nullptr, arg != nullptr ? 1u : 0u, arg != nullptr ? 1u : 0u};
    return plugin->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  };
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 5;
  EXPECT_EQ(invoke(osprey::resolve::kDispReturnCode, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK);
  EXPECT_EQ(plugin->ReturnCode, 5);
  VARIANT out;
  VariantInit(&out);
  EXPECT_EQ(invoke(osprey::resolve::kDispTitle, DISPATCH_PROPERTYGET, nullptr, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(zwin::wide_to_ansi(out.bstrVal), "Clearvane Auto Resolve Manager");
  VariantClear(&out);
  EXPECT_EQ(invoke(osprey::resolve::kDispCallback, DISPATCH_PROPERTYGET, nullptr, &out), S_OK);
  EXPECT_EQ(out.vt, VT_DISPATCH);
  EXPECT_EQ(out.pdispVal, static_cast<IDispatch*>(&hub));
  VariantClear(&out);
  VARIANT flag;
  VariantInit(&flag);
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_TRUE;
  EXPECT_EQ(invoke(osprey::resolve::kDispForceFocus, DISPATCH_PROPERTYPUT, &flag, nullptr), S_OK);
  EXPECT_TRUE(plugin->ForceFocus);
  // This id falls in the gap between Callback (0x40030000) and ReturnCode (0x40030002), so no
  // member answers to it.
  EXPECT_EQ(invoke(0x40030001, DISPATCH_PROPERTYGET, nullptr, &out), DISP_E_MEMBERNOTFOUND);
  // Its type information in process: the default interface with its members.
  UINT count = 0;
  ASSERT_EQ(plugin->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(plugin->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, osprey::resolve::IID__AutoResolveClass);
  // Four properties, each with a get and a put (putref for Callback), make 8 functions.
  EXPECT_EQ(attr->cFuncs, 8);
  info->ReleaseTypeAttr(attr);
  // GetIDsOfNames takes non-const strings, hence the cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Title")};
  DISPID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, osprey::resolve::kDispTitle);
  info->Release();
}

}  // namespace
