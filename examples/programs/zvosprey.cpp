// zvosprey: pages through the enhancement module Osprey.zpm as the scanning
// API drives it (create, open, command 1 until paper out, close, destroy),
// over WHELK100 and the scripted board module.
//
//   zvosprey [--stop-mode N] [--duplex] [--batch] [--worker] [--menu] [--settings] [--page W,H,DPI]
//            [--scanner-status N] [--configure-after N] PAGES
//
// PAGES are the board's answers to its command 1, in order: "ok" or a scan
// error ("ok,-38,ok,-611"); paper out (-37) follows them. The hub's rescan
// of a page (an intervention, the operator's "apply") asks command 1 too and
// takes the next answer. The run ends when a page answers -37, or after
// twice as many pages as were given (the trap table decides what paper out
// does: with its action Return, 2, the run ends there). --page gives the
// board's white page (850,1100,100). --stop-mode writes the operator's stop mode (HKCU StopMode),
// --duplex and --batch the board's bDuplex and bScanBatch, --scanner-status
// the status the board reports to the resolution window's poll (0),
// --configure-after chooses "Configure..." from the tray menu after that
// page (TrapConfig.exe starts from this program's folder, HKLM
// ErrorAppPath) and goes on with the pages once a line is read from the
// standard input, serving the tray window's messages meanwhile (Save there
// makes the module reload its traps), --worker chooses
// the hub's worker thread (HKLM ComThread UseComThread), --menu prints the
// tray menu's state after the pages, --settings the hub's brightness and
// contrast as each trap is shown (what the correction dialog opens with).
//
// It writes the machine it needs into the Windows directory: Zivra200.ini
// (ZPMPath and FilterPath: the folder of the system's libraries),
// zpmwhelk.ini (the scripted board and the cleanup modules) and the
// board's script zvboard.ini. The hub (OspreyHub.dll), the trap server
// (OspreyTraps.dll) and the plug-in programs must be registered.
//
// Prints a line per page: its trap and action (the trap server's table),
// the operator's code as the module read it from the hub's DialogReturnCode
// after the showing ("-" when no trap was shown or no code read) and the
// module's status. Exits with 0, 1 when the module cannot be created or opened, 2 for
// a wrong command line.

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "osprey/osprey.h"
#include "win/codepage.h"
#include "win/ui/automation.h"
#include "windows.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace {

struct Options {
  int stopMode = -1;  // -1: leave the user's
  bool duplex = false, batch = false, worker = false, menu = false, settings = false;
  std::string page = "Width=850\r\nHeight=1100\r\nDpi=100";
  long scannerStatus = 0;
  size_t configureAfter = 0;  // 0: never
  std::vector<long> pages;
};

bool parse_pages(const char* text, std::vector<long>* pages) {
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (item == "ok") {
      pages->push_back(0);
      continue;
    }
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || v >= 0 || v < -32768) return false;
    pages->push_back(v);
  }
  return !pages->empty();
}

// "W,H,DPI" as the board script's [Page] keys; each a number from 1 to 30000.
bool parse_page(const char* text, std::string* page) {
  long v[3] = {};
  char* end = const_cast<char*>(text);
  for (int i = 0; i < 3; ++i) {
    v[i] = std::strtol(end, &end, 10);
    if (v[i] < 1 || v[i] > 30000 || *end != (i < 2 ? ',' : '\0')) return false;
    if (i < 2) ++end;
  }
  *page = "Width=" + std::to_string(v[0]) + "\r\nHeight=" + std::to_string(v[1]) + "\r\nDpi=" + std::to_string(v[2]);
  return true;
}

