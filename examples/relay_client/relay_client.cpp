// relay_client: a client of the scanning server Relay_Server in a process of
// its own, as the TWAIN data source is one. It creates the server (COM
// starts it), hands it a callback object of its own that prints every
// notification and answers a chosen status per page, prepares the session
// and scans without the server's window, or shows the window and waits.
//
//   relay_client [--ui] [--single] [--count N] [--answer PAGE=STATUS]...
//                [--set PROPERTY=VALUE]... [--temp-file NAME] [--no-reserve]
//                [--no-callback] [--wait SECONDS] [OUTDIR]
//
//   --ui                    ShowUI, then wait until the server says the
//                           session is over (ScanCancelled) or --wait ends
//   --single                ScanWithoutUI with BatchMode False (else True)
//   --count N               SetPageCount(N) before the scan (default -1)
//   --answer PAGE=STATUS    answer STATUS for the announced page PAGE (from 1)
//   --set PROPERTY=VALUE    put a property of the server's scan control by
//                           name before the scan (VALUE a number, True,
//                           False or a text): ScanDpi=32, ScanDuplex=True,
//                           IOStgFlt=BMP (the data source's page files) ...
//   --temp-file NAME        the TempFileName passed to the scan (default "")
//   --no-reserve            skip ReserveTheScanner and SetZSettingsINIFile
//   --no-callback           hand the server no callback object (no
//                           Set_Up_COM_Server): the server scans on its own
//                           road and tells nobody of its pages
//   --wait SECONDS          how long --ui waits (default 120)
//   OUTDIR                  where each announced page is saved, read from
//                           the mapping "ZIVRAXXX" while it is announced, as
//                           OUTDIR/page-NNN.bmp
//
// One line a step: "InitializeForm True", "ScanWithoutUI <answer>" (the
// server's scan starts once that call has answered; the client waits until
// the scan control is no longer busy), every notification as it comes
// ("ScanCompleted ZIVRAXXX", "ScanCancelled", "Ping"), for each page
// "page N: header H, WxH, resolution codes X Y, B bits, results C" (C the
// count of the server's page results during the announcement), then
// "results <count>", "mapping ZIVRAXXX gone" or
// "... still there", and the scan control's last Action, ScanColorMode and
// ScanWithoutSetSettings. The server's message boxes are its own (on its
// display, or on the standard error it shares with this program).
// Exits with 0, 1 when the server cannot be created or refuses a step or a
// page cannot be written into OUTDIR (named with the reason: "page N:
// OUTDIR/page-NNN.bmp: no such folder", and so on standard error), 2 for a
// wrong command line. A page file is written whole or not at all.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "page_mapping.h"
#include "recording_callback.h"
#include "relay/server.h"
#include "win/file_replacement.h"
#include "win/ocx/dispatch_driver.h"
#include "windows.h"

