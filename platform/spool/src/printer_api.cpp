// Open printers, their settings records and their capabilities, and the
// installation of a printer.

#include <algorithm>
#include <cstring>
#include <memory>

#include "cups_link.h"
#include "printers.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/profile.h"

namespace zwin::spool {
namespace {

// What a printer handle stands for: a copy of the configuration taken when OpenPrinterA ran. Later
// edits to the ini file do not reach an open handle, whereas DeviceCapabilitiesA looks the printer
// up afresh on each call.
struct PrinterRecord {
  PrinterConfig config;
};

PrinterRecord* resolve(HANDLE printer) { return zwin::resolve<PrinterRecord>(printer, ZWIN_KIND_PRINTER); }

// Serves the two-step query of DeviceCapabilitiesA: a null output only counts, so a caller asks
// once for the count and again with room for that many items. The buffer's size is not passed in,
// so providing enough room is the caller's duty.
template <class T>
int write_list(LPSTR output, const std::vector<T>& items) {
  if (output != nullptr) std::memcpy(output, items.data(), items.size() * sizeof(T));
  return static_cast<int>(items.size());
}

}  // namespace

bool printer_name_of(HANDLE printer, std::string* name) {
  PrinterRecord* open = resolve(printer);
  if (open == nullptr) return false;
  *name = open->config.name;
  return true;
}

// Writes the keys find_printer reads back, in a section with the given name rather than the
// queue's. When the port names a CUPS queue, that queue must exist, and what it reports replaces
// the caller's values; name, bins, landscape angle, margins and pictures stay as given.
bool install_printer(const PrinterConfig& given) {
  PrinterConfig p = given;
  if (const std::string queue = cups_queue_of(given); !queue.empty()) {
    std::string why;
    const std::optional<ZwinCupsQueue> found = find_cups_queue(queue, &why);
    if (!found) {
      log_cups("no CUPS queue " + queue, why.c_str());
      return false;
    }
    const PrinterConfig from_queue = printer_from_queue(*found);
    p.driver = from_queue.driver;
    p.port = from_queue.port;
    p.resolutions = from_queue.resolutions;
    p.color = from_queue.color;
    p.papers = from_queue.papers;
    p.duplex = from_queue.duplex;
    p.copies = from_queue.copies;
  }
  const std::string file = config_file();
  const char* section = p.name.c_str();
  // A false result stops the && chain below at the first failed write; keys written before it stay
  // in the file.
  auto put = [&](const char* key, const std::string& value) {
    return WritePrivateProfileStringA(section, key, value.c_str(), file.c_str()) != FALSE;
  };
  auto join = [](const std::vector<int>& list) {
    std::string out;
    for (int v : list) {
      if (!out.empty()) out += ',';
      out += std::to_string(v);
    }
    return out;
  };
  std::string resolutions;
  for (const POINT& r : p.resolutions) {
    if (!resolutions.empty()) resolutions += ',';
    resolutions += std::to_string(r.x);
    resolutions += 'x';
    resolutions += std::to_string(r.y);
  }
  bool ok = put("Driver", p.driver) && put("Port", p.port) && put("Resolutions", resolutions) &&
            put("Color", p.color ? "1" : "0") && put("Papers", join(p.papers)) && put("Bins", join(p.bins)) &&
            put("Duplex", p.duplex ? "1" : "0") && put("Landscape", std::to_string(p.landscape)) &&
            put("Copies", std::to_string(p.copies)) &&
            put("Margins", std::to_string(p.margin_x) + "," + std::to_string(p.margin_y)) &&
            put("Pictures", p.pictures ? "1" : "0");
  const std::string ports = p.driver + "," + p.port + ",15,45";
  const std::string devices = p.driver + "," + p.port;
  // The win.ini entries come last and depend on ok, so a printer whose spooler.ini section could
  // not be written completely is not announced there.
  return ok && WriteProfileStringA("PrinterPorts", section, ports.c_str()) &&
         WriteProfileStringA("Devices", section, devices.c_str());
}

}  // namespace zwin::spool

using namespace zwin::spool;

