// A scanner behind a board of the bus, with the board's tasks, named by the
// board's slot keys:
//   Scanner=attribute or block   the kind (none: the board has no scanner)
//   ScannerMake, ScannerModel    the make and model of the database's section
//   ScannerDatabase              the scanner database file (a native path)
//   ScannerBackSide=1            a second handle for the back side
//   ScannerMeasures=1            items 3 and 4 follow the paper size
//   ScannerEnhancement=1         the enhancement hardware (items 300 to 357)
//   ScannerItems                 items set after the make's own, as
//                                "16=0/0x5;15=7"
//                                (item=value[/capability[/min/max]])
//   ScannerPages                 a folder of page files (a native path) in
//                                the feeder, one sheet a file, a file
//                                named "<sheet>-back" that sheet's back
//   ScannerJamSheet=N            the Nth sheet (from 1) jams mid-page
//   ScannerPace=N                the feeder takes N sheets a minute
//   ScannerStallSheet=N          the scanner stops delivering from the
//                                Nth sheet (from 1) on
//   ScannerReserveRefusals=N,    the first N reservations are refused with
//   ScannerReserveStatus         that board status (C notation)
//   Primitives=1                 the OS serves the standard primitives; an
//                                open of the scanner primitive (140) loads
//                                the firmware of the model it names
//   ScsiTarget, ScsiInquiry,     a SCSI target behind the SCSI primitive
//   ScsiData                     (scsi_target.h)
//   ScannerFirmware, ScannerMakerCode, ScannerModelCode, ScannerModelText,
//   ScannerFirmwareVersion, ScannerPowerLoss, ScannerLoaderReject
//                                the scanner's firmware and loader behind
//                                that target (scanner_firmware.h), which
//                                the scanner follows
//   ScannerSerialParity          odd or even: the same scanner is on the
//                                board's serial line too (uart.h), served
//                                while the UART primitive (base 220) is
//                                open; without the key nothing answers there
//   WorkReport                   a file (a native path): the OS meters its
//                                own work from its making (StandInOs::
//                                meter_work) and, as the process ends,
//                                writes "board_work_ns=<n> coding_ns=<n>
//                                sheets_fed=<n>" into it (the sheets the
//                                feeder took), so a benchmark can tell the
//                                host's CPU time from the board's

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "acbboard/page_stack.h"
#include "acbboard/primitives.h"
#include "acbboard/scanner.h"
#include "acbboard/scanner_firmware.h"
#include "acbboard/scsi_target.h"
#include "acbboard/tasks.h"
#include "acbboard/uart.h"
#include "board_bytes.h"