namespace {

constexpr zvcli::Usage kUsage{"relay_client",
                              "relay_client [--ui] [--single] [--count N] [--answer PAGE=STATUS]...\n"
                              "                    [--set PROPERTY=VALUE]... [--temp-file NAME] [--no-reserve]\n"
                              "                    [--no-callback] [--wait SECONDS] [OUTDIR]\n"};
constexpr const char* kPageMapping = "ZIVRAXXX";
// Dispatch ids of the server's controls read here.
constexpr DISPID kAction = 3, kScanColorMode = 6, kScanWithoutSetSettings = 45, kDeviceBusy = 67,
                 kResultsCount = 0x68030001;

struct Options {
  bool ui = false;
  bool batch = true;
  long count = -1;
  std::map<int, LONG> answers;
  std::vector<std::pair<std::string, std::string>> puts;
  std::string temp_file;
  bool reserve = true;
  bool callback = true;
  int wait_seconds = 120;
  std::string out;
};

bool Number(const char* text, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

bool ParseAnswer(const char* text, Options& o) {
  const char* equals = std::strchr(text, '=');
  long page = 0, status = 0;
  if (equals == nullptr || !Number(equals + 1, &status)) return false;
  if (!Number(std::string(text, equals).c_str(), &page) || page < 1) return false;
  o.answers[static_cast<int>(page)] = status;
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    long n = 0;
    if (a == "--ui") o.ui = true;
    else if (a == "--single") o.batch = false;
    else if (a == "--no-reserve") o.reserve = false;
    else if (a == "--no-callback") o.callback = false;
    else if (a == "--count" && more && Number(argv[++i], &n)) o.count = n;
    else if (a == "--set" && more && std::strchr(argv[i + 1], '=') != nullptr) {
      const std::string put = argv[++i];
      o.puts.emplace_back(put.substr(0, put.find('=')), put.substr(put.find('=') + 1));
    }
    else if (a == "--wait" && more && Number(argv[++i], &n) && n > 0) o.wait_seconds = static_cast<int>(n);
    else if (a == "--answer" && more && ParseAnswer(argv[++i], o)) continue;
    else if (a == "--temp-file" && more) o.temp_file = argv[++i];
    else if (a.rfind("--", 0) != 0 && o.out.empty()) o.out = a;
    else return false;
  }
  return true;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* Bool(VARIANT_BOOL b) { return b ? "True" : "False"; }

// A property of one of the server's controls, read by dispatch id.
// -1 when it cannot be read.
long ControlLong(IDispatch* control, DISPID id) {
  try {
    COleDispatchDriver driver(control);
    VARIANT v = driver.GetProperty(id);
    VARIANT as_long;
    VariantInit(&as_long);
    const long value = VariantChangeType(&as_long, &v, 0, VT_I4) == S_OK ? as_long.lVal : -1;
    VariantClear(&v);
    return value;
  } catch (...) {
    return -1;
  }
}

// The scan control's DeviceBusy; false when it cannot be read.
bool ControlBusy(IDispatch* control) {
  try {
    COleDispatchDriver driver(control);
    VARIANT v = driver.GetProperty(kDeviceBusy);
    const bool busy = v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    return busy;
  } catch (...) {
    return false;
  }
}

// Puts a property of one of the server's controls by name (True, False, a
// 16-bit number or else a text); false when the control refuses it.
bool PutControl(IDispatch* control, const std::string& name, const std::string& value) {
  VARIANT v;
  VariantInit(&v);
  long number = 0;
  if (value == "True" || value == "False") {
    v.vt = VT_BOOL;
    v.boolVal = value == "True" ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (Number(value.c_str(), &number)) {
    v.vt = VT_I2;
    v.iVal = static_cast<SHORT>(number);
  } else {
    v.vt = VT_BSTR;
    v.bstrVal = zwin::com::bstr_from_ansi(value.c_str());
  }
  bool put = true;
  try {
    COleDispatchDriver driver(control);
    driver.SetProperty(driver.GetIDOfName(name), v);
  } catch (...) {
    put = false;
  }
  VariantClear(&v);
  return put;
}

// The page's DIB behind a BMP file header, in the file's place once whole;
// false with the last error set when it cannot be written.
bool WriteBmp(const std::string& path, const zvpage::DibPage& page) {
  std::string bytes(14, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  const DWORD file_size = 14 + page.dib_size, bits_at = 14 + page.pixel_offset;
  std::memcpy(bytes.data() + 2, &file_size, 4);
  std::memcpy(bytes.data() + 10, &bits_at, 4);
  bytes.append(reinterpret_cast<const char*>(page.dib), page.dib_size);
  return zwin::WriteFileReplacing(path.c_str(), bytes) != FALSE;
}

class Session {
 public:
  Session(_IRelayServer* server, const Options& o) : server_(server), o_(o) {}
  ~Session() {
    if (scan_ != nullptr) scan_->Release();
    if (results_ != nullptr) results_->Release();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Prepare();
  void Scan();
  void Report();
  // The first page file that could not be written, and why; empty when
  // every page was.
  const std::string& unwritten() const { return unwritten_; }

 private:
  void SavePage(int page);
  void WaitForTheSessionsEnd();
  void WaitForTheScansEnd();

  _IRelayServer* server_;
  const Options& o_;
  relaytest::RecordingCallBack callback_;
  IDispatch* scan_ = nullptr;
  IDispatch* results_ = nullptr;
  std::string unwritten_;
};

bool Session::Prepare() {
  callback_.answers = o_.answers;
  callback_.on_call = [](const std::string& call) { Say(call); };
  callback_.on_page = [this](int page) { SavePage(page); };
  if (o_.callback && server_->Set_Up_COM_Server(&callback_) != S_OK) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  server_->InitializeForm(&ok);
  Say(std::string("InitializeForm ") + Bool(ok));
  if (!ok) return false;
  if (o_.reserve) {
    server_->ReserveTheScanner(&ok);
    Say(std::string("ReserveTheScanner ") + Bool(ok));
    if (!ok) return false;
    server_->SetZSettingsINIFile(&ok);
    Say(std::string("SetZSettingsINIFile ") + Bool(ok));
    if (!ok) return false;
  }
  server_->SetPageCount(o_.count);
  if (server_->get_m_zscanobject(&scan_) != S_OK || server_->get_m_ZJobResultsCol(&results_) != S_OK) return false;
  for (const auto& [name, value] : o_.puts) {
    if (!PutControl(scan_, name, value)) {
      Say("the scan control refuses " + name + "=" + value);
      return false;
    }
  }
  return true;
}

void Session::SavePage(int page) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%03d.bmp", page);
  const zvpage::PageMapping mapping(kPageMapping);
  const zvpage::DibPage& p = mapping.page();
  std::string wrong = mapping.error();
  if (wrong.empty() && !o_.out.empty() && !WriteBmp(o_.out + "/" + name, p)) {
    wrong = zvcli::unwritten(o_.out + "/" + name);
    if (unwritten_.empty()) unwritten_ = wrong;
  }
  if (!wrong.empty()) {
    Say("page " + std::to_string(page) + ": " + wrong);
    return;
  }
  char line[200];
  std::snprintf(line, sizeof line, "page %d: header %u, %ux%u, resolution codes %u %u, %u bits, results %ld", page,
                unsigned{p.header.header_size}, unsigned{p.header.width}, unsigned{p.header.height},
                unsigned{p.header.x_resolution}, unsigned{p.header.y_resolution}, unsigned{p.info.biBitCount},
                ControlLong(results_, kResultsCount));
  Say(line);
}

void Session::Scan() {
  BSTR temp_file = zwin::com::bstr_from_ansi(o_.temp_file.c_str());
  if (o_.ui) {
    const HRESULT hr = server_->ShowUI(temp_file);
    Say("ShowUI " + std::string(hr == S_OK ? "done" : "failed"));
    if (hr == S_OK) WaitForTheSessionsEnd();
  } else {
    LONG answer = -1;
    const HRESULT hr = server_->ScanWithoutUI(temp_file, o_.batch ? VARIANT_TRUE : VARIANT_FALSE, &answer);
    char line[64];
    std::snprintf(line, sizeof line, hr == S_OK ? "ScanWithoutUI %ld" : "ScanWithoutUI failed 0x%08lX",
                  hr == S_OK ? static_cast<long>(answer) : static_cast<long>(hr));
    Say(line);
    if (hr == S_OK) WaitForTheScansEnd();
  }
  SysFreeString(temp_file);
}

// Serves the server's calls (the thread's messages) until it reports the
// session's end.
void Session::WaitForTheSessionsEnd() {
  const DWORD until = GetTickCount() + static_cast<DWORD>(o_.wait_seconds) * 1000;
  auto over = [&] {
    for (const std::string& call : callback_.calls)
      if (call == "ScanCancelled") return true;
    return false;
  };
  while (!over() && static_cast<LONG>(until - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (!over()) Say("no end of the session within " + std::to_string(o_.wait_seconds) + " s");
  server_->HideUI();
}

// The server starts a scan without its window once the call has answered,
// and serves the calls that come after it in order: the scan control's
// first answer comes from within the scan or after it. Meanwhile the
// server's notifications are served; the control is asked again after each
// and at least every 100 ms (without a callback nothing else comes).
void Session::WaitForTheScansEnd() {
  while (ControlBusy(scan_)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void Session::Report() {
  Say("results " + std::to_string(ControlLong(results_, kResultsCount)));
  Say(std::string("mapping ") + kPageMapping + (zvpage::MappingExists(kPageMapping) ? " still there" : " gone"));
  Say("Action " + std::to_string(ControlLong(scan_, kAction)));
  Say("ScanColorMode " + std::to_string(ControlLong(scan_, kScanColorMode)));
  Say(std::string("ScanWithoutSetSettings ") + (ControlLong(scan_, kScanWithoutSetSettings) != 0 ? "True" : "False"));
}

int Run(const Options& o) {
  if (CoInitialize(nullptr) != S_OK) return 1;
  _IRelayServer* server = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_IRelayServer, nullptr, CLSCTX_LOCAL_SERVER, IID__IRelayServer,
                                reinterpret_cast<void**>(&server));
  if (hr != S_OK) {
    std::fprintf(stderr, "relay_client: the server cannot be created (0x%08lX)\n", static_cast<unsigned long>(hr));
    CoUninitialize();
    return 1;
  }
  int status = 1;
  {
    Session session(server, o);
    if (session.Prepare()) {
      session.Scan();
      session.Report();
      status = session.unwritten().empty() ? 0 : zvcli::fail(kUsage, session.unwritten());
    }
    server->Cleanup_COM_Server();
  }
  server->Release();
  CoUninitialize();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s", kUsage.text);
    return 2;
  }
  return Run(options);
}
