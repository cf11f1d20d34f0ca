// A scan end to end, as a host application runs it: 100 letter sheets at
// 300 dpi, duplex, bitonal, coded to G4 by the board's compression task,
// every page side appended to ONE multi-page G4 TIFF document through a
// storage session. The host side is the scanning API's public entries
// (session, settings, board load and open, scanner, tasks, scan job,
// ZRQ_ImageStore polled into an in-memory descriptor, ZVCreateDoc in append
// mode and the storage copy), over the real board access library, the
// driver and the kernel host; the board, its OS, its tasks and the scanner
// with its feeder are the stand-ins, in this process.
//
// Beside it, in the same run, libtiff does the same job from the same
// pages: it codes each side the scanner delivered to G4 and appends it to
// one multi-page file with the tags of ours (TIFFWriteEncodedStrip): the
// same pages in, the same document out.
//
// Figures:
//   sides per minute: wall clock from the job's start to the last side
//     closed in the document (the feeder is filled before);
//   host CPU per side: the process's CPU time over that span (every
//     thread: the caller's, the kernel host's DPC thread, any other) less
//     the CPU time of the board's own work, which the board OS stand-in
//     meters on whatever thread runs it (the commands it takes and serves:
//     scanning, coding, page records; not the host's interrupt handling
//     that follows its doorbell).
// Prints "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>" and the figures.

#include <sys/resource.h>
#include <time.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "acbboard/page_stack.h"
#include "acbboard/scanner.h"
#include "acbboard/tasks.h"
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
using zbench::append_side;
using zbench::CodedPage;
using zbench::side_page;

constexpr int kSheets = 100;
constexpr int kSides = 2 * kSheets;
constexpr int kDistinctPages = 16;
constexpr uint32_t kWidth = 2550, kHeight = 3300;

uint64_t process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool failed(const char* what, ZERR status) {
  std::fprintf(stderr, "%s: status %d\n", what, status);
  return false;
}

// ---- The machine: files under a root of its own, the board on the bus ----

void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void write_settings(const std::string& root) {
  const std::string bin = ZV_BIN_DIR;
  write_text(root + "/c/WINDOWS/Zivra200.ini",
             "[Defaults]\r\nDefaultSource32=Desk\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=" + bin +
                 "\r\nFilterPath=" + bin +
                 "\r\nTorrentScanRaw=True\r\n\r\n"
                 "[Sources32_200]\r\nDesk=scan1|engine1||Corvid|CV-20\r\n\r\n"
                 "[Engines32_200]\r\nengine1=Accelerator board\r\n\r\n"
                 "[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\nSchedulerIni=sched.ini\r\n"
                 "SchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n\r\n"
                 "[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n\r\n"
                 "[WIN32 Document Filters]\r\nDocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\r\n");
  write_text(root + "/c/WINDOWS/sched.ini", "[CHAIN]\r\nbEnable=1\r\nProcessCount=0\r\n");
  for (const char* to : {"/c/ZIVRA/DRIVERS/BPDRIVER.DAT", "/c/ACB/BIN/bpdriver.dat"}) {
    std::filesystem::create_directories(std::filesystem::path(root + to).parent_path());
    std::filesystem::copy_file(ZV_SCANNER_DB, root + to, std::filesystem::copy_options::overwrite_existing);
  }
}

// The board with its OS, the scanner behind it and the board's tasks.
struct Machine {
  std::shared_ptr<board::StandInOs> os;
  std::unique_ptr<board::ScannerStandIn> scanner;
  board::PageStack feeder;
  std::unique_ptr<board::BoardTasks> tasks;
};

bool bring_up(Machine& m) {
  board::register_board_model();
  zwin::kernel::pci::SlotConfig slot;
  slot.vector = 59;
  slot.properties["PromKind"] = "0";
  slot.properties["BoardModel"] = "3";  // a block scanner's board
  slot.properties["MemorySize"] = "0x4000000";
  zwin::kernel::configure_bus({slot});
  auto& b = static_cast<board::Board&>(*zwin::kernel::bus_device(1));
  m.os = std::make_shared<board::StandInOs>(b.settings());
  b.set_os(m.os);
  board::ScannerProfile profile;
  if (!board::profile_from_database(ZV_SCANNER_DB, "Corvid", "CV-20", board::ScannerKind::kBlock, &profile)) {
    std::fprintf(stderr, "no scanner profile\n");
    return false;
  }
  m.scanner = std::make_unique<board::ScannerStandIn>(profile);
  m.scanner->attach(b, *m.os);
  m.tasks = std::make_unique<board::BoardTasks>(b, *m.os, m.scanner.get(), m.feeder);
  return true;
}

