// The queues of the CUPS server and what each can do, from the printer
// attributes CUPS answers (one request for the whole list).

#include "queues.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>

#include "cups_session.h"

namespace zwin::spool::cups {
namespace {

// Turns the printer attributes of a CUPS response into ZwinCupsQueue records. Both entry points
// send this same list of wanted attributes through ask, then let read_queue fill a record from one
// printer's group: queues does so for each group, queue for the first. They walk the response by
// its own cursor, which read_queue moves on, so no other walk may run in between. The response
// owns the strings read from it and is deleted only once the records hold their copies.
const char* const kAttributes[] = {
    "printer-name",        "printer-state",         "printer-state-message", "printer-is-accepting-jobs",
    "color-supported",     "sides-supported",       "copies-supported",      "document-format-supported",
    "media-supported",     "printer-resolution-supported",
};

// True when one of the attribute's values is exactly `value`, case included; a null attribute
// holds nothing.
bool holds(ipp_attribute_t* attribute, const char* value) {
  for (int i = 0; attribute != nullptr && i < ippGetCount(attribute); ++i) {
    const char* v = ippGetString(attribute, i, nullptr);
    if (v != nullptr && std::strcmp(v, value) == 0) return true;
  }
  return false;
}

// What a job on the queue is sent, by the formats it lists. CUPS lists
// application/octet-stream for every queue, raster-only ones too: that one
// says nothing of what the queue takes.
int document_for(ipp_attribute_t* formats) {
  // The order is the preference: a queue that lists both formats is sent PDF.
  if (holds(formats, "application/pdf")) return ZWIN_CUPS_PDF;
  if (holds(formats, "image/pwg-raster")) return ZWIN_CUPS_PWG;
  return ZWIN_CUPS_PDF_UNTYPED;
}

void read_media(ipp_attribute_t* media, ZwinCupsQueue& q) {
  // A size that is skipped takes no slot, so the 32 places go to the first usable sizes in the
  // server's order.
  for (int i = 0; media != nullptr && i < ippGetCount(media) && q.media_count < 32; ++i) {
    const pwg_media_t* size = pwgMediaForPWG(ippGetString(media, i, nullptr));
    if (size == nullptr || size->width <= 0 || size->length <= 0) continue;
    // Hundredths of a millimetre to tenths.
    q.media[q.media_count][0] = (size->width + 5) / 10;
    // Adding 5 rounds to the nearest tenth: a length of 27940 gives 2794, and 26675 gives 2668.
    q.media[q.media_count][1] = (size->length + 5) / 10;
    ++q.media_count;
  }
}

void read_resolutions(ipp_attribute_t* list, ZwinCupsQueue& q) {
  for (int i = 0; list != nullptr && i < ippGetCount(list) && q.resolution_count < 16; ++i) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int x = ippGetResolution(list, i, &y, &units);
    // Dots per centimetre become dots per inch, times 2.54 in rounded integer arithmetic: 118
    // gives (29972 + 50) / 100 = 300. This comes before the limit below, which is in dpi.
    if (units == IPP_RES_PER_CM) {
      x = (x * 254 + 50) / 100;
      y = (y * 254 + 50) / 100;
    }
    if (x <= 0 || y <= 0 || x > 2400 || y > 2400) continue;
    q.resolutions[q.resolution_count][0] = x;
    q.resolutions[q.resolution_count][1] = y;
    ++q.resolution_count;
  }
}

// One printer's attributes, from `attribute` up to the next group
// separator; the attribute after them.
ipp_attribute_t* read_queue(ipp_t* response, ipp_attribute_t* attribute, ZwinCupsQueue& q) {
  // The record is reset first, so an attribute the server leaves out keeps its default: one copy,
  // untyped PDF, no colour, no duplex and empty lists.
  q = ZwinCupsQueue{};
  q.copies_max = 1;
  q.document = ZWIN_CUPS_PDF_UNTYPED;
  // libcups puts a nameless attribute of another group tag between two printers, and the loop
  // stops there. Without that check the next printer's values would overwrite this one's.
  for (; attribute != nullptr && ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
       attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    if (name == nullptr) continue;
    if (std::strcmp(name, "printer-name") == 0) {
      put_message(q.name, sizeof q.name, ippGetString(attribute, 0, nullptr));
    } else if (std::strcmp(name, "printer-state") == 0) {
      q.stopped = ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
    } else if (std::strcmp(name, "printer-state-message") == 0) {
      put_message(q.message, sizeof q.message, ippGetString(attribute, 0, nullptr));
    } else if (std::strcmp(name, "printer-is-accepting-jobs") == 0) {
      q.accepting = ippGetBoolean(attribute, 0);
    } else if (std::strcmp(name, "color-supported") == 0) {
      q.color = ippGetBoolean(attribute, 0);
    } else if (std::strcmp(name, "sides-supported") == 0) {
      q.duplex = holds(attribute, "two-sided-long-edge") || holds(attribute, "two-sided-short-edge");
    } else if (std::strcmp(name, "copies-supported") == 0) {
      int upper = 1;
      // The call returns the lower bound, which is not needed, and stores the upper one. The clamp
      // turns an upper bound of 0 into 1 and 99999 into 9999.
      ippGetRange(attribute, 0, &upper);
      q.copies_max = std::clamp(upper, 1, 9999);
    } else if (std::strcmp(name, "document-format-supported") == 0) {
      q.document = document_for(attribute);
    } else if (std::strcmp(name, "media-supported") == 0) {
      read_media(attribute, q);
    } else if (std::strcmp(name, "printer-resolution-supported") == 0) {
      read_resolutions(attribute, q);
    }
  }
  return attribute;
}

// Sends the request for one queue, or for the whole list when `queue` is null. The caller deletes
// the response. Null stands for both no answer and an error status, so the reason has to be read
// from cupsLastError before another CUPS call replaces it.
ipp_t* ask(ipp_op_t operation, const char* queue) {
  ipp_t* request = ippNewRequest(operation);
  if (queue != nullptr) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queue_uri(queue).c_str());
  }
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  // cupsDoRequest frees the request, so only the response is left to delete.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response != nullptr && ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return nullptr;
  }
  return response;
}

}  // namespace

