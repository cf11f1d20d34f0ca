// A small board loader for the scanning API's tests. It runs no board: each
// line it is given is appended to the file named by ACB_STUB_LOADER_TRACE
// (the options as "open MODE DISPLAY" first, "close" last), and a line that
// holds the text of ACB_STUB_LOADER_FAIL fails with 0x70002001.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define STUB extern "C" __attribute__((visibility("default"))) uint32_t

namespace {

struct Options {
  uint32_t mode;
  const char* displayFile;
  const char* commandFile;
};

bool g_open = false;

void trace(const std::string& text) {
  const char* file = std::getenv("ACB_STUB_LOADER_TRACE");
  if (file == nullptr) return;
  if (FILE* out = std::fopen(file, "ab")) {
    std::fprintf(out, "%s\n", text.c_str());
    std::fclose(out);
  }
}

}  // namespace

STUB LoadAcbOpen(const Options* options) {
  if (g_open) return 0x70001001u;
  g_open = true;
  trace("open " + std::to_string(options->mode) + " " + (options->displayFile ? options->displayFile : "-"));
  return 0;
}

STUB LoadAcbExecute(uint32_t, const char** cursor, uint32_t* done) {
  if (!g_open) return 0x70001005u;
  const char* start = *cursor;
  const char* end = start + std::strcspn(start, "\r\n");
  std::string line(start, end);
  while (*end == '\r' || *end == '\n') ++end;
  *cursor = end;
  *done = 1;
  trace(line);
  const char* fail = std::getenv("ACB_STUB_LOADER_FAIL");
  if (fail != nullptr && *fail != '\0' && line.find(fail) != std::string::npos) return 0x70002001u;
  return 0;
}

STUB LoadAcbClose() {
  g_open = false;
  trace("close");
  return 0;
}
