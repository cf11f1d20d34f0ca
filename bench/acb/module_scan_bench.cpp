// A scan through the board process module as a session's software source,
// beside the session's own board road, in the same run and on the same
// simulated board (its slot as the board sample has it: the OS, the
// standard primitives, an attribute scanner whose feeder is a folder of
// page files): first 100 letter sheets at 300 dpi, duplex, bitonal, coded
// G4 by the board, every side appended to ONE multi-page G4 TIFF document
// through a storage session; then 20 gray sheets, duplex, each side taken
// into an in-memory image. The host side is the scanning API's public
// entries (session, source, board open, scanner, settings, scan job,
// ZRQ_ImageStore polled every millisecond while the board has nothing);
// the module road's settings are the module's own (the session's group
// 0x100E) and its sides come from the module through the image store.
//
// Figures, for each road:
//   sides per minute: wall clock from the job's start to the last side;
//   host CPU per side: the process's CPU time over that span less the CPU
//     time of the board's own work, which the board OS stand-in meters on
//     whatever thread runs it (scanning, reading the page files, coding,
//     page records).
// The two documents must decode to the same pages, side for side.
// Then both roads scan 5 bitonal sheets, duplex, from a feeder paced at 60
// sheets a minute (the scanner stand-in's ScannerPace key): nearly all of
// that job is waiting for paper, and the figure is the process's CPU time
// (getrusage, user and system) over the job's wall time, in per cent of
// one core, with and without the board's own work. There the host polls
// every 5 ms, the throttle the image stores keep between polls of the
// board (a faster poll only gets the throttle's own "no page yet").
// Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>" (ours: the module
// road; peer: the session's board road) and the figures.

#include <sys/resource.h>
#include <time.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/page_stack.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "scan_document.h"
#include "scan_feeder.h"
#include "stgfilter.h"
#include "temp_root.h"
#include "win/kernel/host.h"
#include "zrq310.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace board = acbboard;

constexpr int kBitonalSheets = 100;
constexpr int kGraySheets = 20;
constexpr int kDistinctPages = 16;
constexpr int kPacedSheets = 5;
constexpr int kPace = 60;  // sheets a minute
constexpr uint32_t kWidth = 2550, kHeight = 3300;
constexpr DWORD kModuleGroup = 0x100E0000;

uint64_t process_cpu_ns() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ns = [](const timeval& t) { return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_usec) * 1000u; };
  return ns(u.ru_utime) + ns(u.ru_stime);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool failed(const char* what, ZERR status) {
  std::fprintf(stderr, "%s: status %d\n", what, status);
  return false;
}

void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- The machine: the sample's files under a root of its own ----

void write_settings(const std::string& root) {
  const std::string bin = ZV_BIN_DIR;
  write_text(root + "/c/WINDOWS/Zivra200.ini",
             "[Defaults]\r\nDefaultSource32=Desk\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=" + bin +
                 "\r\nFilterPath=" + bin +
                 "\r\nTorrentScanRaw=True\r\n\r\n"
                 "[Sources32_200]\r\nDesk=scan1|engine1||Corvid|CV-20\r\n"
                 "Module=mod1||engine1;Corvid;CV-20;|Corvid|CV-20\r\n\r\n"
                 "[Engines32_200]\r\nengine1=Accelerator board\r\n\r\n"
                 "[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\nSchedulerIni=sched.ini\r\n"
                 "SchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n\r\n"
                 "[mod1]\r\nType=Source-Scan\r\nImageSource=TRN31032.ZPM\r\nSchedulerIni=sched.ini\r\n"
                 "SchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n\r\n"
                 "[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n\r\n"
                 "[WIN32 Document Filters]\r\nDocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\n");
  write_text(root + "/c/WINDOWS/sched.ini", "[CHAIN]\r\nbEnable=1\r\nProcessCount=0\r\n");
  write_text(root + "/c/WINDOWS/ACB.CFG", "ENGINE1 TX3100 12D 59\r\n");
  for (const char* to : {"/c/ZIVRA/DRIVERS/BPDRIVER.DAT", "/c/ACB/BIN/bpdriver.dat"}) {
    std::filesystem::create_directories(std::filesystem::path(root + to).parent_path());
    std::filesystem::copy_file(ZV_SCANNER_DB, root + to, std::filesystem::copy_options::overwrite_existing);
  }
}

