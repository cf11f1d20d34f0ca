// A stack scanned into one document through the scan control ZScan, as a
// host form does it, beside the same scan through the scanning API alone
// (the road of bench/acb/scan_e2e_bench): 100 letter sheets at 300 dpi,
// duplex, bitonal, coded to G4 by the board's compression task, every side
// appended to ONE multi-page G4 TIFF document.
//
// Both roads run on the simulated board of examples/sample/board with the
// same feeder (16 distinct pages, written as PBM files, read by the scanner
// stand-in sheet by sheet), each in a process of its own (a child of this
// one), one after the other:
//   control  ZScan in a container form: "Desk" reserved, the parameters put,
//            DeviceMethod batch, DeviceCache 1, no view, IOWriteMode 2 with
//            PageEnd naming the document, Action 4 (synchronous);
//   api      the scanning API's entries on the same session and settings:
//            ZVScanJob, per side ZVScanStart, ZRQ_ImageStore polled every
//            millisecond into an in-memory descriptor, ZVCreateDoc in append
//            mode and the storage copy.
// Each document is read back and every page compared with its feeder page.
//
// Figures per road: wall time from the job's start to its end, host CPU per
// side (the process's CPU over that span less the board OS stand-in's own
// metered work: scanning, coding, page records), minor page faults per side.
// For the control road also the storage copies the control makes per side,
// with their CPU: ReceivePage's copy of the stored page into the output
// compression (into memory) and WritePage's copy into the document. A copy
// that moves the G4 data as it is takes microseconds; one that decodes and
// codes the page again takes milliseconds.
//
// Both roads run in each of 3 rounds (or as many as the first argument
// says); each road's figures are those of its median round by host CPU.
// Prints "zscan_job_g4_200_sides ours_ms=<control> peer_ms=<api> ratio=..."
// and the figures.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/page_stack.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "job/scan_job.h"
#include "scan_document.h"
#include "scan_feeder.h"
#include "session.h"
#include "stgfilter.h"
#include "temp_root.h"
#include "win/kernel/host.h"
#include "win/ocx.h"
#include "windows.h"
#include "zrq/disk_jobs.h"
#include "zrq310.h"
#include "zv/container/form.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace board = acbboard;

constexpr int kSheets = 100;
constexpr int kSides = 2 * kSheets;
constexpr int kDistinctPages = 16;
constexpr uint32_t kWidth = 2550, kHeight = 3300;
constexpr DWORD kMemoryFilterId = 14;

// What a road's child hands back through its pipe.
struct Figures {
  bool ok = false;
  double ms = 0;
  uint64_t cpu_ns = 0;    // the process over the job
  uint64_t board_ns = 0;  // the board's own work in it
  long faults = 0;
  int receive_copies = 0;  // into an in-memory image (ReceivePage)
  uint64_t receive_copy_ns = 0;
  int write_copies = 0;  // into a document's page (WritePage)
  uint64_t write_copy_ns = 0;
};

uint64_t cpu_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

bool failed(const char* what, long status) {
  std::fprintf(stderr, "%s: status %ld\n", what, status);
  return false;
}

// ---- The board and its meter ----

std::unique_ptr<zdtest::SimulatedSession> board_session(const std::string& feeder, bool reserve) {
  zdtest::SessionOptions options;
  options.open = reserve;
  options.reserve = reserve;
  options.slot = {{"ScannerPages", feeder}, {"Scanner", "block"}, {"BoardModel", "3"}, {"MemorySize", "0x4000000"}};
  const auto written = Clock::now();
  auto session = std::make_unique<zdtest::SimulatedSession>(options);
  // The platform trusts its cached copy of an INI file once the file's time
  // stamp is older than any file system's granularity (2 s), and reads it
  // again on every use until then: the job runs on settled files.
  std::this_thread::sleep_until(written + std::chrono::milliseconds(2100));
  if (ZERR status = session->open()) {
    std::fprintf(stderr, "board session, %s: status %d\n", session->failed_step().c_str(), status);
    return nullptr;
  }
  return session;
}

board::StandInOs* board_os() {
  auto device = zwin::kernel::bus_device(1);
  auto* b = dynamic_cast<board::Board*>(device.get());
  return b != nullptr ? dynamic_cast<board::StandInOs*>(b->os().get()) : nullptr;
}

