#pragma once
// Small helpers the back end's parts share: CUPS's last message into the
// caller's buffer, and the IPP address of a queue or a job.

#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace zwin::spool::cups {

inline void put_message(char* out, int size, const char* text) {
  if (out == nullptr || size <= 0) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", text != nullptr ? text : "");
}

inline void put_last_error(char* out, int size) { put_message(out, size, cupsLastErrorString()); }

// The server reads the queue or job from the resource path; the host part
// is not looked at, so one form serves a local socket and a network server.
inline std::string queue_uri(const char* name) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name);
  return uri;
}

inline std::string job_uri(int job) { return "ipp://localhost/jobs/" + std::to_string(job); }

}  // namespace zwin::spool::cups