// A new board on the bus, switched on, with `feeder` in its scanner; the
// driver of the board before it is unloaded first.
board::StandInOs& board_with(const std::string& feeder, int pace) {
  zwin::kernel::unload_service("acb");
  board::register_board_model();
  zwin::kernel::pci::SlotConfig slot;
  slot.vector = 59;
  slot.properties = {{"Model", "acb"},          {"PromKind", "0"},
                     {"Os", "1"},               {"Primitives", "1"},
                     {"MemorySize", "0x4000000"}, {"Scanner", "attribute"},
                     {"ScannerMake", "Corvid"}, {"ScannerModel", "CV-20"},
                     {"ScannerDatabase", ZV_SCANNER_DB}, {"ScannerPages", feeder},
                     {"ScannerPace", std::to_string(pace)}};
  zwin::kernel::configure_bus({slot});
  auto& b = static_cast<board::Board&>(*zwin::kernel::bus_device(1));
  return static_cast<board::StandInOs&>(*b.os());
}

// ---- The host: the scanning API's public entries ----

enum class Road { kModule, kBoard };
enum class Kind { kBitonal, kGray };

ZERR set_number(HANDLE s, DWORD id, DWORD value) { return ZVSetSetting(s, id, value, sizeof value); }

ZERR select_source(HANDLE s, const char* name) {
  return ZVSetSetting(s, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(name), DWORD(std::strlen(name) + 1));
}

// Session; the board started with the board road's script; the road's
// source, board, scanner, settings and, on the board road, its tasks.
bool open_scanner(HANDLE* s, Road road, Kind kind) {
  if (ZERR status = ZVOpen(s)) return failed("session", status);
  static const char kScript[] = "OPEN engine1\r\nHALTOS\r\nSTARTOS\r\n";
  char failedLine[80] = {};
  if (ZERR status = ZVBoardLoad(*s, nullptr, 0, kScript, sizeof kScript, failedLine, sizeof failedLine))
    return failed("board load", status);
  if (road == Road::kModule) {
    if (ZERR status = select_source(*s, "Module")) return failed("source", status);
  }
  if (ZERR status = ZVBoardOpen(*s)) return failed("board open", status);
  if (ZERR status = ZVScannerOpen(*s)) return failed("scanner open", status);
  const bool module = road == Road::kModule;
  const DWORD bits = kind == Kind::kBitonal ? 0x1 : 0x4;
  struct Setting {
    DWORD id, value;
  };
  const Setting settings[] = {
      {module ? kModuleGroup | 0x2 : ZVS_srGet_modes_dpi, 0x20},  // 300 dpi
      {module ? kModuleGroup | 0x3 : ZVS_srGet_modes_size, 0x1},  // letter
      {module ? kModuleGroup | 0x1 : ZVS_bDuplex, 1},
      {module ? kModuleGroup | 0xD : ZVS_dwScanBitsPerSamp, bits},
      {module ? kModuleGroup | 0xE : ZVS_dwScanSampPerPixel, 0x1},
      {ZVS_dwFormat, kind == Kind::kBitonal ? DWORD{ZGCOMPG4} : DWORD{ZGCOMPRAW}},
  };
  for (const Setting& setting : settings) {
    if (ZERR status = set_number(*s, setting.id, setting.value)) {
      std::fprintf(stderr, "setting 0x%X: status %d\n", setting.id, status);
      return false;
    }
  }
  ZERR paper = ZERR_OK;
  if (ZERR status = ZVScannerSetSettings(*s, &paper)) return failed("scanner settings", status);
  if (ZERR status = ZVTasksOpen(*s)) return failed("tasks", status);
  if (ZERR status = ZVTaskSetDefaultLinks(*s, FALSE, FALSE)) return failed("links", status);
  return true;
}

