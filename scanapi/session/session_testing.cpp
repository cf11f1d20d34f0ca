// The sessions' setting reports for tests: answers a session gives for a
// setting's value in place of its modules' and its table's.

#include "session_testing.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "zrq/testing.h"

namespace zrq::session::testing {
namespace {

using Key = std::pair<HANDLE, DWORD>;

// Holds the reports by pair of session handle and setting id. The mutex guards the map, and both
// writers store the flag while they still hold it, so whoever has the lock sees the two agree.
struct Reports {
  std::mutex mutex;
  std::map<Key, ZRQTestSettingReport> bySetting;
  // Whether any report stands: every read and write of a setting asks, so
  // with none (always, outside tests) the answer costs no lock.
  std::atomic<bool> any{false};
};

Reports& reports() {
  static Reports r;
  return r;
}

// Hands out a copy, so the caller can go on using the report after the lock is dropped, even if
// another thread replaces or erases the entry.
std::optional<ZRQTestSettingReport> report_of(HANDLE session, DWORD id) {
  Reports& r = reports();
  if (!r.any.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.bySetting.find({session, id});
  if (it == r.bySetting.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<ZERR> get_status(HANDLE session, DWORD id, LONG index) {
  // Reports cover index 0 alone; for another index the empty result tells the caller to go on with
  // the session's own answer. The fields bits say which parts of a report count, so one may set a
  // value but no status.
  if (index != 0) return std::nullopt;
  const std::optional<ZRQTestSettingReport> report = report_of(session, id);
  if (!report || (report->fields & ZRQ_TEST_GET_STATUS) == 0) return std::nullopt;
  return static_cast<ZERR>(report->getStatus);
}

void get_value(HANDLE session, DWORD id, LONG index, DWORD size, void* out) {
  if (index != 0 || out == nullptr) return;
  const std::optional<ZRQTestSettingReport> report = report_of(session, id);
  if (!report || (report->fields & ZRQ_TEST_VALUE) == 0) return;
  // Only sizes of 4, 2 and 1 bytes are overwritten, and another size leaves the buffer as the read
  // filled it. Narrow reads keep the low bits: 0x12345 read as a WORD gives 0x2345.
  if (size == sizeof(DWORD)) {
    std::memcpy(out, &report->value, sizeof(DWORD));
  } else if (size == sizeof(WORD)) {
    const WORD word = static_cast<WORD>(report->value);
    std::memcpy(out, &word, sizeof word);
  } else if (size == sizeof(BYTE)) {
    *static_cast<BYTE*>(out) = static_cast<BYTE>(report->value);
  }
}

std::optional<ZERR> set_status(HANDLE session, DWORD id, LONG index) {
  if (index != 0) return std::nullopt;
  const std::optional<ZRQTestSettingReport> report = report_of(session, id);
  if (!report || (report->fields & ZRQ_TEST_SET_STATUS) == 0) return std::nullopt;
  return static_cast<ZERR>(report->setStatus);
}

void forget(HANDLE session) {
  Reports& r = reports();
  if (!r.any.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(r.mutex);
  // Drops the session's reports for every id; a later session that got the same handle value would
  // otherwise meet them.
  std::erase_if(r.bySetting, [session](const auto& entry) { return entry.first.first == session; });
  r.any.store(!r.bySetting.empty(), std::memory_order_release);
}

}  // namespace zrq::session::testing

ZRQAPI void WINAPI zrq_test_setting_report(HANDLE session, DWORD id, const ZRQTestSettingReport* report) {
  auto& r = zrq::session::testing::reports();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Session 0 is tested first, so it clears all reports whatever id and report hold. A null report
  // removes just one entry.
  if (session == 0) {
    r.bySetting.clear();
  } else if (report == nullptr) {
    r.bySetting.erase({session, id});
  } else {
    r.bySetting[{session, id}] = *report;
  }
  r.any.store(!r.bySetting.empty(), std::memory_order_release);
}