// Returns how many named queues there are, not how many were stored: with 5 queues and a capacity
// of 3, three records are filled and 5 is returned. A null `out` just counts, and -1 is a failure.
int queues(ZwinCupsQueue* out, int capacity, char* message, int message_size) {
  ipp_t* response = ask(IPP_OP_CUPS_GET_PRINTERS, nullptr);
  if (response == nullptr) {
    // No printers at all is an answer of its own, not a failure.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return 0;
    put_last_error(message, message_size);
    return -1;
  }
  int count = 0;
  ipp_attribute_t* attribute = ippFirstAttribute(response);
  while (attribute != nullptr) {
    if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      attribute = ippNextAttribute(response);
      continue;
    }
    ZwinCupsQueue q;
    // The tag test above means read_queue takes at least one attribute, so the loop moves on even
    // when a group without a name is then skipped.
    attribute = read_queue(response, attribute, q);
    if (q.name[0] == '\0') continue;
    if (out != nullptr && count < capacity) out[count] = q;
    ++count;
  }
  ippDelete(response);
  return count;
}

// Returns 1 when `out` holds the named queue and 0 otherwise; a message is written only when the
// request itself fails.
int queue(const char* name, ZwinCupsQueue* out, char* message, int message_size) {
  if (name == nullptr || *name == '\0' || out == nullptr) return 0;
  ipp_t* response = ask(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  if (response == nullptr) {
    put_last_error(message, message_size);
    return 0;
  }
  ipp_attribute_t* attribute = ippFirstAttribute(response);
  while (attribute != nullptr && ippGetGroupTag(attribute) != IPP_TAG_PRINTER) attribute = ippNextAttribute(response);
  // With no printer group `attribute` is null here; read_queue then only resets the record, and
  // its empty name fails the comparison below.
  read_queue(response, attribute, *out);
  ippDelete(response);
  // The server answers the queue it was asked for; its name must be that one.
  return std::strcmp(out->name, name) == 0 ? 1 : 0;
}

}  // namespace zwin::spool::cups
