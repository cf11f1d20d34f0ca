// CUPS queues as printers: what a queue can do, in the terms of a printer
// of "spooler.ini" (driver "CUPS", port "cups:QUEUE").

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cups_link.h"
#include "printers.h"

namespace zwin::spool {
namespace {

// The drivers' papers of the queue's media: for each medium the first
// paper whose size lies within a millimetre of it.
std::vector<int> papers_of(const ZwinCupsQueue& q) {
  std::vector<int> codes;
  for (int i = 0; i < q.media_count; ++i) {
    for (int code : known_paper_codes()) {
      const Paper* p = paper(code);
      // Sizes are in tenths of a millimetre, so 10 is one millimetre: a medium of 2095 by 2975
      // matches a paper of 2100 by 2970, one of 2089 by 2970 does not.
      if (std::abs(p->width - q.media[i][0]) <= 10 && std::abs(p->height - q.media[i][1]) <= 10) {
        // Two media may match the same paper, whose code is listed once; the break still ends the
        // search for this medium.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        break;
      }
    }
  }
  return codes;
}

}  // namespace

std::vector<ZwinCupsQueue> cups_queues(std::string* message) {
  const ZwinCupsBackend* cups = cups_backend();
  if (cups == nullptr) return {};
  char text[256] = {};
  std::vector<ZwinCupsQueue> list(64);
  int count = cups->queues(list.data(), static_cast<int>(list.size()), text, sizeof text);
  // The count is of the queues there are, not of those written, so a larger one means asking again
  // with room for it.
  if (count > static_cast<int>(list.size())) {
    list.resize(count);
    count = cups->queues(list.data(), count, text, sizeof text);
  }
  if (count < 0) {
    if (message != nullptr) *message = text;
    return {};
  }
  // Queues may come or go between the two calls: if 70 were counted and then 72, only the 70
  // written are kept.
  list.resize(std::min<size_t>(count, list.size()));
  return list;
}

std::string cups_queue_of(const PrinterConfig& printer) {
  // Leaves out the terminating zero that sizeof counts.
  constexpr size_t kPrefix = sizeof kCupsPort - 1;
  if (printer.port.size() <= kPrefix || ::strncasecmp(printer.port.c_str(), kCupsPort, kPrefix) != 0) return "";
  return printer.port.substr(kPrefix);
}

std::optional<ZwinCupsQueue> find_cups_queue(const std::string& name, std::string* message) {
  if (name.empty()) return std::nullopt;
  std::string why;
  for (const ZwinCupsQueue& q : cups_queues(&why)) {
    if (::strcasecmp(q.name, name.c_str()) == 0) return q;
  }
  if (message != nullptr) *message = why.empty() ? "no such queue" : why;
  return std::nullopt;
}

PrinterConfig printer_from_queue(const ZwinCupsQueue& q) {
  PrinterConfig p;
  p.name = q.name;
  p.driver = "CUPS";
  p.port = std::string(kCupsPort) + q.name;
  p.resolutions.clear();
  for (int i = 0; i < q.resolution_count; ++i) p.resolutions.push_back(POINT{q.resolutions[i][0], q.resolutions[i][1]});
  if (p.resolutions.empty()) p.resolutions.push_back(POINT{300, 300});
  p.color = q.color != 0;
  // A queue with no known paper keeps the papers PrinterConfig starts with.
  if (std::vector<int> papers = papers_of(q); !papers.empty()) p.papers = papers;
  p.duplex = q.duplex != 0;
  p.copies = std::max(1, q.copies_max);
  // EndPage then writes no PNG of the page and only adds it to the CUPS document.
  p.pictures = false;
  return p;
}


}  // namespace zwin::spool
