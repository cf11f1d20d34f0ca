#pragma once
// The configured printers and what their driver does with a settings record.

#include <optional>
#include <string>
#include <vector>

#include "cups_backend.h"
#include "win/spool.h"

namespace zwin::spool {

// A paper the drivers know: its code and portrait size in tenths of a
// millimetre.
struct Paper {
  int code;
  int width;
  int height;
};
const Paper* paper(int code);
// Every paper code the drivers know, in the table's order.
std::vector<int> known_paper_codes();

// The driver's private bytes after the DEVMODE: a mark and a version.
inline constexpr WORD kDriverExtra = 8;
inline constexpr DWORD kDriverMark = 0x4C50535A;  // "ZSPL"

// A printer read from "spooler.ini"; `name` keeps the spelling of its section.
std::optional<PrinterConfig> find_printer(const char* name);

// The printer's own record.
void default_record(const PrinterConfig& printer, DEVMODEA& record, BYTE* extra);

// Merges the fields `in` names into `record`, keeping what the printer
// cannot do; the driver's bytes of `in` are not read. false for an `in`
// whose size is out of bounds.
bool merge_record(const PrinterConfig& printer, DEVMODEA& record, BYTE* extra, const DEVMODEA& in);

// The page a record makes: the resolution (negative qualities resolved),
// the paper turned for landscape and the printable area at that resolution.
struct PageGeometry {
  int dpi_x, dpi_y;
  int bits;
  int physical_width, physical_height;  // pixels
  int offset_x, offset_y;               // pixels
};
PageGeometry page_geometry(const PrinterConfig& printer, const DEVMODEA& record);

// The windows directory's "spooler.ini".
std::string config_file();

// CUPS queues. A printer whose port is "cups:QUEUE" prints on that queue.
inline constexpr char kCupsPort[] = "cups:";
// The queue a printer's port names, or "".
std::string cups_queue_of(const PrinterConfig& printer);
// The queue of that name (case does not matter) as CUPS lists it; none,
// with the reason, when CUPS does not list it or cannot be reached.
std::optional<ZwinCupsQueue> find_cups_queue(const std::string& name, std::string* message);
// A queue as a printer: driver "CUPS", port "cups:QUEUE", no pictures.
PrinterConfig printer_from_queue(const ZwinCupsQueue& queue);
// Every queue CUPS lists (none, with the reason, when CUPS cannot be
// reached).
std::vector<ZwinCupsQueue> cups_queues(std::string* message);

}  // namespace zwin::spool