// ---- The host: the scanning API's public entries ----

ZERR set_number(HANDLE s, DWORD id, DWORD value) { return ZVSetSetting(s, id, value, sizeof value); }

// Session, board load and open, scanner, settings, tasks and links.
bool open_scanner(HANDLE* s) {
  if (ZERR status = ZVOpen(s)) return failed("session", status);
  static const char kScript[] = "OPEN engine1\r\nHALTOS\r\nSTARTOS\r\n";
  char failedLine[80] = {};
  if (ZERR status = ZVBoardLoad(*s, nullptr, 0, kScript, sizeof kScript, failedLine, sizeof failedLine))
    return failed("board load", status);
  if (ZERR status = ZVBoardOpen(*s)) return failed("board open", status);
  if (ZERR status = ZVScannerOpen(*s)) return failed("scanner open", status);
  struct Setting {
    DWORD id;
    DWORD value;
  };
  constexpr Setting kSettings[] = {
      {ZVS_srGet_modes_dpi, 0x20},  // 300 dpi
      {ZVS_srGet_modes_size, 0x1},  // letter
      {ZVS_dwScanBitsPerSamp, 1},   {ZVS_dwScanSampPerPixel, 1}, {ZVS_bDuplex, 1},
      {ZVS_uRotationFront, 1},      {ZVS_uRotationBack, 1},      {ZVS_bSkewDetection, 0},
      {ZVS_bBarEnable, 0},          {ZVS_bPatchEnable, 0},
  };
  for (const Setting& setting : kSettings) {
    if (ZERR status = set_number(*s, setting.id, setting.value)) {
      std::fprintf(stderr, "setting 0x%X: status %d\n", setting.id, status);
      return false;
    }
  }
  if (ZERR status = ZVTasksOpen(*s)) return failed("tasks", status);
  if (ZERR status = ZVTaskSetDefaultLinks(*s, FALSE, FALSE)) return failed("links", status);
  return true;
}

// One side from the image store, polled as a timer would (every
// millisecond while the board has nothing yet).
ZERR take_side(HANDLE s, ImageDesc image, int* polls) {
  BOOL done = FALSE;
  for (;;) {
    ++*polls;
    const ZERR status = ZRQ_ImageStore(s, image, &done);
    if (status != ZRQ_NO_MESSAGE) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct Run {
  double ms = 0;
  uint64_t cpu_ns = 0;    // the process over the run
  uint64_t board_ns = 0;  // the board's own work in it
  long faults = 0;        // minor page faults of the process in it
  int polls = 0;
};

// The job: every side started, taken from the image store and appended.
bool scan(HANDLE s, ZVStorageHandle stg, const std::string& document, board::StandInOs& os, Run* run) {
  os.meter_work(true);
  const long faults0 = minor_faults();
  const uint64_t cpu0 = process_cpu_ns();
  const auto start = Clock::now();
  if (ZERR status = ZVScanJob(s, kSheets)) return failed("scan job", status);
  for (int side = 0; side < kSides; ++side) {
    if (ZERR status = ZVScanStart(s, nullptr, nullptr)) return failed("scan start", status);
    ImageDesc image = 0;
    if (ZERR status = ZVStorageImageCreate(stg, nullptr, "MEM", FALSE, &image)) return failed("descriptor", status);
    ZERR status = take_side(s, image, &run->polls);
    if (status == ZERR_OK) status = append_side(stg, document, image);
    ZVStorageImageRemove(stg, image);
    if (status != ZERR_OK) {
      std::fprintf(stderr, "side %d: ", side);
      return failed("side", status);
    }
  }
  run->ms = ms_since(start);
  run->cpu_ns = process_cpu_ns() - cpu0;
  run->board_ns = os.work_nanoseconds();
  run->faults = minor_faults() - faults0;
  os.meter_work(false);
  return ZVScanAbort(s) == ZERR_OK || failed("abort", -1);
}

// ---- The peer ----

// A side's rows as libtiff takes them for a strip: (width + 7) / 8 bytes a
// row, black 1 for MINISWHITE and 0 otherwise.
std::vector<uint8_t> strip_rows(const board::PageImage& page, uint16_t photometric) {
  const size_t line = (page.width + 7) / 8;
  std::vector<uint8_t> rows(line * page.height);
  for (uint32_t y = 0; y < page.height; ++y)
    std::memcpy(rows.data() + y * line, page.data.data() + size_t{y} * page.stride, line);
  if (photometric != PHOTOMETRIC_MINISWHITE)
    for (uint8_t& b : rows) b = static_cast<uint8_t>(~b);
  return rows;
}

// libtiff codes every side to G4 and appends it to one multi-page file, with
// the tags of our document's pages.
Run peer(const std::string& path, const std::vector<board::PageImage>& sides, const std::vector<CodedPage>& pages) {
  std::vector<std::vector<uint8_t>> rows;
  for (const board::PageImage& side : sides) rows.push_back(strip_rows(side, pages.front().photometric));
  const long faults0 = minor_faults();
  const uint64_t cpu0 = process_cpu_ns();
  const auto start = Clock::now();
  TIFF* t = TIFFOpen(path.c_str(), "w");
  for (size_t side = 0; side < pages.size(); ++side) {
    const CodedPage& p = pages[side];
    std::vector<uint8_t>& strip = rows[side % rows.size()];
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(t, TIFFTAG_FILLORDER, p.fill);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.rows);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, p.xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, p.yres);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, p.unit);
    TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  Run run;
  run.ms = ms_since(start);
  run.cpu_ns = process_cpu_ns() - cpu0;
  run.faults = minor_faults() - faults0;
  return run;
}

}  // namespace

