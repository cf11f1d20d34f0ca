// The source's host for the fuzz target: strings straight from the table,
// assertion reports counted, no cursor, boxes answered OK, no COM objects,
// global memory from a table of blocks of its own.

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "host/source_host.h"
#include "host/source_strings.h"

namespace zivrads::host {

int assertion_reports = 0;

HMODULE module_handle() { return 1; }

int load_string(HMODULE, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  for (const ZwinStringEntry& e : kSourceStrings) {
    if (e.id != id) continue;
    const size_t n = std::min(std::strlen(e.text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, e.text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  buffer[0] = 0;
  return 0;
}

// Every other report asks to break into a debugger, which the source must
// treat as Ignore.
int report_assertion(const char*, const char*, int) { return (++assertion_reports % 2) == 0 ? -1 : 0; }

HANDLE show_wait_cursor() { return 0; }
void restore_cursor(HANDLE) {}

int message_box(const char*, const char*, UINT) { return 1; }
void initialize_com() {}
void uninitialize_com() {}
std::unique_ptr<Automation> create_object(const char*) { return nullptr; }
std::string windows_directory() { return "C:\\WINDOWS"; }

namespace {
std::map<HGLOBAL, std::vector<unsigned char>>& blocks() {
  static std::map<HGLOBAL, std::vector<unsigned char>> all;
  return all;
}
HGLOBAL next_block = 0x1000;
}  // namespace

HGLOBAL global_alloc(size_t bytes) {
  const HGLOBAL block = ++next_block;
  blocks()[block].resize(bytes);
  return block;
}
void* global_lock(HGLOBAL block) {
  auto found = blocks().find(block);
  return found == blocks().end() ? nullptr : found->second.data();
}
bool global_unlock(HGLOBAL) { return false; }
size_t global_size(HGLOBAL block) {
  auto found = blocks().find(block);
  return found == blocks().end() ? 0 : found->second.size();
}
void global_free(HGLOBAL block) { blocks().erase(block); }

}  // namespace zivrads::host

// No mappings, messages, timers or manager.
namespace zivrads::host {

HANDLE open_page_mapping(const char*) { return 0; }
const void* map_page_view(HANDLE, size_t*) { return nullptr; }
void prefault_page_view(const void*, size_t) {}
bool unmap_page_view(const void*) { return true; }
bool close_page_mapping(HANDLE) { return true; }

void dispatch_waiting_messages() {}
void wait_for_message(DWORD) {}
void sleep_milliseconds(DWORD) {}
UINT_PTR set_timer(UINT, TimerProc) { return 0; }
void kill_timer(UINT_PTR) {}
std::string ansi_from_utf16(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}
void notify_application(TW_IDENTITY*, TW_IDENTITY*, TW_UINT16) {}

}  // namespace zivrads::host