namespace acbboard {
namespace {

// What a host asks a board's scanner first: status, identification,
// reservation, an attribute.
constexpr uint16_t kScannerQuestions[] = {kCmdScannerStatus, kCmdScannerDetect, kCmdScannerReserve,
                                          kCmdScannerAttribute, kCmdScannerVendor};
constexpr uint16_t kScannerPrimitive = 140;
constexpr uint16_t kScsiPrimitive = 560;

std::string key(const std::map<std::string, std::string>& keys, const char* name) {
  for (const auto& [k, v] : keys) {
    if (strcasecmp(k.c_str(), name) == 0) return v;
  }
  return {};
}

// A key's decimal number, 0 when it is missing or not one.
uint32_t count_key(const std::map<std::string, std::string>& keys, const char* name) {
  const std::string text = key(keys, name);
  char* end = nullptr;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || text[0] == '-' || n > 0xFFFFFFFFu) return 0;
  return static_cast<uint32_t>(n);
}

// The feeder as the slot's keys fill it.
void load_feeder(PageStack& stack, const std::map<std::string, std::string>& keys) {
  const std::string folder = key(keys, "ScannerPages");
  if (!folder.empty()) stack.add_folder_with_backs(folder);
  if (const uint32_t sheet = count_key(keys, "ScannerJamSheet")) stack.jam_at_sheet(sheet - 1, true);
}

// The OSes whose work is reported at the process's end, with their files.
// Never freed: the bus keeps its boards to the end, and so must this.
struct WorkReports {
  std::mutex mutex;
  struct Report {
    std::string file;
    PageStack* stack;
  };
  std::map<const StandInOs*, Report> files;
};

void write_work_reports();

WorkReports& work_reports() {
  static WorkReports* reports = [] {
    auto* made = new WorkReports;
    std::atexit(write_work_reports);
    return made;
  }();
  return *reports;
}

void write_work_reports() {
  WorkReports& reports = work_reports();
  std::lock_guard<std::mutex> lock(reports.mutex);
  for (const auto& [os, report] : reports.files) {
    FILE* f = std::fopen(report.file.c_str(), "w");
    if (f == nullptr) continue;
    std::fprintf(f, "board_work_ns=%llu coding_ns=%llu sheets_fed=%llu\n",
                 static_cast<unsigned long long>(os->work_nanoseconds()),
                 static_cast<unsigned long long>(os->coding_nanoseconds()),
                 static_cast<unsigned long long>(report.stack->fed()));
    std::fclose(f);
  }
}

// The board OS with the scanner it serves, the tasks that open its objects
// and the paper in the feeder; they go with it.
class ScannedOs : public StandInOs {
 public:
  ScannedOs(Board& board, const ScannerProfile& profile, const std::map<std::string, std::string>& keys)
      : StandInOs(board.settings()), scanner_(std::make_unique<ScannerStandIn>(profile)) {
    scanner_->attach(board, *this);
    load_feeder(stack_, keys);
    tasks_ = std::make_unique<BoardTasks>(board, *this, scanner_.get(), stack_);
    tasks_->set_pace(count_key(keys, "ScannerPace"));
    tasks_->set_stall_at_sheet(count_key(keys, "ScannerStallSheet"));
    if (const uint32_t refusals = count_key(keys, "ScannerReserveRefusals")) {
      const std::string text = key(keys, "ScannerReserveStatus");
      scanner_->refuse_reservations(static_cast<int>(refusals),
                                    static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0)));
    }
    report_work(key(keys, "WorkReport"));
  }
  ~ScannedOs() override {
    WorkReports& reports = work_reports();
    std::lock_guard<std::mutex> lock(reports.mutex);
    reports.files.erase(this);
  }
  ScannerStandIn& scanner() { return *scanner_; }

 private:
  void report_work(const std::string& file) {
    if (file.empty()) return;
    meter_work(true);
    WorkReports& reports = work_reports();
    std::lock_guard<std::mutex> lock(reports.mutex);
    reports.files[this] = {file, &stack_};
  }

  std::unique_ptr<ScannerStandIn> scanner_;
  PageStack stack_;
  std::unique_ptr<BoardTasks> tasks_;
};

// The scanner primitive's open loads the firmware of the model it names,
// which the scanner then reports (157).
void load_firmware_on_open(PrimitiveStandIn& primitives, ScannedOs& os, const std::string& database, uint16_t make) {
  ScannerStandIn* scanner = &os.scanner();
  primitives.when_opened(kScannerPrimitive, [scanner, database, make](const OsCommand& command) {
    const auto model = static_cast<uint16_t>(command.parameter(0) & 0xFFFF);
    uint16_t firmwareMake = make;
    make_of_model(database, model, make, &firmwareMake);
    scanner->set_firmware(firmwareMake, model);
  });
}

std::shared_ptr<PrimitiveStandIn> serve_primitives(StandInOs& os, std::vector<PrimitiveSpec> specs) {
  auto stand_in = std::make_shared<PrimitiveStandIn>(std::move(specs));
  stand_in->attach(os, stand_in);
  return stand_in;
}

// The scanner's firmware, when a SCSI target or the serial line has the
// scanner (null otherwise).
std::shared_ptr<ScannerFirmware> scanner_firmware(const std::map<std::string, std::string>& keys,
                                                  const std::optional<ScsiTargetProfile>& target) {
  const bool serial = serial_parity_from(key(keys, "ScannerSerialParity")).has_value();
  if (!target && !serial) return nullptr;
  return std::make_shared<ScannerFirmware>(scanner_firmware_from(keys));
}

// The SCSI target the keys name (its reader said why when there is none),
// served while the SCSI primitive is open (at once when the OS serves no
// primitives), with the scanner's firmware behind it.
void serve_scsi_target(Board& board, StandInOs& os, const std::optional<ScsiTargetProfile>& profile,
                       std::shared_ptr<PrimitiveStandIn> primitives, std::shared_ptr<ScannerFirmware> firmware) {
  if (!profile) return;
  std::function<bool()> open;
  if (primitives) open = [primitives] { return primitives->is_open(kScsiPrimitive); };
  auto target = std::make_shared<ScsiTargetStandIn>(*profile);
  target->attach(board, os, std::move(open), target);
  target->set_firmware(std::move(firmware));
}

