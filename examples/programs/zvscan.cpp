// zvscan: scans the paper in a source's feeder through the scanning API
// until the feeder is empty, at 300 dpi on letter paper, both sides of every
// sheet unless told otherwise.
//
//   zvscan [--load SCRIPT] [--source SOURCE] [--gray | --colour] [--simplex] OUTPUT
//
// Bitonal pages (the default) come coded G4 by the board and all go, in
// order, into one multi-page G4 TIFF document, OUTPUT. Gray and colour pages
// come as lines and each side becomes a JPEG in TIFF file in the folder
// OUTPUT ("sheet-001-front.tif", "sheet-001-back.tif" ...); OUTPUT is
// mapped as every program maps a name (zvcli::named_path). Both are written
// through a storage session on "Zivra200.ini"; a missing output folder is
// made, and the document replaces whatever was at OUTPUT once the job ends
// with at least one page in it (until then it is written beside it, and a
// file it replaces keeps its permissions). SOURCE is a source of that
// file's [Sources32_200] (without it, [Defaults] DefaultSource32). With
// --load the board command script SCRIPT (a file of this machine) is run
// through the board loader first, as a board that is switched on needs; on
// a source that is a process module the module loads the board with its own
// script instead, and the job's settings are the module's.
//
// The first line names the source with its type flags and extended type
// as the scanning API lists it. One line per page side and a summary, each with the coding passes the
// sides took: the board's G4 coding of a bitonal side, and a coding on the
// host when the side's lines had to be coded for where it went (a JPEG
// page; a G4 page whose coded data could not go into the document
// unchanged). A side on which the session's
// process modules read barcodes gets a second line with their texts,
// "sheet 1 front codes: \"...\" \"...\"" (bytes outside printable ASCII,
// quotes and backslashes as \xNN). Paper out ends the job; any other
// status (a jam, a stop) ends it too, keeps every page side before it, and
// makes the exit status 1. Nothing half-written is kept: a page that fails
// is taken out of the document, a JPEG file that fails is removed. An
// output that cannot be written (the document, a JPEG file, the folder) is
// named with the reason on standard error, and the exit status is 1.

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "board_load.h"
#include "command_line.h"
#include "document_output.h"
#include "ipl/formats.h"
#include "win/error.h"
#include "win/file_replacement.h"
#include "zcl310.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"
#include "zrq310.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kDpi300 = 0x20;         // the board's resolution code of 300 dpi
constexpr DWORD kLetter = 0x1;          // the paper size bit of letter
constexpr DWORD kStoredBytes = 133;     // an in-memory image's stored bytes
constexpr ZERR kPaperOut = -37;
constexpr DWORD kBarcodeSlots = 64;     // the barcode module's result slots
constexpr DWORD kBarcodeTextBytes = 258;

constexpr zvcli::Usage kUsage{
    "zvscan",
    "zvscan [--load SCRIPT] [--source SOURCE] [--gray | --colour] [--simplex] OUTPUT\n"
    "Scans the paper in a source's feeder until it is empty, at 300 dpi on letter\n"
    "paper, both sides of every sheet.\n"
    "  --load SCRIPT    run the board command script SCRIPT (a path of the machine root,\n"
    "                   as C:\\BOARD\\START.SCR) through the board loader first\n"
    "  --source SOURCE  a source of Zivra200.ini's [Sources32_200]; without it\n"
    "                   [Defaults] DefaultSource32\n"
    "  --gray           gray pages, each side a JPEG in TIFF file in the folder OUTPUT\n"
    "  --colour         colour pages, likewise\n"
    "  --simplex        the front of each sheet only\n"
    "  OUTPUT           bitonal pages (the default): one multi-page G4 TIFF document;\n"
    "                   gray and colour: a folder\n"
    "The machine root is $ZIVRA_ROOT (examples/simulated_board.sh makes one).\n"
    "Exit status 0 when the feeder was scanned to its end, 1 on a failure, 2 for a\n"
    "wrong argument."};

enum class Mode { kBitonal, kGray, kColour };

struct Options {
  const char* script = nullptr;  // its name
  std::string script_text;       // its bytes, read at once
  const char* source = nullptr;
  Mode mode = Mode::kBitonal;
  bool duplex = true;
  std::string output;
};

