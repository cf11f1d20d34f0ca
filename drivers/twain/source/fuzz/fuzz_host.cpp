// The source's host for the fuzz target: strings straight from the table,
// assertion reports counted, no cursor.

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "server_calls.h"
#include "source_host.h"
#include "source_strings.h"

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

}  // namespace zivrads::host

// Global memory from the heap; no mappings, messages, timers or manager.
namespace zivrads::host {

namespace {
std::map<HGLOBAL, std::vector<uint8_t>>& blocks() {
  static std::map<HGLOBAL, std::vector<uint8_t>> b;
  return b;
}
HGLOBAL next_block = 1;
}  // namespace

HGLOBAL global_alloc(size_t bytes) {
  if (bytes > (size_t{1} << 24)) return 0;
  blocks()[next_block].resize(bytes);
  return next_block++;
}
void* global_lock(HGLOBAL block) {
  auto it = blocks().find(block);
  return it == blocks().end() ? nullptr : it->second.data();
}
bool global_unlock(HGLOBAL) { return false; }
void global_free(HGLOBAL block) { blocks().erase(block); }

HANDLE open_page_mapping(const char*) { return 0; }
const void* map_page_view(HANDLE, size_t, bool* beyond) {
  *beyond = false;
  return nullptr;
}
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
void message_box(const char*, const char*, UINT) {}
void notify_application(TW_IDENTITY*, TW_IDENTITY*, TW_UINT16) {}

}  // namespace zivrads::host

// No scanning server: every call fails as a broken connection does.
namespace zivrads {

namespace {
struct NoServer final : ServerCalls {
  [[noreturn]] static void fail() { throw std::runtime_error("no scanning server"); }
  void SetPageCount(int32_t) override { fail(); }
  void ShowUI(const char*) override { fail(); }
  int32_t ScanWithoutUI(const char*, bool) override { fail(); }
  int32_t GetHWND() override { fail(); }
  void HideUI() override { fail(); }
  bool ServerAlive() override { return false; }
  bool DeviceBusy() override { fail(); }
  void SetAction(int32_t) override { fail(); }
  void SetIOWriteMode(int32_t) override { fail(); }
  void SetIOStgFlt(const char*) override { fail(); }
  uint32_t ScanDpi() override { fail(); }
  bool ScanDuplexCap() override { fail(); }
  bool ScanDuplex() override { fail(); }
  void SetScanSideMode(int32_t) override { fail(); }
  TW_UINT16 CurrentUnit() override { fail(); }
  void CurrentFrame(int32_t, TW_FRAME*, TW_UINT16, int32_t) override { fail(); }
  void WritePickingRect(const TW_FRAME&, int32_t) override {}
};
}  // namespace

ServerCalls& LinkServerCalls(CDataSource&) {
  static NoServer calls;
  return calls;
}

}  // namespace zivrads
