// A second process for the tests of file replacement: another writer, run
// as another user or in another PID namespace.
//
//   zv_replacement_peer replace PATH TEXT [now]
//                                           replaces PATH by a file holding
//                                           TEXT and prints "ok"; with
//                                           "now", waits for the disk
//   zv_replacement_peer abandon PATH TEXT   writes TEXT where the replacement
//                                           of PATH is made, prints that
//                                           path and dies as a killed writer
//                                           does, before its commit
//
//   zv_replacement_peer open PATH           opens PATH to read, sharing
//                                           everything, prints "ok" and
//                                           closes it
//
// On failure it prints "error N" (N the last error) and ends with 1.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "win/error.h"
#include "win/file.h"
#include "win/file_replacement.h"

namespace {

int failed() {
  std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
  return 1;
}

int replace(const char* path, const char* text, zwin::Sync sync) {
  if (!zwin::WriteFileReplacing(path, text, sync)) return failed();
  std::printf("ok\n");
  return 0;
}

int abandon(const char* path, const char* text) {
  zwin::FileReplacement replacement(path);
  if (!replacement.ok()) return failed();
  std::ofstream(replacement.temporary(), std::ios::binary) << text;
  std::printf("%s\n", replacement.temporary().c_str());
  std::fflush(stdout);
  ::raise(SIGKILL);
  return 1;
}

int open_to_read(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, 0);
  if (h == INVALID_HANDLE_VALUE) return failed();
  CloseHandle(h);
  std::printf("ok\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "replace" && argc == 4) return replace(argv[2], argv[3], zwin::Sync::kDeferred);
  if (command == "replace" && argc == 5 && std::strcmp(argv[4], "now") == 0)
    return replace(argv[2], argv[3], zwin::Sync::kNow);
  if (command == "abandon" && argc == 4) return abandon(argv[2], argv[3]);
  if (command == "open" && argc == 3) return open_to_read(argv[2]);
  std::fprintf(stderr, "usage: zv_replacement_peer replace PATH TEXT [now] | abandon PATH TEXT | open PATH\n");
  return 2;
}