// The span of a job: wall time, process CPU, the board's work, faults.
class Span {
 public:
  explicit Span(board::StandInOs& os) : os_(os) {
    os_.meter_work(true);
    faults_ = minor_faults();
    cpu_ = cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
    start_ = Clock::now();
  }
  void end(Figures* f) {
    f->ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    f->cpu_ns = cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_;
    f->board_ns = os_.work_nanoseconds();
    f->faults = minor_faults() - faults_;
    os_.meter_work(false);
  }

 private:
  board::StandInOs& os_;
  long faults_ = 0;
  uint64_t cpu_ = 0;
  Clock::time_point start_;
};

// ---- The api road ----

bool set_settings(HANDLE s) {
  struct Setting {
    DWORD id;
    DWORD value;
  };
  constexpr Setting kSettings[] = {
      {ZVS_srGet_modes_dpi, 0x20},  // 300 dpi
      {ZVS_srGet_modes_size, 0x1},  // letter
      {ZVS_dwScanBitsPerSamp, 1},   {ZVS_dwScanSampPerPixel, 1}, {ZVS_bDuplex, 1},
  };
  for (const Setting& setting : kSettings) {
    if (ZERR status = ZVSetSetting(s, setting.id, setting.value, sizeof setting.value)) {
      return failed("setting", status);
    }
  }
  if (ZERR status = ZVTasksOpen(s)) return failed("tasks", status);
  if (ZERR status = ZVTaskSetDefaultLinks(s, FALSE, FALSE)) return failed("links", status);
  return true;
}

ZERR take_side(HANDLE s, ImageDesc image) {
  BOOL done = FALSE;
  for (;;) {
    const ZERR status = ZRQ_ImageStore(s, image, &done);
    if (status != ZRQ_NO_MESSAGE) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool api_road(const std::string& feeder, const std::string& document, Figures* f) {
  auto session = board_session(feeder, true);
  board::StandInOs* os = session ? board_os() : nullptr;
  ZVStorageHandle stg = 0;
  if (os == nullptr || !set_settings(session->handle()) || !zbench::open_storage(&stg)) return false;
  const HANDLE s = session->handle();
  Span span(*os);
  if (ZERR status = ZVScanJob(s, kSheets)) return failed("scan job", status);
  for (int side = 0; side < kSides; ++side) {
    if (ZERR status = ZVScanStart(s, nullptr, nullptr)) return failed("scan start", status);
    ImageDesc image = 0;
    if (ZERR status = ZVStorageImageCreate(stg, nullptr, "MEM", FALSE, &image)) return failed("descriptor", status);
    ZERR status = take_side(s, image);
    if (status == ZERR_OK) status = zbench::append_side(stg, document, image);
    ZVStorageImageRemove(stg, image);
    if (status != ZERR_OK) return failed("side", status);
  }
  ZVScanAbort(s);
  ZVTasksFlush(s);
  span.end(f);
  ZVStorageClose(stg);
  return true;
}

// ---- The control road ----

// The storage copies of the control, timed on the calling thread.
Figures* g_copies = nullptr;
zscan::JobEngine g_engine{};

ZERR WINAPI timed_copy(ZVStorageHandle stg, ImageDesc from, ImageDesc to) {
  ZERR status = 0;
  const bool into_memory = GetImageAttr(to, IMGATTR_FILTERID, &status) == kMemoryFilterId && status == 0;
  const uint64_t start = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  const ZERR copied = g_engine.image_copy(stg, from, to);
  const uint64_t spent = cpu_ns(CLOCK_THREAD_CPUTIME_ID) - start;
  if (into_memory) {
    ++g_copies->receive_copies;
    g_copies->receive_copy_ns += spent;
  } else {
    ++g_copies->write_copies;
    g_copies->write_copy_ns += spent;
  }
  return copied;
}

LONG put(IDispatch* d, const char16_t* name, VARIANT value) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr);
  const LONG error = hr == S_OK ? 0 : (info.scode != 0 ? info.scode : hr);
  if (hr != S_OK) {
    std::fprintf(stderr, "put %s: %ld\n", zwin::com::ansi_from_bstr(info.bstrDescription).c_str(), long(error));
  }
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  VariantClear(&value);
  return hr == S_OK ? 0 : (error != 0 ? error : -1);
}

