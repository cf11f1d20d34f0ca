// The loader-script writer: the board command script for the boards,
// scanner and directory of a plain record.

#include <cstdio>
#include <cstring>
#include <string>

#include "ascii_case.h"
#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "script_generate.h"
#include "services/statuses.h"
#include "tilda310.h"
#include "zcl/bits.h"
#include "zrq/scripts.h"

namespace zrq::scripts {
namespace {

// These codes are rows of the model table written in decimal: 272 is 0x0110 (TX3200), 273 is
// 0x0111 (TX3100) and 780 is 0x030C (TX3080).
constexpr DWORD kModel272 = 272;
constexpr DWORD kModel273 = 273;
constexpr DWORD kModel780 = 780;
constexpr DWORD kWithoutIo = 0x1000;
// Task numbers count from 1, so the first id in a script is 80300191.
constexpr DWORD kFirstTaskId = 0x80300190;

bool family_272(DWORD model) { return model == kModel272 || model == kModel273; }

// The value goes into the STARTTASK line as its third argument, in decimal.
struct Task {
  const char* file;
  int value;
};
// The task files without their extension; level 1 adds the last three.
constexpr Task kTasks[] = {{"MBSCAN", 20},  {"MBROT", 30}, {"MBCOMP", 35},  {"MBSCALE", 30},
                           {"MBDECOMP", 25}, {"MBBAR", 30}, {"MBSKEW", 30}, {"MBPATCH", 30}};
static_assert(std::size(kTasks) == 8);
constexpr size_t kLevel0Tasks = 5;

// One board of the script: its engine name, model code and SCSI flag.
struct Board {
  // Borrowed from the record's engine name, not copied.
  const char* engine;
  DWORD model = 0;
  bool scsi = false;
};

// What the scanner line needs of the database.
struct Scanner {
  char loaderMake[40] = {};
  char loaderModel[40] = {};
  char option[80] = {};
  // twoBoards lets a second engine into the script; masterSlave only changes the form of the
  // scanner line.
  bool twoBoards = false;
  bool masterSlave = false;
};

// Appends whole lines until one does not fit; every later line is dropped.
class Script {
 public:
  Script(LPSTR buffer, DWORD size) : buffer_(buffer), size_(size) {}

  template <typename... Args>
  void line(const char* format, Args... args) {
    // The first failure sticks, so callers can add lines without checking and read status() once
    // at the end.
    if (status_ != ZERR_OK) return;
    char text[512];
    // The limit keeps two bytes free for the line end: at most 509 characters, CR, LF and the
    // terminator fill the 512. A longer line is cut but still ends properly.
    std::snprintf(text, sizeof text - 2, format, args...);
    std::strcat(text, "\r\n");
    status_ = ZCLStrAppend(buffer_, &length_, size_, text);
  }
  ZERR status() const { return status_; }
  DWORD length() const { return length_; }