extern "C" {

BOOL OpenPrinterA(LPSTR name, HANDLE* printer, LPPRINTER_DEFAULTSA) {
  if (name == nullptr || printer == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  *printer = 0;
  // The output handle is already 0 here, so every failure from this point on leaves the caller
  // with a null handle.
  std::optional<PrinterConfig> config = find_printer(name);
  if (!config) return zwin::fail(ERROR_INVALID_PRINTER_NAME);
  auto record = std::make_unique<PrinterRecord>(PrinterRecord{std::move(*config)});
  const HANDLE token = zwin_handle_register(ZWIN_KIND_PRINTER, record.get());
  if (token == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY);
  // Until here the unique_ptr frees the record on failure. From now on the registered handle
  // stands for it, and ClosePrinter deletes it.
  record.release();
  *printer = token;
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  // Unregistering comes before the delete, so the token is out of use by the time the record is
  // freed.
  auto* record = static_cast<PrinterRecord*>(zwin_handle_unregister(printer, ZWIN_KIND_PRINTER));
  if (record == nullptr) return zwin::fail(ERROR_INVALID_HANDLE);
  delete record;
  return TRUE;
}

LONG DocumentPropertiesA(HWND, HANDLE printer, LPSTR, PDEVMODEA out, PDEVMODEA in, DWORD mode) {
  PrinterRecord* open = resolve(printer);
  if (open == nullptr) return zwin::fail(ERROR_INVALID_HANDLE), -1;
  // Mode 0 asks for the buffer size: the public record plus the 8 driver bytes that are copied
  // right behind it below.
  if (mode == 0) return static_cast<LONG>(sizeof(DEVMODEA) + kDriverExtra);
  if (!(mode & DM_OUT_BUFFER) || out == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), -1;
  // Built in locals and copied out last, so a refused input leaves the caller's buffer untouched,
  // and in and out may be the same memory. No dialog is shown: only the two buffer flags of mode
  // are looked at.
  DEVMODEA record{};
  BYTE extra[kDriverExtra];
  default_record(open->config, record, extra);
  if ((mode & DM_IN_BUFFER) && in != nullptr && !merge_record(open->config, record, extra, *in)) {
    return zwin::fail(ERROR_INVALID_PARAMETER), -1;
  }
  std::memcpy(out, &record, sizeof record);
  std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof record, extra, kDriverExtra);
  return IDOK;
}

int DeviceCapabilitiesA(LPCSTR device, LPCSTR, WORD capability, LPSTR output, const DEVMODEA*) {
  std::optional<PrinterConfig> found = find_printer(device);
  if (!found) return zwin::fail(ERROR_INVALID_PRINTER_NAME), -1;
  const PrinterConfig& p = *found;
  switch (capability) {
    case DC_FIELDS:
      return DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION |
             (p.color ? DM_COLOR : 0) | (p.duplex ? DM_DUPLEX : 0);
    case DC_PAPERS: {
      std::vector<WORD> codes(p.papers.begin(), p.papers.end());
      return write_list(output, codes);
    }
    case DC_PAPERSIZE: {
      std::vector<POINT> sizes;
      // The lookup is dereferenced unchecked, so each code in papers must be in the driver's
      // table; find_printer drops unknown codes from an ini section for this reason too.
      for (int code : p.papers) sizes.push_back(POINT{paper(code)->width, paper(code)->height});
      return write_list(output, sizes);
    }
    case DC_BINS: {
      std::vector<WORD> bins(p.bins.begin(), p.bins.end());
      return write_list(output, bins);
    }
    case DC_ENUMRESOLUTIONS: {
      // The count returned is of pairs, not of LONGs, which is why write_list does not fit:
      // 300x300 and 600x600 copy four LONGs and return 2.
      std::vector<LONG> pairs;
      for (const POINT& r : p.resolutions) {
        pairs.push_back(r.x);
        pairs.push_back(r.y);
      }
      if (output != nullptr) std::memcpy(output, pairs.data(), pairs.size() * sizeof(LONG));
      return static_cast<int>(p.resolutions.size());
    }
    case DC_DUPLEX:
      return p.duplex ? 1 : 0;
    case DC_ORIENTATION:
      return p.landscape;
    case DC_COPIES:
      return p.copies;
    case DC_SIZE:
      return sizeof(DEVMODEA);
    case DC_EXTRA:
      return kDriverExtra;
    case DC_COLORDEVICE:
      return p.color ? 1 : 0;
    default:
      return zwin::fail(ERROR_NOT_SUPPORTED), -1;
  }
}

}  // extern "C"