VARIANT long_value(LONG v) {
  VARIANT a{};
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}

VARIANT bool_value(bool v) {
  VARIANT a{};
  a.vt = VT_BOOL;
  a.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}

VARIANT text_value(const std::string& text) {
  VARIANT a{};
  a.vt = VT_BSTR;
  a.bstrVal = zwin::com::bstr_from_ansi(text.c_str());
  return a;
}

bool register_control() {
  HMODULE library = LoadLibraryA(ZV_ZSCAN);
  auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  auto engine = reinterpret_cast<zscan::JobEngine* (*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "ZScanJobEngine")));
  if (reg == nullptr || reg() != S_OK || engine == nullptr) return failed("ZScan's registration", -1);
  g_engine = *engine();
  engine()->image_copy = &timed_copy;
  return true;
}

// The parameters of the scan, as a form puts them.
bool set_parameters(IDispatch* scan) {
  struct Put {
    const char16_t* name;
    VARIANT value;
  };
  const Put puts[] = {
      {u"DeviceAlias", text_value("Desk")},  {u"Action", long_value(1)},        {u"ScanDpi", long_value(32)},
      {u"ScanSize", long_value(1)},          {u"ScanColorMode", long_value(1)}, {u"ScanDuplex", bool_value(true)},
      {u"DeviceMethod", long_value(1)},      {u"DeviceCache", long_value(1)},   {u"Display", bool_value(false)},
      {u"IOStgFlt", text_value("MTIFF")},    {u"IOCompression", long_value(8)}, {u"IOWriteMode", long_value(2)},
      {u"Action", long_value(10)},
  };
  bool ok = true;
  for (const Put& p : puts) ok = ok && put(scan, p.name, p.value) == 0;
  return ok;
}

bool control_road(const std::string& feeder, const std::string& document, Figures* f) {
  auto session = board_session(feeder, false);
  board::StandInOs* os = session ? board_os() : nullptr;
  if (os == nullptr || CoInitialize(nullptr) != S_OK || !register_control()) return false;
  g_copies = f;
  zv::container::Form form(300, 200);
  if (form.create("Scan1", "ZSCAN.ZscanCtrl.1", RECT{10, 10, 38, 38}) != S_OK) return failed("the control", -1);
  form.set_user_mode(TRUE);
  IDispatch* scan = form.control("Scan1");
  if (!set_parameters(scan)) return false;
  // The batch runs until the feeder is empty, which the Error event reports
  // (20025) after the last side.
  constexpr int kOutOfPaper = 20025;
  int errors = 0, pages = 0;
  form.on_event([&](const zv::container::Event& e) {
    if (e.name == "PageEnd") {
      ++pages;
      put(scan, u"PEFileName", text_value(document));
    } else if (e.name == "Error") {
      const int id = e.args.empty() ? 0 : int(*e.args[0].piVal);
      if (id == kOutOfPaper && pages == kSides) return;
      ++errors;
      std::fprintf(stderr, "Error event %d after %d sides\n", id, pages);
    }
  });
  Span span(*os);
  const LONG started = put(scan, u"Action", long_value(4));
  span.end(f);
  form.on_event(nullptr);
  put(scan, u"Action", long_value(2));
  scan->Release();
  form.remove_all();
  if (started != 0 || errors != 0) return failed("the control's job", started != 0 ? started : errors);
  if (pages != kSides) return failed("pages ended", pages);
  return true;
}

// ---- Each road in a child process ----