constexpr zvcli::Usage kUsage{
    "zvosprey",
    "zvosprey [--stop-mode N] [--duplex] [--batch] [--worker] [--menu] [--settings] [--page W,H,DPI]\n"
    "         [--scanner-status N] [--configure-after N] PAGES\n"
    "Pages through the enhancement module Osprey.zpm as the scanning API drives it,\n"
    "over the scripted board module; prints a line per page with its trap, action,\n"
    "the operator's code and the module's status.\n"
    "  PAGES          the board's answers to its command 1, in order: \"ok\" or a\n"
    "                 negative scan error, e.g. ok,-38,ok,-611; paper out follows them;\n"
    "                 the hub's rescan of a page takes the next answer\n"
    "  --stop-mode N  the operator's stop mode, 0 to 3\n"
    "  --duplex       the board's bDuplex\n"
    "  --batch        the board's bScanBatch\n"
    "  --worker       the hub's worker thread\n"
    "  --menu         print the tray menu's state after the pages\n"
    "  --settings     print the hub's brightness and contrast as each trap is shown\n"
    "  --page W,H,DPI the board's white page: width and height in pixels, resolution\n"
    "                 (850,1100,100)\n"
    "  --scanner-status N  the status the board reports while an exception is shown\n"
    "                 (0, or a negative scan error such as -38)\n"
    "  --configure-after N  after page N, choose Configure... from the tray menu, and go\n"
    "                 on once a line is read from the standard input\n"
    "OspreyHub.dll, OspreyTraps.dll and the plug-in programs must be registered.\n"
    "Exit status 0, 1 when the module cannot be created or opened, 2 for a wrong argument."};

bool parse(int argc, char** argv, Options* o) {
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string a = argv[i];
    if (a == "--stop-mode" && i + 1 < argc) {
      char* end = nullptr;
      o->stopMode = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end != '\0' || o->stopMode < 0 || o->stopMode > 3) return false;
    } else if (a == "--duplex") {
      o->duplex = true;
    } else if (a == "--batch") {
      o->batch = true;
    } else if (a == "--worker") {
      o->worker = true;
    } else if (a == "--menu") {
      o->menu = true;
    } else if (a == "--settings") {
      o->settings = true;
    } else if (a == "--scanner-status" && i + 1 < argc) {
      char* end = nullptr;
      o->scannerStatus = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || o->scannerStatus > 0 || o->scannerStatus < -32768) return false;
    } else if (a == "--configure-after" && i + 1 < argc) {
      char* end = nullptr;
      const long page = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || page < 1 || page > 10000) return false;
      o->configureAfter = static_cast<size_t>(page);
    } else if (a == "--page" && i + 1 < argc) {
      if (!parse_page(argv[++i], &o->page)) return false;
    } else {
      return false;
    }
  }
  return i + 1 == argc && parse_pages(argv[i], &o->pages);
}

void write_windows_file(const char* name, const std::string& text) {
  std::ofstream(zwin::windows_directory_native() + "/" + name, std::ios::binary) << text;
}