 private:
  LPSTR buffer_;
  DWORD size_;
  DWORD length_ = 0;
  ZERR status_ = ZERR_OK;
};

// The lookups build on each other: the make name gives an id, make and model give a model id, both
// ids give the description, and the description gives the two-board status. The first failure ends
// the chain.
ZERR read_scanner(const ScriptRecord& record, Scanner* scanner) {
  if (record.tilda == nullptr) return ZERR_BAD_POINTER;
  if (*record.tilda == 0) {
    if (ZERR status = TILInitTilda(record.tilda)) return status;
  }
  const HANDLE db = *record.tilda;
  INT length = 0;
  if (ZERR status = TIL_GetScanOption(db, record.makeToken, record.modelToken, scanner->option,
                                      sizeof scanner->option, &length)) {
    return status;
  }
  LONG make = 0, model = 0;
  if (ZERR status = TIL_GetMakeIdFromName(db, record.makeToken, &make)) return status;
  if (ZERR status = TIL_GetModelIdFromName(db, make, record.modelToken, &model)) return status;
  char description[80] = {};
  if (ZERR status = TIL_GetModelDescription(db, make, model, description, sizeof description, &length)) {
    return status;
  }
  BOOL two = FALSE;
  if (ZERR status = TIL_Get2BoardStatus(db, description, &two)) return status;
  const bool bh6338 = zv::equal_ignore_case(record.makeToken, "BH") && zv::equal_ignore_case(record.modelToken, "6338");
  // Two boards are allowed by the database, by make TDC, or by BH 6338. Only the last also gets
  // the master and slave names.
  scanner->twoBoards = two || zv::equal_ignore_case(record.makeToken, "TDC") || bh6338;
  scanner->masterSlave = bh6338;
  return TIL_GetLoaderMakeAndModel(db, make, model, scanner->loaderMake, sizeof scanner->loaderMake,
                                   scanner->loaderModel, sizeof scanner->loaderModel);
}

// The model code must be known first, because board_probe uses it to decide whether and how to ask
// the board.
ZERR find_board(const char* engine, Board* board, StatusXlate xlate) {
  board->engine = engine;
  if (ZERR status = engine_model(engine, &board->model)) return status;
  bool scsi = false;
  ZERR status = board_probe(engine, board->model, &scsi, xlate);
  board->scsi = scsi;
  return status;
}

// The board's model and SCSI flag choose the primitives. A SCSI board gets the SCSI primitive in
// place of both UART and LCA. The MINGEN 400 set here is followed by MINGEN 0 at the end of
// task_lines.
void operating_system_lines(Script& script, const Board& board, DWORD level) {
  script.line("LOADOS");
  script.line("SET 100 12 1000 0");
  script.line("STARTOS");
  script.line("MINGEN 400");
  script.line("LOADPRIM TIMER");
  if (family_272(board.model) || board.model == kModel780) script.line("LOADPRIM CLOCK");
  if (family_272(board.model)) {
    script.line("LOADPRIM PHL");
    script.line("LOADTASK 111 MBSCALE.O");
    script.line("LOADPRIM DMA");
    script.line("LOADPRIM PIE");
  }
  if (!board.scsi) script.line("LOADPRIM UART");
  if (board.model == kModel780) script.line("LOADPRIM IMG1");
  script.line("LOADPRIM IMAGE");
  script.line("LOADPRIM SCOMP");
  script.line("LOADPRIM COMP");
  if (level == 1) {
    script.line("LOADPRIM TEXT");
    script.line("LOADPRIM PATCH");
    script.line("LOADPRIM BARRD");
    script.line("LOADPRIM SKEW");
  }
  script.line(board.scsi ? "LOADPRIM SCSI TERM_DEFAULT" : "LOADPRIM LCA");
}

void scanner_line(Script& script, const Board& board, int number, const Scanner& scanner) {
  // This case comes before the SCSI one, so a master and slave scanner gets no ID or LUN words.
  // The suffix joins the model name without a space: model "M" on board 1 becomes "M_MASTER".
  if (scanner.masterSlave) {
    script.line("LOADPRIM SCANNER %s %s%s %s", scanner.loaderMake, scanner.loaderModel,
                number == 1 ? "_MASTER" : "_SLAVE", scanner.option);
  } else if (board.scsi) {
    script.line("LOADPRIM SCANNER %s %s %s %s %s", scanner.loaderMake, scanner.loaderModel, "ID_DEFAULT",
                "LUN_DEFAULT", scanner.option);
  } else {
    script.line("LOADPRIM SCANNER %s %s %s", scanner.loaderMake, scanner.loaderModel, scanner.option);
  }
}

void task_lines(Script& script, const Board& board, DWORD level) {
  const size_t count = level == 1 ? std::size(kTasks) : kLevel0Tasks;
  const char* extension = family_272(board.model) ? ".O" : ".OUT";
  // On a board outside the 272 family, k = 1 gives "LOADTASK 80300191 MBSCAN.OUT" and "STARTTASK
  // 80300191 1 20 2048 1". At level 1 the last id is 80300198, for MBPATCH.
  for (size_t k = 1; k <= count; ++k) {
    const unsigned long id = kFirstTaskId + k;
    script.line("LOADTASK %lx %s%s", id, kTasks[k - 1].file, extension);
    script.line("STARTTASK %lx %x %d 2048 %x", id, static_cast<unsigned>(k), kTasks[k - 1].value,
                static_cast<unsigned>(k));
  }
  script.line("MINGEN 0");
}

// DIAG names the engine itself and comes before OPEN. With both diagnostic flags the line for
// engine "E" reads "DIAG E I B1 C".
void board_lines(Script& script, const Board& board, int number, DWORD level, DWORD flags,
                 const Scanner& scanner) {
  if ((flags & (ZV_SCRIPT_DIAG_CHECK | ZV_SCRIPT_DIAG_INIT)) != 0) {
    script.line("DIAG %s%s%s", board.engine, (flags & ZV_SCRIPT_DIAG_INIT) != 0 ? " I B1" : "",
                (flags & ZV_SCRIPT_DIAG_CHECK) != 0 ? " C" : "");
  }
  script.line("OPEN %s", board.engine);
  script.line("ACTIVE %d", number);
  if ((flags & ZV_SCRIPT_SCANNER_ONLY) == 0) operating_system_lines(script, board, level);
  // The old scanner primitive is taken off before the new one is loaded. If the unload fails, the
  // run still goes on, since run_script does not stop at UNLOADPRIM lines.
  if ((flags & ZV_SCRIPT_SCANNER_ONLY) != 0) script.line("UNLOADPRIM SCANNER ");
  if ((flags & (ZV_SCRIPT_SCANNER | ZV_SCRIPT_SCANNER_ONLY)) != 0) scanner_line(script, board, number, scanner);
  if ((flags & ZV_SCRIPT_SCANNER_ONLY) == 0) task_lines(script, board, level);
}

bool named(const char* engine) { return engine != nullptr && engine[0] != '\0'; }

}  // namespace

// On success the length counts the terminator when there is room for it: a script of 100
// characters in a 4096-byte buffer gives 101.
ZERR write_script(const ScriptRecord& record, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length) {
  if (level > 1) return -109;
  if (buffer == nullptr || length == nullptr) return ZERR_BAD_POINTER;
  *length = 0;
  if (size > 0) buffer[0] = '\0';

  Scanner scanner;
  // The database is read before any board is probed, so a failed lookup returns without halting a
  // board's operating system.
  if ((flags & (ZV_SCRIPT_SCANNER | ZV_SCRIPT_SCANNER_ONLY)) != 0) {
    if (ZERR status = read_scanner(record, &scanner)) return status;
  }
  Board boards[2];
  int count = 1;
  if (!named(record.engines[0])) return kZrqBadEngine;
  if (ZERR status = find_board(record.engines[0], &boards[0], record.xlate)) return status;
  // A first board without I/O needs no script and gives success with an empty text; as the second
  // board it is an error.
  if ((boards[0].model & kWithoutIo) != 0) return ZERR_OK;
  // twoBoards is set only by read_scanner, so without a scanner flag the script covers the first
  // engine alone, even when a second is named.
  if (scanner.twoBoards && named(record.engines[1])) {
    if (ZERR status = find_board(record.engines[1], &boards[1], record.xlate)) return status;
    if ((boards[1].model & kWithoutIo) != 0) return kZrqBadEngine;
    count = 2;
  }

  Script script(buffer, size);
  script.line("DIR %s", record.directory);
  for (int n = 0; n < count; ++n) board_lines(script, boards[n], n + 1, level, flags, scanner);
  *length = script.length() < size ? script.length() + 1 : script.length();
  return script.status();
}

ZERR board_probe(const char* engine, DWORD model, bool* scsi, StatusXlate xlate) {
  *scsi = false;
  // Other models are reported as not SCSI without being opened, so their operating system keeps
  // running.
  if (!family_272(model) && model != kModel780) return ZERR_OK;
  DWORD board = 0;
  if (ZERR status = xlate(acb::AcbPcbOpen(&board, engine), 0)) return status;
  acb::AcbDynResetACBOS(board);
  AcbStatus read = 0;
  if (model == kModel780) {
    // Only the low four bits count: 0x0021 means SCSI, 0x0012 does not.
    WORD word = 0;
    read = acb::AcbDynReadWord(board, 0x10380, &word);
    *scsi = read == 0 && (word & 0xF) == 1;
  } else {
    BYTE record[64] = {};
    read = acb::AcbDynReadNByte(board, 0x40000700, record, sizeof record);
    // The swap pattern covers five dwords, two words and ten dwords: 20 + 4 + 40 = 64 bytes, the
    // whole record. Offset 22 is therefore the second of the two words, and it is valid only after
    // the swap.
    if (read == 0) read = acb::AcbDynSwap(record, "5dww10d");
    WORD word = 0;
    std::memcpy(&word, record + 22, sizeof word);
    *scsi = read == 0 && word == 1;
  }
  // The board is closed before the read status is translated, so a failed read does not leave it
  // open.
  acb::AcbPcbClose(board);
  return xlate(read, 0);
}

}  // namespace zrq::scripts