Figures in_child(const std::function<bool(Figures*)>& road) {
  int fds[2];
  Figures f;
  if (pipe(fds) != 0) return f;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    f.ok = road(&f);
    const ssize_t written = write(fds[1], &f, sizeof f);
    std::fflush(nullptr);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);  // the parent's root stays
  }
  close(fds[1]);
  if (child < 0 || read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.ok = false;
  close(fds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return f;
}

double host_ms_per_side(const Figures& f) { return double(f.cpu_ns - f.board_ns) / 1e6 / kSides; }

// The round of the median host CPU per side.
const Figures& median(std::vector<Figures>& rounds) {
  std::sort(rounds.begin(), rounds.end(),
            [](const Figures& a, const Figures& b) { return host_ms_per_side(a) < host_ms_per_side(b); });
  return rounds[rounds.size() / 2];
}

void print_round(int round, const Figures& ours, const Figures& peer) {
  std::printf("round %d: ms control=%.1f api=%.1f; host_cpu_ms_per_side control=%.3f api=%.3f ratio=%.2f\n", round,
              ours.ms, peer.ms, host_ms_per_side(ours), host_ms_per_side(peer),
              host_ms_per_side(ours) / host_ms_per_side(peer));
}

void print_figures(const Figures& ours, const Figures& peer) {
  std::printf("zscan_job_g4_%d_sides ours_ms=%.1f peer_ms=%.1f ratio=%.2f\n", kSides, ours.ms, peer.ms, ours.ms / peer.ms);
  std::printf("host_cpu_ms_per_side control=%.3f api=%.3f ratio=%.2f\n", host_ms_per_side(ours), host_ms_per_side(peer),
              host_ms_per_side(ours) / host_ms_per_side(peer));
  std::printf("board_cpu_ms_per_side control=%.3f api=%.3f\n", double(ours.board_ns) / 1e6 / kSides,
              double(peer.board_ns) / 1e6 / kSides);
  std::printf("minor_faults_per_side control=%.1f api=%.1f\n", double(ours.faults) / kSides,
              double(peer.faults) / kSides);
  std::printf("control_copies receive=%d (%.3f ms cpu each) write=%d (%.3f ms cpu each)\n", ours.receive_copies,
              ours.receive_copies ? double(ours.receive_copy_ns) / 1e6 / ours.receive_copies : 0.0, ours.write_copies,
              ours.write_copies ? double(ours.write_copy_ns) / 1e6 / ours.write_copies : 0.0);
  std::printf("counted: host = CPU of every thread of the road's process over the job less the board OS stand-in's "
              "own work; each road in a process of its own, on the same board and feeder; the median round of %s\n",
              "each road by host CPU");
}

}  // namespace

// zscan_job_bench [rounds]: each round runs both roads (3 rounds unless
// told); the figures are each road's median round.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  TIFFSetWarningHandler(zbench::tiff_quiet);
  const std::string root = zbench::temp_root();
  const std::vector<board::PageImage> pages = zbench::distinct_pages(kDistinctPages, kWidth, kHeight, 1);
  const std::string feeder = zbench::write_feeder(root + "/feeder", pages, kSheets);
  std::vector<Figures> ours, peer;
  for (int round = 1; round <= rounds; ++round) {
    const std::string ours_doc = root + "/control" + std::to_string(round) + ".tif";
    const std::string peer_doc = root + "/api" + std::to_string(round) + ".tif";
    ours.push_back(in_child([&](Figures* f) { return control_road(feeder, ours_doc, f); }));
    peer.push_back(in_child([&](Figures* f) { return api_road(feeder, peer_doc, f); }));
    if (!ours.back().ok || !peer.back().ok) {
      std::fprintf(stderr, "a road failed: control %s, api %s\n", ours.back().ok ? "ok" : "failed",
                   peer.back().ok ? "ok" : "failed");
      return 1;
    }
    const int ours_sides = zbench::document_sides(ours_doc, pages), peer_sides = zbench::document_sides(peer_doc, pages);
    if (ours_sides != kSides || peer_sides != kSides) {
      std::fprintf(stderr, "documents hold %d (control) and %d (api) sides as scanned, not %d\n", ours_sides,
                   peer_sides, kSides);
      return 1;
    }
    if (round == 1) {
      std::printf("document_bytes control=%ju api=%ju\n", std::uintmax_t(std::filesystem::file_size(ours_doc)),
                  std::uintmax_t(std::filesystem::file_size(peer_doc)));
    }
    std::filesystem::remove(ours_doc);
    std::filesystem::remove(peer_doc);
    print_round(round, ours.back(), peer.back());
  }
  const Figures ours_median = median(ours);
  print_figures(ours_median, median(peer));
  return 0;
}