void set_dword(HKEY root, const char* subkey, const char* name, DWORD value) {
  HKEY key = 0;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void prepare(const Options& o) {
  const std::string modules = zwin::module_directory_native();
  write_windows_file("Zivra200.ini", "[Defaults]\r\nZPMPath=" + modules + "\r\nFilterPath=" + modules + "\r\n");
  write_windows_file("zpmwhelk.ini",
                     "[WHELK100_ZPM]\r\nbEnable=1\r\nProcessCount=4\r\nProcess1=scriptbrd.zpm\r\nProcess2=dspkmod.zpm\r\n"
                     "Process3=bordermod.zpm\r\nProcess4=filtermod.zpm\r\n");
  std::string answers;
  for (long p : o.pages) answers += std::to_string(p) + ",";
  write_windows_file("zvboard.ini", "[Values]\r\nbDuplex=" + std::to_string(o.duplex) + "\r\nbScanBatch=" +
                                        std::to_string(o.batch) + "\r\nnScannerStatus=" +
                                        std::to_string(o.scannerStatus) + "\r\n[Commands]\r\n1=" + answers +
                                        "-37\r\n[Page]\r\n" + o.page + "\r\n");
  if (o.stopMode >= 0) {
    set_dword(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", "StopMode", static_cast<DWORD>(o.stopMode));
  }
  set_dword(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread", "UseComThread", o.worker ? 1 : 0);
  if (o.configureAfter != 0) {
    // Ending in the separator: the module adds none before the program's name.
    const std::string folder = zwin::module_directory_native() + "/";
    HKEY key = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ErrorAppPath", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>(folder.size() + 1));
      RegCloseKey(key);
    }
  }
}

// The trap table as the trap server has it, for the action of a page's
// error; null when the server is not registered.
IOspreySetting* trap_server() {
  CLSID clsid{};
  IOspreySetting* traps = nullptr;
  if (FAILED(CLSIDFromProgID(zwin::ansi_to_wide(kRazoDodProgId).c_str(), &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOspreySetting,
                              reinterpret_cast<void**>(&traps)))) {
    return nullptr;
  }
  return traps;
}

// The action as the trap profile has it now (a new server reads it: the
// operator may have changed it since the run began).
std::string action_of(LONG trap) {
  IOspreySetting* traps = trap_server();
  if (traps == nullptr) return "?";
  struct Release {
    IOspreySetting* p;
    ~Release() { p->Release(); }
  } release{traps};
  VARIANT v;
  VariantInit(&v);
  if (traps->GetSetting(static_cast<eOsprey_SettingID>(trap), 0, Osprey_SettingField_TrapAction, &v) != 0) return "?";
  return std::to_string(v.lVal);
}

// The hub as the module sees it: this program's class object stands in
// for the hub's own in this process, so the module creates its hub through
// it, and every call passes to the real hub. Noted on the way: whether the
// module showed a trap, the DialogReturnCode it read after the showing (the
// operator's code, as the hub wrote it back), and the settings the dialog
// opens with (the hub's brightness and contrast just before the showing).
class HubTap final : public IOspreyAll {
 public:
  explicit HubTap(IOspreyAll* hub) : hub_(hub) {}

  // What the module did on the current page.
  struct Page {
    bool shown = false;
    bool read = false;
    LONG code = 0;
    std::string opened;  // "brightness B contrast C" per showing, in order
  };
  static Page& page() {
    static Page p;
    return p;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IOspreyAll) {
      *out = static_cast<IOspreyAll*>(this);
      AddRef();
      return S_OK;
    }
    return hub_->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return hub_->GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return hub_->GetTypeInfo(index, lcid, info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return hub_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* error, UINT* arg) override {
    return hub_->Invoke(id, iid, lcid, flags, params, result, error, arg);
  }
  STDMETHODIMP OnUpdate(LONG hint) override { return hub_->OnUpdate(hint); }
  STDMETHODIMP UpdateAll() override { return hub_->UpdateAll(); }
  STDMETHODIMP Attach(IDispatch* handler) override { return hub_->Attach(handler); }
  STDMETHODIMP Detach(IDispatch* handler) override { return hub_->Detach(handler); }
  STDMETHODIMP GetSetting(eOsprey_SettingID id, LONG index, LONG field, VARIANT* result) override {
    const HRESULT hr = hub_->GetSetting(id, index, field, result);
    Page& p = page();
    if (id == Osprey_SettingID_DialogReturnCode && p.shown && hr == S_OK && result != nullptr) {
      LONG code = 0;
      p.read = long_of(*result, &code);
      p.code = code;
    }
    return hr;
  }
  STDMETHODIMP SetSetting(eOsprey_SettingID id, VARIANT* value, LONG index, LONG field) override {
    return hub_->SetSetting(id, value, index, field);
  }
  STDMETHODIMP Apply() override { return hub_->Apply(); }
  STDMETHODIMP Serialize(SHORT read) override { return hub_->Serialize(read); }
  STDMETHODIMP Initialize(IDispatch* generator) override { return hub_->Initialize(generator); }
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG window, VARIANT hint) override {
    Page& p = page();
    p.shown = true;
    p.read = false;
    if (!p.opened.empty()) p.opened += ", ";
    p.opened += "brightness " + setting(Osprey_SettingID_Brightness);
    p.opened += " contrast " + setting(Osprey_SettingID_Contrast);
    return hub_->Show(mode, window, hint);
  }
  STDMETHODIMP Terminate() override { return hub_->Terminate(); }

 private:
  ~HubTap() { hub_->Release(); }

  static bool long_of(const VARIANT& value, LONG* out) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &value, 0, VT_I4))) return false;
    *out = v.lVal;
    return true;
  }

  std::string setting(eOsprey_SettingID id) {
    VARIANT v;
    VariantInit(&v);
    LONG value = 0;
    const bool read = hub_->GetSetting(id, 0, 0, &v) == S_OK && long_of(v, &value);
    VariantClear(&v);
    return read ? std::to_string(value) : "?";
  }

  IOspreyAll* hub_;
  std::atomic<ULONG> refs_{1};
};

