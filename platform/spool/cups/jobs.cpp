// Jobs on a CUPS queue, with the standard IPP job options.

#include "jobs.h"

#include <cups/cups.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cups_session.h"

namespace zwin::spool::cups {
namespace {

// Takes a print job through CUPS: create_job makes it and returns its id, send_document streams
// one file into it, and cancel_job or job_state act on that id later. Nothing about the job is
// kept here, so the caller must hold the id. Requests go over CUPS_HTTP_DEFAULT, the calling
// thread's default connection, so a document started on it has to be finished before the next
// request.
constexpr int kDuplexLongEdge = 2;   // DMDUP_VERTICAL
constexpr int kDuplexShortEdge = 3;  // DMDUP_HORIZONTAL

// Owns the option array, which cupsAddOption may move as it grows; count and list therefore change
// together, and a copy would free the same array twice.
struct Options {
  int count = 0;
  cups_option_t* list = nullptr;
  ~Options() { cupsFreeOptions(count, list); }
  void add(const char* name, const std::string& value) { count = cupsAddOption(name, value.c_str(), count, &list); }
};

void job_options(const ZwinCupsJobOptions& in, Options& out) {
  out.add("copies", std::to_string(in.copies < 1 ? 1 : in.copies));
  out.add("sides", in.duplex == kDuplexLongEdge    ? "two-sided-long-edge"
                   : in.duplex == kDuplexShortEdge ? "two-sided-short-edge"
                                                   : "one-sided");
  // IPP's orientation values: 3 is portrait, 4 landscape.
  out.add("orientation-requested", in.landscape ? "4" : "3");
  // Tenths of a millimetre to the hundredths PWG sizes are given in.
  if (const pwg_media_t* media = pwgMediaForSize(in.paper_width * 10, in.paper_height * 10)) {
    // A4 arrives as 2100 x 2970, is looked up as 21000 x 29700 and goes out as iso_a4_210x297mm.
    // With no match the option is left off.
    out.add("media", media->pwg);
  }
}

}  // namespace

int create_job(const char* queue, const char* title, const ZwinCupsJobOptions* options, char* message,
               int message_size) {
  Options list;
  if (options != nullptr) job_options(*options, list);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, title != nullptr && *title ? title : "Untitled", list.count,
                                list.list);
  if (job <= 0) put_last_error(message, message_size);
  return job > 0 ? job : 0;
}

int send_document(const char* queue, int job, const char* path, int document, char* message, int message_size) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) {
    put_message(message, message_size, "the job's document cannot be read");
    return 0;
  }
  const char* format = document == ZWIN_CUPS_PDF   ? "application/pdf"
                       : document == ZWIN_CUPS_PWG ? "image/pwg-raster"
                                                   : "application/octet-stream";
  // The final 1 marks this as the job's last document, so the server need not wait for more.
  // CONTINUE means it is ready for the data.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, "document", format, 1) != HTTP_STATUS_CONTINUE) {
    put_last_error(message, message_size);
    return 0;
  }
  char buffer[65536];
  size_t got = 0;
  bool written = true;
  while (written && (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, got) == HTTP_STATUS_CONTINUE;
  }
  // fread answers 0 at the end of the file and on an error alike; ferror tells a whole document
  // from a cut one.
  const bool read_whole = !std::ferror(file.get());
  // The document is finished in any case, so the connection is left clean.
  const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue);
  if (!written || !read_whole || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    put_last_error(message, message_size);
    if (!read_whole) put_message(message, message_size, "the job's document cannot be read");
    return 0;
  }
  return 1;
}

int cancel_job(const char* queue, int job, char* message, int message_size) {
  // The 0 cancels without purging the job. Status codes up to OK_EVENTS_COMPLETE are IPP's
  // successes.
  if (cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    put_last_error(message, message_size);
    return 0;
  }
  return 1;
}

int job_state(int job, int* state, int* pages) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, job_uri(job).c_str());
  static const char* const kWanted[] = {"job-state", "job-impressions-completed"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response == nullptr || ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return 0;
  }
  ipp_attribute_t* s = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  ipp_attribute_t* p = ippFindAttribute(response, "job-impressions-completed", IPP_TAG_INTEGER);
  if (state != nullptr) *state = s != nullptr ? ippGetInteger(s, 0) : 0;
  if (pages != nullptr) *pages = p != nullptr ? ippGetInteger(p, 0) : 0;
  ippDelete(response);
  // A missing page count reads as 0 pages, but without job-state the answer is a failure.
  return s != nullptr ? 1 : 0;
}

}  // namespace zwin::spool::cups
