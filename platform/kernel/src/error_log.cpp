// The error log: entries that drivers write are kept for tests and appended
// as readable lines to "kernel.log" in the Windows directory.

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "faults.h"
#include "io_manager.h"
#include "win/kernel/io.h"
#include "win/kernel/mm.h"
#include "win/kernel/testing.h"
#include "win/path.h"
#include "win/time.h"

namespace zwin::kernel {
namespace {

// Tracks error log packets from allocation to writing and turns the written ones into readable
// records. IoAllocateErrorLogEntry notes each packet with its object and size;
// IoWriteErrorLogEntry decodes it by that note, keeps the result for tests, frees the packet and
// appends a line to the log file. IoFreeErrorLogEntry drops a packet unwritten. The pending map,
// guarded by the mutex in Log, settles ownership: the call that removes a packet from the map is
// the one that frees it.
struct Pending {
  PVOID object;
  size_t bytes;
};

struct Log {
  std::mutex mutex;
  std::map<PVOID, Pending> pending;  // allocated, not yet written
  std::vector<testing::ErrorLogEntry> written;
};

Log& log() {
  static auto* l = new Log;
  return *l;
}

// Runs when the entry is written, so the object must still be alive then. Its leading CSHORT tells
// the kind: 3 is what IoCreateDevice stores in Type, and such a device is reported under its
// driver's name. Kinds other than 3 and 4 give an empty name.
std::string source_name(PVOID object) {
  auto* header = static_cast<const CSHORT*>(object);
  if (object == nullptr) return {};
  if (*header == 4) return to_ansi(from_unicode(&static_cast<PDRIVER_OBJECT>(object)->DriverName));
  if (*header == 3) {
    auto* device = static_cast<PDEVICE_OBJECT>(object);
    return to_ansi(from_unicode(&device->DriverObject->DriverName));
  }
  return {};
}

// The entry as the packet describes it, every field bounded by its size.
testing::ErrorLogEntry decode(const Pending& pending, const IO_ERROR_LOG_PACKET* packet) {
  testing::ErrorLogEntry entry;
  entry.source = source_name(pending.object);
  entry.error_code = packet->ErrorCode;
  entry.unique_value = packet->UniqueErrorValue;
  entry.final_status = packet->FinalStatus;
  entry.major_function = packet->MajorFunctionCode;
  entry.retry_count = packet->RetryCount;
  entry.sequence = packet->SequenceNumber;
  size_t dump_offset = offsetof(IO_ERROR_LOG_PACKET, DumpData);
  // IoAllocateErrorLogEntry refuses sizes below sizeof(IO_ERROR_LOG_PACKET), so the subtraction
  // cannot wrap. Partial words are dropped: a DumpDataSize of 10 gives 2 words.
  size_t dump_words = std::min<size_t>(packet->DumpDataSize, pending.bytes - dump_offset) / sizeof(ULONG);
  entry.dump.assign(packet->DumpData, packet->DumpData + dump_words);
  auto* base = reinterpret_cast<const uint8_t*>(packet);
  size_t at = packet->StringOffset;
  for (USHORT i = 0; i < packet->NumberOfStrings && at + 1 < pending.bytes; ++i) {
    std::u16string text;
    // Needs two whole bytes: in a 100-byte entry the last character can start at 98. A text that
    // reaches the end without a terminator is kept as far as it goes.
    for (; at + 1 < pending.bytes; at += 2) {
      char16_t c;
      // The driver chooses the offset, which may be odd, so the character is copied rather than
      // read through a pointer.
      std::memcpy(&c, base + at, 2);
      if (c == 0) break;
      text.push_back(c);
    }
    at += 2;
    entry.texts.push_back(std::move(text));
  }
  return entry;
}

void append_line(const testing::ErrorLogEntry& entry) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  std::string line;
  char head[160];
  std::snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u %s code 0x%08X unique %u status 0x%08X", t.wYear,
                t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, entry.source.c_str(),
                static_cast<unsigned>(entry.error_code), entry.unique_value, static_cast<unsigned>(entry.final_status));
  line = head;
  for (ULONG word : entry.dump) {
    std::snprintf(head, sizeof head, " dump 0x%08X", word);
    line += head;
  }
  for (const auto& text : entry.texts) line += " \"" + to_ansi(text) + "\"";
  line += "\n";
  std::string path = zwin::native_path("C:\\WINDOWS\\kernel.log");
  if (FILE* file = std::fopen(path.c_str(), "a")) {
    std::fputs(line.c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

namespace testing {
std::vector<ErrorLogEntry> error_log() {
  std::lock_guard<std::mutex> lock(log().mutex);
  return log().written;
}

// Pending entries stay, so one allocated before this call is still recorded when it is written.
void clear_error_log() {
  std::lock_guard<std::mutex> lock(log().mutex);
  log().written.clear();
}
}  // namespace testing

}  // namespace zwin::kernel

extern "C" {

PVOID IoAllocateErrorLogEntry(PVOID io_object, UCHAR entry_size) {
  if (io_object == nullptr || entry_size < sizeof(IO_ERROR_LOG_PACKET) || entry_size > ERROR_LOG_MAXIMUM_SIZE)
    return nullptr;
  PVOID entry = ExAllocatePoolWithTag(NonPagedPool, entry_size, 0x20676F4C);
  if (entry == nullptr) return nullptr;
  auto& l = zwin::kernel::log();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.pending[entry] = zwin::kernel::Pending{io_object, entry_size};
  return entry;
}

void IoWriteErrorLogEntry(PVOID entry) {
  auto& l = zwin::kernel::log();
  zwin::kernel::testing::ErrorLogEntry decoded;
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    auto it = l.pending.find(entry);
    // A pointer that is not pending, such as null, is ignored.
    if (it == l.pending.end()) return;
    decoded = zwin::kernel::decode(it->second, static_cast<const IO_ERROR_LOG_PACKET*>(entry));
    l.pending.erase(it);
    l.written.push_back(decoded);
  }
  ExFreePool(entry);
  // Works on the decoded copy, after the lock is let go, so file output does not hold up other
  // callers.
  zwin::kernel::append_line(decoded);
}

void IoFreeErrorLogEntry(PVOID entry) {
  auto& l = zwin::kernel::log();
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.pending.erase(entry) == 0) return;
  }
  ExFreePool(entry);
}

}  // extern "C"