// The class object put in front of the hub's own: each hub it makes is the
// hub's own class object's, wrapped in a tap.
class HubTapFactory final : public IClassFactory {
 public:
  // The hub's library stays loaded while its class object is held here.
  explicit HubTapFactory(IClassFactory* real) : real_(real) { real_->LockServer(TRUE); }
  ~HubTapFactory() {
    real_->LockServer(FALSE);
    real_->Release();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // Lives as long as the program's run.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IOspreyAll* hub = nullptr;
    if (HRESULT hr = real_->CreateInstance(nullptr, IID_IOspreyAll, reinterpret_cast<void**>(&hub)); FAILED(hr)) {
      return hr;
    }
    if (hub == nullptr) return E_NOINTERFACE;
    HubTap* tap = new HubTap(hub);
    const HRESULT hr = tap->QueryInterface(iid, out);
    tap->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override { return real_->LockServer(lock); }

 private:
  IClassFactory* real_;
};

// Puts the tap in front of the registered hub; nothing when the hub is not
// registered (the module's open then fails as it would).
class HubTapRegistration {
 public:
  HubTapRegistration() {
    CLSID clsid{};
    IClassFactory* real = nullptr;
    if (FAILED(CLSIDFromProgID(zwin::ansi_to_wide(kOspreyHubProgId).c_str(), &clsid)) ||
        FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&real))) ||
        real == nullptr) {
      return;
    }
    factory_ = new HubTapFactory(real);
    if (FAILED(CoRegisterClassObject(clsid, factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_))) {
      cookie_ = 0;
    }
  }
  ~HubTapRegistration() {
    if (cookie_ != 0) CoRevokeClassObject(cookie_);
    delete factory_;
  }
  HubTapRegistration(const HubTapRegistration&) = delete;
  HubTapRegistration& operator=(const HubTapRegistration&) = delete;

 private:
  HubTapFactory* factory_ = nullptr;
  DWORD cookie_ = 0;
};

// The operator's code the module read after its last showing on this page,
// "-" when it showed nothing or read no code.
std::string dialog_code() {
  const HubTap::Page& p = HubTap::page();
  return p.shown && p.read ? std::to_string(p.code) : "-";
}

struct PageResult {
  long board;  // the board's answer, as scripted
  ZERR status;
};

