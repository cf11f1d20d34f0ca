// A second process for the tests of named mappings.
//
//   zv_mapping_peer read NAME BYTES OUTFILE   copies the first BYTES of the
//                                             mapping to OUTFILE
//   zv_mapping_peer dib NAME OUTFILE          reads a bitmap hand-off as its
//                                             reader does: the whole view, the
//                                             20-byte header, then as many DIB
//                                             bytes as the header says
//   zv_mapping_peer write NAME TEXT           writes TEXT at the mapping's start
//   zv_mapping_peer hold NAME TEXT READY GO   makes the mapping NAME holding
//                                             TEXT, creates the file READY, prints
//                                             "ready" and ends once the file GO
//                                             exists
//
// On failure it prints "error N" (N the last error) and ends with 1.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

int failed() {
  std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
  return 1;
}

void save(const char* path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

int read_mapping(const char* name, size_t bytes, const char* out) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == 0) return failed();
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, bytes);
  if (view == nullptr) return failed();
  save(out, view, bytes);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

int read_dib(const char* name, const char* out) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == 0) return failed();
  const auto* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (view == nullptr) return failed();
  uint32_t dib_size;
  std::memcpy(&dib_size, view + 4, 4);
  save(out, view, 20 + size_t{dib_size});
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

int write_mapping(const char* name, const char* text) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (mapping == 0) return failed();
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, std::strlen(text));
  if (view == nullptr) return failed();
  std::memcpy(view, text, std::strlen(text));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

int hold_mapping(const char* name, const char* text, const char* ready, const char* go) {
  const size_t bytes = std::strlen(text) + 1;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(bytes), name);
  if (mapping == 0) return failed();
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) return failed();
  std::memcpy(view, text, bytes);
  UnmapViewOfFile(view);
  std::ofstream(ready).put('1');
  std::printf("ready\n");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(go) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  CloseHandle(mapping);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "read" && argc == 5) return read_mapping(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
  if (command == "dib" && argc == 4) return read_dib(argv[2], argv[3]);
  if (command == "write" && argc == 4) return write_mapping(argv[2], argv[3]);
  if (command == "hold" && argc == 6) return hold_mapping(argv[2], argv[3], argv[4], argv[5]);
  std::fprintf(stderr, "usage: zv_mapping_peer read|dib|write|hold ...\n");
  return 2;
}
