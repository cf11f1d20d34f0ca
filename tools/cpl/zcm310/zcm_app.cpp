// The application object: binding the board access library at load and the
// applet's answers to the Control Panel.

#include "zcm_app.h"

#include <cstdio>

#include "driver_service.h"
#include "zcm_exports.h"

// Starts the applet library and answers the Control Panel. While the library loads, startup() runs
// CZcmApp::InitInstance once, which binds three entries of ACBWIN32.DLL and checks the driver
// service; OnInit later reports the stored result. The wizard and the exports reach the driver's
// strings through theApp. It must stay defined above g_started: constructed later, it would reset
// the bound pointers.
CZcmApp theApp;

namespace {

constexpr DWORD kNoConfig = 0x40001001;  // the board access library's "no such string"

// The library initialises when it is loaded, as a DLL's application object
// does; the Control Panel learns of a refusal at CPL_INIT.
struct Startup {
  bool ok;
  Startup() : ok(theApp.InitInstance()) {}
};
const Startup& startup() {
  static const Startup s;
  return s;
}
[[maybe_unused]] const bool g_started = (startup(), true);

void error_box(const std::string& text) { MessageBoxA(0, text.c_str(), nullptr, MB_OK | MB_ICONSTOP); }

}  // namespace

HINSTANCE ZcmInstance() { return zwin_module_of_address(reinterpret_cast<const void*>(&ZcmInstance)); }

std::string ZcmString(UINT id) {
  char text[512] = {};
  LoadStringA(ZcmInstance(), id, text, sizeof text);
  return text;
}

bool CZcmApp::InitInstance() {
  m_bReboot = FALSE;
  m_hAcb = 0;
  m_pGetCFGRecord = nullptr;
  m_pGetCfgString = nullptr;
  m_pPutCfgString = nullptr;
  HMODULE library = LoadLibraryA("ACBWIN32.DLL");
  if (library == 0) {
    error_box(ZcmString(12));
    return false;
  }
  const char* missing = nullptr;
  // The first missing name is kept and later lookups are skipped: without _AcbGetCfgString@8,
  // _AcbPutCfgString@8 is not tried and the box names the former.
  auto bind = [&](const char* name) -> FARPROC {
    FARPROC entry = missing == nullptr ? GetProcAddress(library, name) : nullptr;
    if (entry == nullptr && missing == nullptr) missing = name;
    return entry;
  };
  // The @12 and @8 belong to the exported names: 32-bit stdcall argument sizes, 3 or 2 arguments
  // of 4 bytes.
  auto get_record = bind("_AcbGetCFGRecord@12");
  auto get_string = bind("_AcbGetCfgString@8");
  auto put_string = bind("_AcbPutCfgString@8");
  if (missing != nullptr) {
    char text[256];
    std::snprintf(text, sizeof text, ZcmString(18).c_str(), missing);
    error_box(text);
    FreeLibrary(library);
    return false;
  }
  // Stored after the three lookups succeeded, so the destructor does not free a library that the
  // error path has freed.
  m_hAcb = library;
  m_pGetCFGRecord = reinterpret_cast<AcbGetCFGRecordProc>(reinterpret_cast<void*>(get_record));
  m_pGetCfgString = reinterpret_cast<AcbGetCfgStringProc>(reinterpret_cast<void*>(get_string));
  m_pPutCfgString = reinterpret_cast<AcbPutCfgStringProc>(reinterpret_cast<void*>(put_string));
  // The result is dropped: a driver that cannot be set up does not keep the applet from loading.
  // The call must follow the reset of m_bReboot, which it may set.
  zcm::CheckDriverService();
  return true;
}

CZcmApp::~CZcmApp() {
  if (m_hAcb != 0) FreeLibrary(m_hAcb);
}

DWORD CZcmApp::GetCFGRecord(DWORD index, LPSTR engine, AcbGspDefinition* record) const {
  return m_pGetCFGRecord != nullptr ? m_pGetCFGRecord(index, engine, record) : kNoConfig;
}

DWORD CZcmApp::GetCfgString(DWORD index, LPSTR text) const {
  return m_pGetCfgString != nullptr ? m_pGetCfgString(index, text) : kNoConfig;
}

DWORD CZcmApp::PutCfgString(DWORD index, LPCSTR text) const {
  return m_pPutCfgString != nullptr ? m_pPutCfgString(index, text) : kNoConfig;
}

LONG CZcmApplet::OnInit() { return startup().ok ? 1 : 0; }

LONG CZcmApplet::OnDblclk(HWND window, UINT applet, LONG_PTR data) {
  return ZcmWizard(window, static_cast<DWORD>(applet), static_cast<DWORD>(data));
}

LONG CZcmApplet::OnNewInquire(UINT, NEWCPLINFOA* info) {
  FillInquire(info, LoadIconA(ZcmInstance(), MAKEINTRESOURCE(605)), "ZCM (32-bit)", "Configures Zivra engines");
  return 0;
}