void print_item(HMENU menu, int position, const char* prefix) {
  char text[80] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if ((state & MF_SEPARATOR) != 0) return;
  std::printf("%s%s%s %s", prefix, (state & MF_CHECKED) != 0 ? "*" : "", text,
              (state & MF_GRAYED) != 0 ? "grayed" : "enabled");
  const HMENU sub = GetSubMenu(menu, position);
  if (sub != 0) {
    std::printf(":");
    for (int i = 0; i < GetMenuItemCount(sub); ++i) {
      char name[80] = "";
      GetMenuStringA(sub, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
      std::printf(" %s%s", (GetMenuState(sub, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) ? "*" : "", name);
    }
  }
  std::printf("\n");
}

// The tray menu as a right click on the icon shows it; nothing is chosen.
void print_menu() {
  const auto icons = zwin::automation::notify_icons();
  if (icons.empty()) {
    std::printf("menu: no tray icon\n");
    return;
  }
  zwin::automation::set_popup_menu_policy([](HMENU popup) {
    for (int i = 0; i < GetMenuItemCount(popup); ++i) print_item(popup, i, "menu: ");
    return 0u;
  });
  zwin::automation::notify_icon_event(icons[0].window, icons[0].id, WM_RBUTTONUP);
  zwin::automation::settle();
  zwin::automation::set_popup_menu_policy(nullptr);
}

// "Configure..." chosen from the tray menu as a person chooses it; then
// the thread's messages are served until a line (or the end) comes on the
// standard input.
void configure() {
  const auto icons = zwin::automation::notify_icons();
  if (icons.empty()) {
    std::printf("configure: no tray icon\n");
    return;
  }
  zwin::automation::set_popup_menu_policy([](HMENU popup) {
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
      char text[80] = "";
      GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (std::strcmp(text, "Configure...") == 0) return GetMenuItemID(popup, i);
    }
    return 0u;
  });
  zwin::automation::notify_icon_event(icons[0].window, icons[0].id, WM_RBUTTONUP);
  zwin::automation::settle();
  zwin::automation::set_popup_menu_policy(nullptr);
  std::printf("configure: chosen\n");
  std::fflush(stdout);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 20) > 0) {
      char line[256];
      if (std::fgets(line, sizeof line, stdin) == nullptr || std::strchr(line, '\n') != nullptr) break;
    }
  }
  // The reload the tray window may have been sent last.
  zwin::automation::settle();
}

// Pages through an open module.
void pages(const Options& o, ZPMHandle module) {
  const size_t limit = 2 * (o.pages.size() + 1);
  for (size_t page = 1; page <= limit; ++page) {
    HubTap::page() = HubTap::Page{};
    const ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
    const long scripted = page <= o.pages.size() ? o.pages[page - 1] : (page == o.pages.size() + 1 ? -37 : 0);
    if (scripted == 0) {
      std::printf("page %zu: trap - action - code %s status %d\n", page, dialog_code().c_str(),
                  static_cast<int>(status));
    } else {
      const LONG trap = 0x20000 | (scripted & 0xFFFF);
      std::printf("page %zu: trap 0x%05lX action %s code %s status %d\n", page, static_cast<unsigned long>(trap),
                  action_of(trap).c_str(), dialog_code().c_str(), static_cast<int>(status));
    }
    if (o.settings && !HubTap::page().opened.empty()) {
      std::printf("page %zu shown with %s\n", page, HubTap::page().opened.c_str());
    }
    std::fflush(stdout);
    if (status == -37) break;
    if (page == o.configureAfter) configure();
  }
}

int run(const Options& o) {
  ZPMHandle module = 0;
  const std::string path = zwin::module_directory_native() + "/Osprey.zpm";
  if (ZERR status = ZPM_ProcessCreate(path.c_str(), nullptr, &module)) {
    return zvcli::fail(kUsage, path + " cannot be created (status " + std::to_string(status) + ")");
  }
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_OPEN_SOURCE, 0, 0, 0)) {
    std::fprintf(stderr, "zvosprey: the source does not open (status %d / 0x%08X); register OspreyHub.dll\n",
                 static_cast<int>(status), static_cast<unsigned>(status));
    ZPM_ProcessDestroy(module);
    return 1;
  }
  pages(o, module);
  if (o.menu) print_menu();
  ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_CLOSE_SOURCE, 0, 0, 0);
  ZPM_ProcessDestroy(module);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Options o;
  if (!parse(argc, argv, &o)) return zvcli::bad_usage(kUsage, "PAGES are needed, with the options as below");
  if (FAILED(CoInitialize(nullptr))) return zvcli::fail(kUsage, "COM cannot be started");
  prepare(o);
  int code = 0;
  {
    const HubTapRegistration tap;
    code = run(o);
  }
  CoUninitialize();
  return code;
}