// One side from the image store, polled as a timer would.
ZERR take_side(HANDLE s, ImageDesc image, int poll_ms) {
  BOOL done = FALSE;
  for (;;) {
    const ZERR status = ZRQ_ImageStore(s, image, &done);
    if (status == ZERR_OK && done) return ZERR_OK;
    if (status != ZERR_OK && status != ZRQ_NO_MESSAGE) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

struct Run {
  double ms = 0;
  uint64_t cpu_ns = 0;    // the process over the job
  uint64_t board_ns = 0;  // the board's own work in it
  int sides = 0;
  double host_ms_per_side() const { return double(cpu_ns - board_ns) / 1e6 / sides; }
  double sides_per_minute() const { return sides * 60000.0 / ms; }
  double core_percent() const { return double(cpu_ns) / 1e6 / ms * 100.0; }
  double host_core_percent() const { return double(cpu_ns - board_ns) / 1e6 / ms * 100.0; }
};

// What one job scans: its sheets (duplex), the feeder's pace (sheets a
// minute, 0: as fast as the board goes) and the host's poll interval.
struct Job {
  Kind kind;
  int sheets;
  int pace;
  int poll_ms;
};

// A whole job on a new board: every side taken from the image store; a
// bitonal side appended to `document` (when named), a gray one checked for
// its size.
bool scan(Road road, const Job& job, const std::string& feeder, const std::string& document, Run* run) {
  const Kind kind = job.kind;
  board::StandInOs& os = board_with(feeder, job.pace);
  HANDLE s = 0;
  ZVStorageHandle stg = 0;
  if (!open_scanner(&s, road, kind) || !zbench::open_storage(&stg)) return false;
  const int sides = 2 * job.sheets;
  os.meter_work(true);
  const uint64_t cpu0 = process_cpu_ns();
  const auto start = Clock::now();
  bool ok = ZVScanJob(s, -1) == ZERR_OK || failed("scan job", -1);
  for (int side = 0; ok && side < sides; ++side) {
    if (ZERR status = ZVScanStart(s, nullptr, nullptr)) ok = failed("scan start", status);
    ImageDesc image = 0;
    if (ok && ZVStorageImageCreate(stg, nullptr, "MEM", FALSE, &image) != ZERR_OK) ok = failed("descriptor", -1);
    ZERR status = ok ? take_side(s, image, job.poll_ms) : ZERR_OK;
    if (ok && status == ZERR_OK && !document.empty()) status = zbench::append_side(stg, document, image);
    if (ok && status == ZERR_OK && kind == Kind::kGray) {
      ZERR read = ZERR_OK;
      if (GetImageAttr(image, IMGATTR_HEIGHT, &read) != kHeight || GetImageAttr(image, IMGATTR_BITSPERSAMPLE, &read) != 8)
        status = ZERR_BAD_DATA;
    }
    if (image != 0) ZVStorageImageRemove(stg, image);
    if (ok && status != ZERR_OK) {
      std::fprintf(stderr, "side %d: ", side);
      ok = failed("side", status);
    }
  }
  run->ms = ms_since(start);
  run->cpu_ns = process_cpu_ns() - cpu0;
  run->board_ns = os.work_nanoseconds();
  run->sides = sides;
  os.meter_work(false);
  ZVScanAbort(s);
  ZVScannerClose(s);
  ZVBoardClose(s);
  ZVStorageClose(stg);
  ZVClose(s);
  return ok;
}

// ---- The documents compared ----

// Every page of a document decoded, in order.
std::vector<std::vector<uint8_t>> decoded_pages(const std::string& path) {
  std::vector<std::vector<uint8_t>> pages;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (t == nullptr) return pages;
  do {
    std::vector<uint8_t> page(static_cast<size_t>(TIFFStripSize(t)));
    if (TIFFNumberOfStrips(t) != 1 || TIFFReadEncodedStrip(t, 0, page.data(), tmsize_t(page.size())) < 0) break;
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return pages;
}

void print(const char* name, const Run& ours, const Run& peer) {
  std::printf("%s ours_ms=%.1f peer_ms=%.1f ratio=%.2f\n", name, ours.ms, peer.ms, ours.ms / peer.ms);
  std::printf("%s_sides_per_minute ours=%.0f peer=%.0f\n", name, ours.sides_per_minute(), peer.sides_per_minute());
  std::printf("%s_host_cpu_ms_per_side ours=%.3f peer=%.3f difference=%.3f\n", name, ours.host_ms_per_side(),
              peer.host_ms_per_side(), ours.host_ms_per_side() - peer.host_ms_per_side());
}

}  // namespace

int main() {
  TIFFSetWarningHandler(zbench::tiff_quiet);
  const std::string root = zbench::temp_root();
  write_settings(root);
  const auto written = Clock::now();
  const std::string letters =
      zbench::write_feeder(root + "/letters", zbench::distinct_pages(kDistinctPages, kWidth, kHeight, 1), kBitonalSheets);
  const std::string gray =
      zbench::write_feeder(root + "/gray", zbench::distinct_pages(kDistinctPages, kWidth, kHeight, 8), kGraySheets);
  // The platform trusts its cached copy of an INI file once the file is
  // older than any file system's time granularity (2 s).
  std::this_thread::sleep_until(written + std::chrono::milliseconds(2100));

  Run module_g4, board_g4, module_gray, board_gray;
  const std::string ours_doc = root + "/module.tif", peer_doc = root + "/board.tif";
  const Job g4{Kind::kBitonal, kBitonalSheets, 0, 1}, grays{Kind::kGray, kGraySheets, 0, 1};
  const Job paced{Kind::kBitonal, kPacedSheets, kPace, 5};
  if (!scan(Road::kBoard, g4, letters, peer_doc, &board_g4)) return 1;
  if (!scan(Road::kModule, g4, letters, ours_doc, &module_g4)) return 1;
  if (!scan(Road::kBoard, grays, gray, "", &board_gray)) return 1;
  if (!scan(Road::kModule, grays, gray, "", &module_gray)) return 1;
  Run module_paced, board_paced;
  if (!scan(Road::kBoard, paced, letters, "", &board_paced)) return 1;
  if (!scan(Road::kModule, paced, letters, "", &module_paced)) return 1;

  const auto ours_pages = decoded_pages(ours_doc), peer_pages = decoded_pages(peer_doc);
  if (ours_pages.size() != size_t(2 * kBitonalSheets) || ours_pages != peer_pages) {
    std::fprintf(stderr, "the module's document (%zu pages) differs from the board road's (%zu pages)\n",
                 ours_pages.size(), peer_pages.size());
    return 1;
  }
  print("module_scan_g4_200_sides", module_g4, board_g4);
  print("module_scan_gray_40_sides", module_gray, board_gray);
  std::printf("module_scan_paced_%d_per_minute_core_percent ours=%.2f peer=%.2f host_only ours=%.2f peer=%.2f "
              "wall_s ours=%.1f peer=%.1f sides=%d\n",
              kPace, module_paced.core_percent(), board_paced.core_percent(), module_paced.host_core_percent(),
              board_paced.host_core_percent(), module_paced.ms / 1000, board_paced.ms / 1000, module_paced.sides);
  std::printf("counted: ours = the board module as the session's source; peer = the session's own board road; "
              "wall from the scan job's start to the last side; host CPU = the process's CPU less the board OS "
              "stand-in's own work; paced: CPU (getrusage) over the job's wall time, per cent of one core, the host polling every 5 ms\n");
  return 0;
}