int main() {
  TIFFSetWarningHandler(zbench::tiff_quiet);
  const std::string root = zbench::temp_root();
  write_settings(root);
  const auto written = Clock::now();
  Machine machine;
  if (!bring_up(machine)) return 1;
  const std::vector<board::PageImage> pages = zbench::distinct_pages(kDistinctPages, kWidth, kHeight, 1);
  for (int sheet = 0; sheet < kSheets; ++sheet)
    machine.feeder.add({side_page(pages, 2 * sheet), side_page(pages, 2 * sheet + 1)});
  // The machine was set up before the job: the platform trusts its cached
  // copy of an INI file once the file's time stamp is older than any file
  // system's granularity (2 s), and reads it again on every use until then.
  std::this_thread::sleep_until(written + std::chrono::milliseconds(2100));
  HANDLE s = 0;
  ZVStorageHandle stg = 0;
  if (!open_scanner(&s) || !zbench::open_storage(&stg)) return 1;
  const std::string document = root + "/scanned.tif";
  Run ours;
  const bool scanned = scan(s, stg, document, *machine.os, &ours);
  ZVStorageClose(stg);
  ZVClose(s);
  if (!scanned) return 1;
  std::vector<CodedPage> coded;
  const bool same = zbench::read_document(document, pages, &coded);
  if (coded.size() != kSides || !same) {
    std::fprintf(stderr, "the document holds %zu sides%s\n", coded.size(), same ? "" : ", not as scanned");
    return 1;
  }
  const std::string peer_file = root + "/peer.tif";
  const Run theirs = peer(peer_file, pages, coded);
  std::vector<CodedPage> theirs_coded;
  if (!zbench::read_document(peer_file, pages, &theirs_coded) || theirs_coded.size() != kSides) {
    std::fprintf(stderr, "the peer's document does not hold the sides scanned\n");
    return 1;
  }
  const double host_ms_per_side = double(ours.cpu_ns - ours.board_ns) / 1e6 / kSides;
  std::printf("scan_e2e_g4_%d_sides ours_ms=%.1f peer_ms=%.1f ratio=%.2f\n", kSides, ours.ms, theirs.ms,
              ours.ms / theirs.ms);
  std::printf("sides_per_minute ours=%.0f peer=%.0f\n", kSides * 60000.0 / ours.ms, kSides * 60000.0 / theirs.ms);
  std::printf("cpu_ms_per_side process=%.3f board=%.3f host=%.3f peer=%.3f polls=%d\n",
              double(ours.cpu_ns) / 1e6 / kSides, double(ours.board_ns) / 1e6 / kSides, host_ms_per_side,
              double(theirs.cpu_ns) / 1e6 / kSides, ours.polls);
  std::printf("minor_faults_per_side ours=%.1f peer=%.1f\n", double(ours.faults) / kSides,
              double(theirs.faults) / kSides);
  std::printf("counted: process = CPU of every thread over the job; board = the board OS stand-in's own work "
              "(scanning, coding, page records); host = process - board; peer = libtiff's CPU for coding and writing its "
              "file\n");
  std::printf("document_bytes ours=%ju peer=%ju\n", std::uintmax_t(std::filesystem::file_size(document)),
              std::uintmax_t(std::filesystem::file_size(peer_file)));
  return 0;
}