void print_status(const char* what, ZERR status) {
  char message[256] = {};
  ZCLGetZERRStatusText(status, message, sizeof message, nullptr);
  std::printf("%s: %s (%d)\n", what, message, status);
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

ZERR set_number(HANDLE s, DWORD id, DWORD value) { return ZVSetSetting(s, id, value, sizeof value); }

// The settings of a module source are the module's own, reached through
// the session's group of the source module.
constexpr DWORD kModuleGroup = 0x100E0000;
struct ScanIds {
  DWORD dpi, size, duplex, bits, samples;
};
constexpr ScanIds kSessionIds{ZVS_srGet_modes_dpi, ZVS_srGet_modes_size, ZVS_bDuplex, ZVS_dwScanBitsPerSamp,
                              ZVS_dwScanSampPerPixel};
constexpr ScanIds kModuleIds{kModuleGroup | 0x2, kModuleGroup | 0x3, kModuleGroup | 0x1, kModuleGroup | 0xD,
                             kModuleGroup | 0xE};

bool module_source(HANDLE s) {
  BOOL module = FALSE;
  return ZVGetSetting(s, ZVS_bActiveSourceIsZPM, &module, sizeof module) == ZERR_OK && module;
}

// The settings of the job, each through the session's settings entry.
ZERR configure(HANDLE s, const Options& o) {
  // Both are flag settings: bits 0x1 one, 0x4 eight; samples 0x1 one,
  // 0x2 three.
  const DWORD samples = o.mode == Mode::kColour ? 0x2 : 0x1;
  const DWORD bits = o.mode == Mode::kBitonal ? 0x1 : 0x4;
  const ScanIds& ids = module_source(s) ? kModuleIds : kSessionIds;
  struct Setting {
    const char* name;
    DWORD id, value;
  };
  const Setting settings[] = {
      {"resolution", ids.dpi, kDpi300},
      {"paper size", ids.size, kLetter},
      {"duplex", ids.duplex, o.duplex ? 1u : 0u},
      {"bits per sample", ids.bits, bits},
      {"samples per pixel", ids.samples, samples},
      // The board's coding: G4 for bitonal pages; lines for the others.
      {"format", ZVS_dwFormat, o.mode == Mode::kBitonal ? DWORD{ZGCOMPG4} : DWORD{ZGCOMPRAW}},
  };
  for (const Setting& setting : settings) {
    if (ZERR status = set_number(s, setting.id, setting.value)) {
      print_status(setting.name, status);
      return status;
    }
  }
  // Then written to the scanner.
  ZERR paper = ZERR_OK;
  const ZERR status = ZVScannerSetSettings(s, &paper);
  if (status != ZERR_OK) print_status("scanner settings", status);
  if (status == ZERR_OK && paper != ZERR_OK) print_status("scanner settings: paper", paper);
  return status;
}

// Calls the image store as a poll timer would until the side is there or
// the board reports something else.
ZERR poll_side(HANDLE s, ImageDesc image) {
  for (;;) {
    BOOL done = FALSE;
    const ZERR status = ZRQ_ImageStore(s, image, &done);
    if (status == ZERR_OK && done) return ZERR_OK;
    if (status != ZERR_OK && status != ZRQ_NO_MESSAGE) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

DWORD attribute(ImageDesc image, DWORD id) {
  ZERR status = ZERR_OK;
  const DWORD value = GetImageAttr(image, id, &status);
  return status == ZERR_OK ? value : 0;
}

// Where the page sides go.
class Output {
 public:
  explicit Output(const Options& o) : options_(o) {}
  ZERR open();
  // The document takes its place at OUTPUT when it holds a page; false
  // when that fails.
  bool finish();
  ZVStorageHandle storage() const { return document_.session(); }
  // The first output that could not be written, and why; empty when none.
  const std::string& unwritten() const { return unwritten_; }
  // Stores one side; `written` says how many bytes it took where it went
  // (0 when that is not known apart, as for a page of the document).
  // *passes the coding passes the side took, the board's and the host's.
  ZERR store(ImageDesc side, int sheet, bool back, long long* written, int* passes);
  DWORD document_pages() const { return pages_; }

 private:
  ZERR store_jpeg(ImageDesc side, const std::string& file, bool* coded);

  const Options& options_;
  // The document is written beside OUTPUT and replaces it at the end, so a
  // document that was there is never appended to and a job that stored
  // nothing leaves nothing.
  std::optional<zwin::FileReplacement> document_file_;
  DocumentOutput document_;
  DWORD pages_ = 0;
  std::string unwritten_;
};

ZERR Output::open() {
  if (options_.mode == Mode::kBitonal) {
    document_file_.emplace(options_.output.c_str());
    if (!document_file_->ok()) {
      unwritten_ = zvcli::unwritten(options_.output, options_.output);
      return ZERR_WRITE;
    }
  }
  return document_.open();
}

bool Output::finish() {
  if (options_.mode != Mode::kBitonal) return true;
  if (ZERR status = document_.close_document()) {
    print_status("output: the document cannot be closed", status);
    return false;
  }
  if (pages_ == 0) {
    document_file_->Discard();
    return true;
  }
  if (document_file_->Commit()) return true;
  const DWORD error = GetLastError();
  if (unwritten_.empty()) unwritten_ = zvcli::unwritten(options_.output, options_.output);
  std::printf("output: the document cannot take the name %s (error %lu)\n", options_.output.c_str(),
              static_cast<unsigned long>(error));
  return false;
}

ZERR Output::store(ImageDesc side, int sheet, bool back, long long* written, int* passes) {
  *written = 0;
  *passes = 0;
  if (options_.mode == Mode::kBitonal) {
    // The board codes bitonal sides G4 (the format setting).
    const DWORD coded_before = document_.pages_coded();
    const ZERR status = document_.append(document_file_->temporary(), side, &pages_);
    *passes = 1 + static_cast<int>(document_.pages_coded() - coded_before);
    if (status != 0 && document_.failed_writing() && unwritten_.empty()) {
      unwritten_ = options_.output + ": " + zvcli::why_not_written(document_file_->temporary());
    }
    return status;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/sheet-%03d-%s.tif", sheet, back ? "back" : "front");
  const std::string file = options_.output + name;
  bool coded = false;
  const ZERR status = store_jpeg(side, file, &coded);
  if (status != 0 && unwritten_.empty()) unwritten_ = zvcli::unwritten(file, file);
  *passes = coded ? 1 : 0;
  if (status == ZERR_OK) {
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      *written = std::ftell(f);
      std::fclose(f);
    }
  }
  return status;
}

// A JPEG in TIFF file of the side (the image copy's own quality); removed
// again when the copy fails.
ZERR Output::store_jpeg(ImageDesc side, const std::string& file, bool* coded) {
  ImageDesc page = 0;
  if (ZERR status = STG_ImageCreate(storage(), file.c_str(), "TIFF", TRUE, &page)) return status;
  ZERR status = ZERR_OK;
  SetImageAttr(page, IMGATTR_COMPFORMAT, ZGCOMPJPEG, &status);
  if (status == ZERR_OK) status = document_.copy(side, page, coded);
  if (status != ZERR_OK) {
    STG_ImageRemove(storage(), page);
    return status;
  }
  return STG_ImageClose(storage(), page);
}

// A barcode's text between quotes, escaped as the header says.
void print_code_text(const char* text) {
  std::putchar('"');
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
      std::printf("\\x%02X", byte);
    } else {
      std::putchar(byte);
    }
  }
  std::putchar('"');
}

// The barcodes the session's process modules read on the side just stored,
// through the session's routed settings: how many, then each text by index.
// Nothing is printed when none were read.
void print_codes(HANDLE s, const char* what) {
  DWORD found = 0;
  if (ZRQ_Get(s, ZVS_uBarNumFound, 0, sizeof found, &found) != ZERR_OK || found == 0) return;
  std::printf("%s codes:", what);
  for (DWORD i = 0; i < found && i < kBarcodeSlots; ++i) {
    char text[kBarcodeTextBytes + 1] = {};
    std::putchar(' ');
    if (ZERR status = ZRQ_Get(s, ZVS_szBarcodeText, static_cast<LONG>(i), kBarcodeTextBytes, text)) {
      std::printf("(%d)", status);
      continue;
    }
    print_code_text(text);
  }
  std::putchar('\n');
}

// The source's type flags and extended type as the scanning API lists its
// sources ("source: NAME, type 0x1100, extended type 4" for a source whose
// image source is a process module); only the name when it is not listed.
void print_source(HANDLE s, const char* active) {
  std::printf("source: %s", active);
  WORD count = 0;
  if (ZRQ_Get(s, ZRQ_GET_wSOURCECOUNT, 0, sizeof count, &count) != ZERR_OK) count = 0;
  for (LONG i = 0; i < count; ++i) {
    char name[80] = {};
    if (ZRQ_Get(s, ZRQ_SET_szSOURCEDESC, i, sizeof name, name) != ZERR_OK || strcasecmp(name, active) != 0) continue;
    DWORD type = 0, ext_type = 0;
    if (ZRQ_Get(s, ZRQ_SET_dwfSOURCETYPE, i, sizeof type, &type) == ZERR_OK &&
        ZRQ_Get(s, ZRQ_GET_dwfSOURCEEXTTYPE, i, sizeof ext_type, &ext_type) == ZERR_OK)
      std::printf(", type 0x%X, extended type %u", static_cast<unsigned>(type), static_cast<unsigned>(ext_type));
    break;
  }
  std::putchar('\n');
}

struct Totals {
  int sheets = 0;
  int sides = 0;
  int coding_passes = 0;
};

// One page side: started on the board, polled into an in-memory image,
// stored. Paper out comes back as kPaperOut without a line.
ZERR scan_side(HANDLE s, Output& out, int sheet, bool back, Totals* totals) {
  const Clock::time_point start = Clock::now();
  char what[64];
  std::snprintf(what, sizeof what, "sheet %d %s", sheet, back ? "back" : "front");
  if (ZERR status = ZVScanStart(s, nullptr, nullptr)) {
    print_status(what, status);
    return status;
  }
  ImageDesc side = 0;
  if (ZERR status = STG_ImageCreate(out.storage(), nullptr, "MEM", FALSE, &side)) {
    print_status(what, status);
    return status;
  }
  ZERR status = poll_side(s, side);
  long long written = 0;
  if (status != ZERR_OK && status != kPaperOut) print_status(what, status);
  if (status == ZERR_OK) {
    const DWORD coded = attribute(side, kStoredBytes);
    int passes = 0;
    status = out.store(side, sheet, back, &written, &passes);
    if (status != ZERR_OK) print_status((std::string(what) + " not stored").c_str(), status);
    if (status == ZERR_OK) {
      ++totals->sides;
      totals->coding_passes += passes;
      std::printf("sheet %d %s: %u x %u, %u bit%s, %u bytes from the board", sheet, back ? "back " : "front",
                  attribute(side, IMGATTR_WIDTH), attribute(side, IMGATTR_HEIGHT),
                  attribute(side, IMGATTR_BITSPERSAMPLE) * attribute(side, IMGATTR_SAMPLESPERPIXEL),
                  attribute(side, IMGATTR_BITSPERSAMPLE) * attribute(side, IMGATTR_SAMPLESPERPIXEL) == 1 ? "" : "s",
                  coded);
      if (written > 0) std::printf(", %lld bytes JPEG", written);
      std::printf(", coding passes %d, %.1f ms\n", passes, ms_since(start));
      print_codes(s, what);
    }
  }
  STG_ImageRemove(out.storage(), side);
  return status;
}

// The job: sheet after sheet until the feeder is empty or a side fails.
ZERR scan_job(HANDLE s, Output& out, const Options& o, Totals* totals) {
  if (ZERR status = ZVTaskSetDefaultLinks(s, FALSE, FALSE)) {
    print_status("task links", status);
    return status;
  }
  if (ZERR status = ZVScanJob(s, -1)) {
    print_status("scan job", status);
    return status;
  }
  ZERR status = ZERR_OK;
  for (int sheet = 1; status == ZERR_OK; ++sheet) {
    status = scan_side(s, out, sheet, false, totals);
    if (status == ZERR_OK && o.duplex) status = scan_side(s, out, sheet, true, totals);
    if (status == ZERR_OK) totals->sheets = sheet;
  }
  const ZERR ended = ZVScanAbort(s);
  if (ended != ZERR_OK) print_status("scan end", ended);
  return status == kPaperOut ? ended : status;
}

int run(HANDLE s, const Options& o) {
  if (o.source != nullptr) {
    if (ZERR status = ZVSetSetting(s, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(o.source),
                                   static_cast<DWORD>(std::strlen(o.source) + 1))) {
      print_status("source", status);
      return 1;
    }
  }
  char active[80] = {};
  ZVGetSetting(s, ZVS_szActiveSource, active, sizeof active);
  print_source(s, active);
  if (o.script != nullptr && load_board(s, o.script_text) != 0) return 1;
  const std::filesystem::path folder =
      o.mode == Mode::kBitonal ? std::filesystem::path(o.output).parent_path() : std::filesystem::path(o.output);
  std::error_code made;
  if (!folder.empty() && !std::filesystem::create_directories(folder, made) && made) {
    std::printf("output: the folder %s cannot be made: %s\n", folder.c_str(), made.message().c_str());
    std::fflush(stdout);
    // Named by the first file that would have gone into it.
    return zvcli::output_failed(kUsage, o.mode == Mode::kBitonal ? o.output : o.output + "/sheet-001-front.tif");
  }
  Output out(o);
  if (ZERR status = out.open()) {
    print_status("storage session", status);
    std::fflush(stdout);
    if (!out.unwritten().empty()) zvcli::fail(kUsage, out.unwritten());
    return 1;
  }
  if (ZERR status = ZVBoardOpen(s)) {
    print_status("board open", status);
    return 1;
  }
  Totals totals;
  const Clock::time_point start = Clock::now();
  ZERR status = ZVScannerOpen(s);
  if (status != ZERR_OK) {
    print_status("scanner open", status);
  } else {
    status = configure(s, o);
    if (status == ZERR_OK && (status = ZVTasksOpen(s)) != ZERR_OK) print_status("tasks", status);
    if (status == ZERR_OK) status = scan_job(s, out, o, &totals);
    if (ZERR closed = ZVScannerClose(s)) print_status("scanner close", closed);
  }
  const double seconds = ms_since(start) / 1000;
  if (ZERR closed = ZVBoardClose(s)) print_status("board close", closed);
  const bool kept = out.finish();
  std::printf("summary: sheets=%d sides=%d seconds=%.3f pages_per_minute=%.1f sides_per_minute=%.1f", totals.sheets,
              totals.sides, seconds, seconds > 0 ? totals.sheets * 60 / seconds : 0.0,
              seconds > 0 ? totals.sides * 60 / seconds : 0.0);
  std::printf(" coding_passes=%d coding_passes_per_side=%.2f", totals.coding_passes,
              totals.sides > 0 ? static_cast<double>(totals.coding_passes) / totals.sides : 0.0);
  if (o.mode == Mode::kBitonal) std::printf(" document_pages=%u", out.document_pages());
  std::printf(" output=%s\n", o.output.c_str());
  if (!out.unwritten().empty()) {
    std::fflush(stdout);
    return zvcli::fail(kUsage, out.unwritten());
  }
  return status == ZERR_OK && kept ? 0 : 1;
}


// An empty text, or what is wrong with the arguments.
std::string parse(int argc, char** argv, Options* o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string a = argv[i];
    if ((a == "--load" || a == "--source") && i + 1 == argc) return a + " needs a value";
    if (a == "--load" && i + 1 < argc) {
      o->script = argv[++i];
    } else if (a == "--source" && i + 1 < argc) {
      o->source = argv[++i];
    } else if (a == "--gray") {
      o->mode = Mode::kGray;
    } else if (a == "--colour") {
      o->mode = Mode::kColour;
    } else if (a == "--simplex") {
      o->duplex = false;
    } else {
      return "unknown option " + a;
    }
  }
  if (i + 1 != argc) return i == argc ? "an OUTPUT is needed" : "one OUTPUT only";
  o->output = argv[i];
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Options options;
  if (std::string wrong = parse(argc, argv, &options); !wrong.empty()) return zvcli::bad_usage(kUsage, wrong);
  if (options.script != nullptr && !zvcli::read_input(kUsage, options.script, zvcli::kBoardScript, &options.script_text))
    return 1;
  std::string output;
  if (!zvcli::machine_root_ready(kUsage) || !zvcli::named_path(kUsage, options.output.c_str(), &output)) return 1;
  options.output = output;
  HANDLE session = 0;
  if (ZERR status = ZVOpen(&session)) {
    print_status("session", status);
    return 1;
  }
  const int result = run(session, options);
  if (ZERR status = ZVClose(session)) {
    print_status("session close", status);
    return 1;
  }
  return result;
}
