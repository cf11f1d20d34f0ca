// The scanner and printer families: the device's section and group in the
// driver database, its logic files, and the open of its primitive with the
// device's identification, SCSI address, alignment or printer port. Every
// failure unloads the device's primitive object again.

#include "devices.h"

#include <array>

#include "acb/acb_loads.h"
#include "board_command.h"
#include "engine_bits.h"
#include "keyword_work.h"
#include "primitives.h"

namespace acbloader {
namespace {

// Brings a scanner or printer into service from the words of its line. load_device builds a
// DeviceRun, which carries the arguments, the engine bits and the database entry through
// scanner_steps or printer_steps. Both look the device up first, since the entry names the driver
// file, the logic files and the model id sent in the open command. Words are taken from the line
// as the steps need them, so the order of the steps is also the order of words on the line.
// unload_device closes the primitive before it removes the object.
constexpr WORD kCmdBoardInfo = 56, kCmdAlign = 156, kCmdDetect = 567;
constexpr DWORD kDetectSeconds = 10;
constexpr DWORD kScsiInterface = 0x1000;
constexpr WORD kDefaultAddress = 0xFFFF;
constexpr AcbStatus kParameter = 0x70001003;
constexpr AcbStatus kBadPort = 0x70001013;
constexpr AcbStatus kWrongIoModule = 0x7000101C;
constexpr AcbStatus kNoScsiAdapter = 0x7000101D;
constexpr AcbStatus kNoScanner = 0x30031024;

struct Text {
  std::string_view from;
  std::string_view to;
};
// Used for detected scanners alone; a make typed on the line goes to the database as it stands.
constexpr std::array<Text, 4> kMakes{{{"FUJITSU", "FUJITSU"}, {"KODAK", "KODAK"}, {"RICOH", "RICOH"}, {"XEROX", "XEROX"}}};
static_assert(kMakes.size() == 4);
// The left text is matched as a prefix of the reported model. No left text here begins another
// one, so the order of entries does not matter; if one ever did, the later matching entry would
// win.
constexpr std::array<Text, 11> kModels{{{"M3093G", "3093G"},
                                        {"M3096G", "3096G"},
                                        {"M3097G", "3097G"},
                                        {"M3099G", "3099G"},
                                        {"IL Scanner 500", "500"},
                                        {"IL Scanner 900", "900"},
                                        {"IL Scanner 923", "923"},
                                        {"IS510", "IS510"},
                                        {"IS520", "IS520"},
                                        {"IS420", "IS420"},
                                        {"DocuImage620S", "620"}}};
static_assert(kModels.size() == 11);

struct Named {
  std::string_view name;
  WORD value;
};
constexpr std::array<Named, 9> kIds{{{"ID0", 0}, {"ID1", 1}, {"ID2", 2}, {"ID3", 3}, {"ID4", 4}, {"ID5", 5},
                                     {"ID6", 6}, {"ID7", 7}, {"ID_DEFAULT", kDefaultAddress}}};
static_assert(kIds.size() == 9);
constexpr std::array<Named, 9> kLuns{{{"LUN0", 0}, {"LUN1", 1}, {"LUN2", 2}, {"LUN3", 3}, {"LUN4", 4}, {"LUN5", 5},
                                      {"LUN6", 6}, {"LUN7", 7}, {"LUN_DEFAULT", kDefaultAddress}}};
static_assert(kLuns.size() == 9);
constexpr std::array<Named, 15> kPorts{{{"MCA_LPT1", 0}, {"MCA_LPT2", 1}, {"MCA_LPT3", 2}, {"AT_LPT1", 0},
                                        {"AT_LPT2", 1}, {"AT_LPT3", 1}, {"LPT1", 0}, {"LPT2", 1}, {"LPT3", 2},
                                        {"0X3BC", 0}, {"3BC", 0}, {"0X378", 1}, {"378", 1}, {"0X278", 2},
                                        {"278", 2}}};
static_assert(kPorts.size() == 15);

// The comparison is exact, so "id0" does not match "ID0". On a miss *value keeps what it held.
template <size_t N>
bool named(const std::array<Named, N>& table, std::string_view name, WORD* value) {
  for (const Named& n : table)
    if (n.name == name) return *value = n.value, true;
  return false;
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A scanner or printer line's run; `database_failed` marks a failure of
// the database lookup, after which a scanner line unloads nothing.
struct DeviceRun {
  Loader& l;
  Arguments& args;
  PrimitiveEntry family;
  WORD bits;
  // Empty until find_device fills it; the SCSI check, the logic files and the open command all
  // read it afterwards.
  DeviceEntry device;
  bool database_failed = false;
  DWORD board() const { return current_board(l); }
};

AcbStatus read_make_and_model(DeviceRun& run, std::string* make, std::string* model) {
  if (!run.args.word(*make)) return LOADACB_ERR_ARGUMENT;
  // Any make but the exact word "AUTO" must be followed by a model. "AUTO" takes no model word, so
  // the next word on the line belongs to the following step.
  if (*make != "AUTO") return run.args.word(*model) ? 0 : LOADACB_ERR_ARGUMENT;
  BoardCommand detect(kCmdDetect, 0, kDetectSeconds);
  if (AcbStatus status = detect.execute(run.board())) return status;
  // The answer holds two fields of 20 bytes each, the make at offset 0 and the model at offset 20.
  const std::string found_make = detect.answer_text(0, 20), found_model = detect.answer_text(20, 20);
  say("   ** Auto detected %s %s **\n", found_make.c_str(), found_model.c_str());
  return detected_scanner(found_make, found_model, make, model) ? 0 : kNoScanner;
}

AcbStatus find_device(DeviceRun& run, std::string_view kind, const std::string& make, const std::string& model) {
  const AcbStatus status = database(run.l).device(kind, make, model, run.bits, &run.device);
  // load_device reads this flag after a failed scanner line to decide whether to unload the
  // object.
  run.database_failed = status != 0;
  return status;
}

// A SCSI scanner needs the board's SCSI interface; a TX3090 or TX3095 with
// that interface takes no other scanner.
AcbStatus check_scsi(DeviceRun& run) {
  BoardCommand info(kCmdBoardInfo, 0);
  if (AcbStatus status = info.execute(run.board())) return status;
  const bool interface = (info.answer<DWORD>(20) & kScsiInterface) != 0;
  const WORD type = current(run.l).gsp.boardType;
  // The same lack is reported in two ways: as a wrong IO module on a TX3080, and as a missing SCSI
  // adapter on other boards.
  if (run.device.scsi && !interface) return type == kTypeTx3080 ? kWrongIoModule : kNoScsiAdapter;
  if (!run.device.scsi && is_tx309x(type) && interface) return kWrongIoModule;
  return 0;
}

// The device's logic files, unless the board holds the first already.
AcbStatus load_lcas(DeviceRun& run) {
  const DWORD board = run.board();
  MemoryFile first;
  // Only the first id is asked for; when it is there, the second file is taken as loaded too.
  if (AcbStatus status = query_file(board, run.device.lca_ids[0], &first)) return status;
  if (first.exists) return 0;
  for (DWORD i = 0; i < run.device.lca_count; ++i) {
    const DWORD id = run.device.lca_ids[i];
    say("\n   Loading LCA %s", run.device.lca_files[i].c_str());
    std::string file;
    if (AcbStatus status = file_of_line(run.l, run.device.lca_files[i], &file)) return status;
    const AcbStatus status = echoed_load(run.l, [&](DWORD keep) { return AcbLoadLCA(board, file.c_str(), id, keep); });
    // A file that is already in board memory counts as loaded, so the loop goes on to the next
    // one.
    if (status == 0 || status == kMemoryFileExists) continue;
    unload_object(board, id);
    return said_if_unopened(status, file);
  }
  return 0;
}

AcbStatus scsi_address(DeviceRun& run, WORD* id, WORD* lun) {
  std::string id_name, lun_name;
  // A missing word gives kParameter, while a word that is no known name gives
  // LOADACB_ERR_ARGUMENT.
  if (!run.args.word(id_name) || !run.args.word(lun_name)) return kParameter;
  if (!scsi_id(id_name, id) || !scsi_lun(lun_name, lun)) return LOADACB_ERR_ARGUMENT;
  // The default id overrides the LUN: "ID_DEFAULT LUN3" sends 0xFFFF for both. The LUN word must
  // still be present and valid.
  if (*id == kDefaultAddress) *lun = kDefaultAddress;
  return 0;
}

// The payload is 24 bytes, of which the first 12 are set here: side at 0, front at 2, flags at 4
// and back at 8.
AcbStatus align(DeviceRun& run, const Alignment& a) {
  BoardCommand command(kCmdAlign, 24, kOpenSeconds);
  command.put<WORD>(0, a.side).put<WORD>(2, a.front).put<DWORD>(4, a.flags).put<LONG>(8, a.back);
  return command.execute(run.board());
}

// Reads the line as make and model (or AUTO), then id and LUN for a SCSI scanner, then options to
// the end, as in "AUTO ID3 LUN0 FRONT 10". The alignment is read before the open, so a bad option
// ends the run without opening the primitive, and it is sent after the open.
AcbStatus scanner_steps(DeviceRun& run) {
  std::string make, model;
  if (AcbStatus status = read_make_and_model(run, &make, &model)) return status;
  const AcbStatus found = find_device(run, "Scanner", make, model);
  // check_scsi reads run.device.scsi, so it may run only after a successful lookup.
  if (AcbStatus status = found ? found : check_scsi(run)) return status;
  if (AcbStatus status = load_primitive_file(run.l, run.family, run.device.driver_file, log_option(run.args)))
    return status;
  WORD id = 0, lun = 0;
  // A SCSI scanner takes an address and loads no logic files; another scanner loads its logic
  // files, and id and lun go to the board as 0.
  if (AcbStatus status = run.device.scsi ? scsi_address(run, &id, &lun) : load_lcas(run)) return status;
  Alignment alignment;
  const WORD type = current(run.l).gsp.boardType;
  if (AcbStatus status = read_alignment(run.args, is_tx309x(type), run.device.model_id, &alignment)) return status;
  BoardCommand open(kScannerBase, 8, kOpenSeconds);
  open.put<WORD>(0, static_cast<WORD>(run.device.model_id)).put<WORD>(2, id).put<WORD>(4, lun);
  AcbStatus status = open.execute(run.board());
  if (!status) status = say_primitive_version(run.board(), kScannerBase);
  if (status) {
    if (!run.device.scsi) unload_object(run.board(), run.device.lca_ids[0]);
    return status;
  }
  // With no option accepted, present() is false and no align command is sent.
  return alignment.present() ? align(run, alignment) : 0;
}

AcbStatus printer_steps(DeviceRun& run) {
  std::string make, model;
  if (!run.args.word(make) || !run.args.word(model)) return LOADACB_ERR_ARGUMENT;
  if (AcbStatus status = find_device(run, "Printer", make, model)) return status;
  if (AcbStatus status = load_primitive_file(run.l, run.family, run.device.driver_file, LogLevel::kNone))
    return status;
  WORD port = 0;
  const DeviceEntry& d = run.device;
  // Only these printers have a port word on the line. For type 2 with model 6, or for type 3, no
  // word is read and port 0 is sent.
  if (d.type_id == 4 || (d.type_id == 2 && d.model_id != 6)) {
    std::string name;
    if (!run.args.word(name) || !printer_port(name, &port)) return kBadPort;
  }
  if (AcbStatus status = load_lcas(run)) return status;
  BoardCommand open(kPrinterBase, 16, kOpenSeconds);
  open.put<WORD>(0, static_cast<WORD>(d.model_id)).put<WORD>(2, port);
  AcbStatus status = open.execute(run.board());
  if (!status) status = say_primitive_version(run.board(), kPrinterBase);
  // Covers a failed open as well as a failed version query. The primitive object itself is
  // unloaded by load_device.
  if (status)
    for (DWORD i = 0; i < d.lca_count; ++i) unload_object(run.board(), d.lca_ids[i]);
  return status;
}

}  // namespace

bool detected_scanner(std::string_view make, std::string_view model, std::string* make_used,
                      std::string* model_used) {
  // A reported make may be padded with blanks and must match exactly without them. The model needs
  // no trimming because it is matched by prefix.
  make = without_trailing_blanks(make);
  const Text* found_make = nullptr;
  const Text* found_model = nullptr;
  for (const Text& t : kMakes)
    if (t.from == make) found_make = &t;
  for (const Text& t : kModels)
    if (model.starts_with(t.from)) found_model = &t;
  // Both outputs stay untouched unless make and model are both known.
  if (!found_make || !found_model) return false;
  *make_used = found_make->to;
  *model_used = found_model->to;
  return true;
}

bool scsi_id(std::string_view name, WORD* id) { return named(kIds, name, id); }
bool scsi_lun(std::string_view name, WORD* lun) { return named(kLuns, name, lun); }
bool printer_port(std::string_view name, WORD* port) { return named(kPorts, name, port); }

AcbStatus read_alignment(Arguments& args, bool tx309x, DWORD model_id, Alignment* a) {
  for (std::string token; args.word(token);) {
    if (token == "FRONT" || token == "BACK") {
      long n = 0;
      // The number is consumed before the option is judged, so a rejected FRONT does not leave its
      // number behind to be read as the next option.
      if (!args.decimal(n)) return LOADACB_ERR_ARGUMENT;
      const bool front = token == "FRONT";
      // The model and repeat limits on FRONT fall away on a TX3090 or TX3095, where "FRONT 10
      // FRONT 12" ends with 12. BACK is taken once on all boards.
      const bool taken = front ? (model_id != 5 && !a->front_taken) || tx309x : !a->back_taken;
      // A refused option is announced and skipped; it does not fail the line.
      if (!taken) {
        say(front ? "\n   ** front align illegal, ignored! **\n" : "\n   ** back align illegal, ignored! **\n");
        continue;
      }
      // side follows the last option accepted: on a TX3090 "FRONT 10 BACK 20" keeps both values
      // and leaves side at 1.
      if (front) a->front = static_cast<WORD>(n), a->side = 0, a->front_taken = true;
      else a->back = static_cast<LONG>(n), a->side = 1, a->back_taken = true;
      // Setting both marks lets one alignment block the other: elsewhere "FRONT 10 BACK 20" keeps
      // front 10 and ignores BACK.
      if (!tx309x) a->front_taken = a->back_taken = true;
      say(front ? "\n   ** front align:  %ld **\n" : "\n   ** Back  align:  %ld **\n", n);
    } else if (token == "BB_REM") {
      a->flags |= 1;
      say("** Black border removal enabled **\n");
    } else if (token == "BB_CHK") {
      a->flags |= 2;
      say("** Black band check unabled     **\n");
    } else if (log_level_of(token) != LogLevel::kNone) {
      // The word is only acknowledged here; scanner_steps already took the log level through
      // log_option when it loaded the primitive file.
      say("** Log parameter detected       **\n");
    } else {
      return LOADACB_ERR_ARGUMENT;
    }
  }
  return 0;
}

AcbStatus load_device(Loader& l, Arguments& args, const PrimitiveEntry& entry, WORD bits) {
  DeviceRun run{l, args, entry, bits, {}};
  if (entry.base == kPrinterBase) {
    const AcbStatus status = printer_steps(run);
    if (status) unload_object(run.board(), kPrinterObject);
    return status;
  }
  const AcbStatus status = scanner_steps(run);
  // A printer line, in contrast, unloads its object after a failed lookup too.
  if (status && !run.database_failed) unload_object(run.board(), kScannerObject);
  return status;
}

AcbStatus unload_device(Loader& l, WORD base) {
  const DWORD board = current_board(l);
  // base + 1 is the command sent to the open primitive before its object goes. If it fails, the
  // object stays loaded.
  if (AcbStatus status = BoardCommand(static_cast<WORD>(base + 1), 0).execute(board)) return status;
  return unload_object(board, base == kScannerBase ? kScannerObject : kPrinterObject);
}

}  // namespace acbloader