// The serial line, with the scanner on it when the keys give its parity,
// served while the UART primitive is open (only where the OS serves
// primitives).
void serve_serial_line(Board& board, StandInOs& os, const std::map<std::string, std::string>& keys,
                       std::shared_ptr<PrimitiveStandIn> primitives, std::shared_ptr<ScannerFirmware> firmware) {
  if (!primitives) return;
  const std::string text = key(keys, "ScannerSerialParity");
  std::optional<SerialParity> parity = serial_parity_from(text);
  if (!text.empty() && !parity) {
    std::fprintf(stderr, "simulated board: ScannerSerialParity \"%s\" is neither odd nor even; nothing answers "
                 "on the serial line\n", text.c_str());
  }
  auto line = std::make_shared<UartStandIn>(parity ? std::move(firmware) : nullptr, parity.value_or(SerialParity::kOdd));
  line->attach(board, os, [primitives] { return primitives->is_open(kUartPrimitive); }, line);
}

// Both of the scanner's ways in; the firmware they share is returned.
std::shared_ptr<ScannerFirmware> serve_scanner_lines(Board& board, StandInOs& os,
                                                     const std::map<std::string, std::string>& keys,
                                                     std::shared_ptr<PrimitiveStandIn> primitives) {
  const std::optional<ScsiTargetProfile> target = scsi_target_from(keys);
  auto firmware = scanner_firmware(keys, target);
  serve_scsi_target(board, os, target, primitives, firmware);
  serve_serial_line(board, os, keys, primitives, firmware);
  return firmware;
}

}  // namespace

ScannerStandIn* slot_scanner(StandInOs& os) {
  auto* scanned = dynamic_cast<ScannedOs*>(&os);
  return scanned != nullptr ? &scanned->scanner() : nullptr;
}

std::shared_ptr<StandInOs> slot_os(Board& board, const std::map<std::string, std::string>& keys) {
  const uint64_t start = thread_cpu_ns();
  const std::string kind = key(keys, "Scanner");
  const bool primitives = key(keys, "Primitives") == "1";
  if (!kind.empty()) {
    ScannerProfile profile;
    const bool block = strcasecmp(kind.c_str(), "block") == 0;
    const std::string database = key(keys, "ScannerDatabase");
    const std::string make = key(keys, "ScannerMake"), model = key(keys, "ScannerModel");
    if (profile_from_database(database, make, model, block ? ScannerKind::kBlock : ScannerKind::kAttribute,
                              &profile)) {
      profile.back_side = key(keys, "ScannerBackSide") == "1";
      profile.measures_paper = key(keys, "ScannerMeasures") == "1";
      profile.enhancement = key(keys, "ScannerEnhancement") == "1";
      if (!parse_scanner_items(key(keys, "ScannerItems"), &profile.items)) {
        std::fprintf(stderr, "simulated board: ScannerItems \"%s\" is not "
                     "item=value[/capability[/min/max]]; ignored\n",
                     key(keys, "ScannerItems").c_str());
      }
      auto os = std::make_shared<ScannedOs>(board, profile, keys);
      std::shared_ptr<PrimitiveStandIn> served;
      if (primitives) {
        served = serve_primitives(*os, standard_primitives());
        load_firmware_on_open(*served, *os, database, profile.loader_make);
      }
      if (auto firmware = serve_scanner_lines(board, *os, keys, served)) os->scanner().follow_firmware(firmware);
      // Reading the database and looking at the feeder's files is the
      // stand-in's work too.
      os->add_work_time(thread_cpu_ns() - start);
      return os;
    }
    std::fprintf(stderr, "simulated board: the scanner database \"%s\" holds no scanner \"%s\" \"%s\"; "
                 "the board has no scanner\n", database.c_str(), make.c_str(), model.c_str());
  }
  auto os = std::make_shared<StandInOs>(board.settings());
  for (uint16_t code : kScannerQuestions) {
    os->set_command(code, [](const OsCommand&) -> std::optional<OsAnswer> {
      OsAnswer answer;
      answer.status = kNoScanner;
      return answer;
    });
  }
  std::shared_ptr<PrimitiveStandIn> served;
  if (primitives) {
    std::vector<PrimitiveSpec> specs = standard_primitives();
    for (PrimitiveSpec& spec : specs) {
      if (spec.base == kScannerPrimitive) spec.open_status = kNoScanner;
    }
    served = serve_primitives(*os, std::move(specs));
  }
  serve_scanner_lines(board, *os, keys, served);
  return os;
}

}  // namespace acbboard
