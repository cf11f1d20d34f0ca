// The board's task objects: opening them, their mailboxes, the messages
// the host sends them, version replies, fonts, and the byte layouts of
// messages and page records.

#include "acbboard/tasks.h"
#include "board_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace acbboard {
namespace {


OsAnswer status_answer(uint32_t status) {
  OsAnswer a;
  a.status = status;
  return a;
}

// The objects there are, and the version each answers with by default.
constexpr std::array<uint32_t, 12> kObjects{kTaskScan,   kTaskRotate, kTaskCompress,  kTaskScale,
                                            kTaskDecompress, kTaskBarcode, kTaskDeskew, kTaskPatch,
                                            kTaskOutput, kTaskOutputSecond, kTaskScannerControl, kTaskHostMailbox};
static_assert(kObjects.size() == 12);

constexpr uint16_t kFontRegistrationBase = 0x0A00;

// These codes all lead to serve(); one added here needs a case there, or it answers
// kOsUnknownCommand.
constexpr uint16_t kTaskCommands[] = {kCmdWaitMessage, kCmdGetMessage,   kCmdSendMessage,
                                      kCmdTaskOpen,    kCmdTaskClose,    kCmdQueueCount,
                                      kCmdFontRegister, kCmdFontRelease, kCmdEndJob};
static_assert(std::size(kTaskCommands) == 9);

// Resolution codes of the scanner and paper sizes (hundredths of an inch)
// by the paper size bit.
struct DpiRow {
  uint32_t code, dpi;
};
// Each code is a single bit. The search runs from the lowest, so a value of 0x28 with bits 8 and
// 32 set gives 200 dpi.
constexpr DpiRow kDpiRows[] = {{1, 75}, {2, 100}, {4, 150}, {8, 200}, {16, 240}, {32, 300}, {64, 400}, {128, 600}};
static_assert(std::size(kDpiRows) == 8);
struct PaperRow {
  uint32_t bit, width, height;
};
constexpr PaperRow kPaperRows[] = {{0x1, 850, 1100}, {0x2, 850, 1400}, {0x4, 827, 1169}, {0x8, 583, 827},
                                   {0x10, 1100, 1700}, {0x20, 717, 1012}};
static_assert(std::size(kPaperRows) == 6);

}  // namespace

// Sixteen bytes, big-endian, at the offsets message_from() reads; the two must change together.
std::vector<uint8_t> message_bytes(const TaskMessage& m) {
  std::vector<uint8_t> out(kMessageBytes);
  put_be16(out.data(), m.word);
  put_be16(out.data() + 2, m.sub);
  put_be32(out.data() + 4, m.first);
  put_be32(out.data() + 8, m.second);
  put_be32(out.data() + 12, m.third);
  return out;
}

TaskMessage message_from(const uint8_t* p) {
  return {be16(p), be16(p + 2), be32(p + 4), be32(p + 8), be32(p + 12)};
}

// Bytes between the listed fields stay zero. page_record_from() reads the same offsets, so a field
// moved here must move there too.
std::vector<uint8_t> page_record_bytes(const PageRecord& r) {
  std::vector<uint8_t> out(kPageRecordBytes, 0);
  uint8_t* p = out.data();
  put_be32(p, r.count);
  put_be32(p + 4, r.data);
  put_be16(p + 8, r.line_pixels);
  put_be16(p + 10, r.width);
  put_be16(p + 12, r.height);
  for (int i = 0; i < 4; ++i) put_be16(p + 16 + 2 * i, r.window[i]);
  put_be16(p + 24, r.format);
  put_be16(p + 26, r.kind);
  put_be16(p + 28, r.references);
  put_be32(p + 32, r.flags);
  put_be16(p + 36, r.x_dpi);
  put_be16(p + 38, r.y_dpi);
  put_be16(p + 44, r.side);
  put_be16(p + 48, r.bits);
  put_be16(p + 50, r.samples);
  put_be16(p + 52, static_cast<uint16_t>(r.skew));
  put_be16(p + 54, r.results);
  put_be32(p + 56, r.result_list);
  put_be32(p + 60, r.learn_record);
  put_be32(p + 72, r.document);
  put_be32(p + 76, r.roll);
  // One byte less than the field is copied at most, 79 of 80 here and 44 of 45 below, so a zero
  // byte always ends the text.
  std::memcpy(p + 80, r.endorser.data(), std::min<size_t>(r.endorser.size(), 79));
  std::memcpy(p + 160, r.image_address.data(), std::min<size_t>(r.image_address.size(), 44));
  return out;
}

PageRecord page_record_from(const uint8_t* p) {
  PageRecord r;
  r.count = be32(p);
  r.data = be32(p + 4);
  r.line_pixels = be16(p + 8);
  r.width = be16(p + 10);
  r.height = be16(p + 12);
  for (int i = 0; i < 4; ++i) r.window[i] = be16(p + 16 + 2 * i);
  r.format = be16(p + 24);
  r.kind = be16(p + 26);
  r.references = be16(p + 28);
  r.flags = be32(p + 32);
  r.x_dpi = be16(p + 36);
  r.y_dpi = be16(p + 38);
  r.side = be16(p + 44);
  r.bits = be16(p + 48);
  r.samples = be16(p + 50);
  // The sign comes back through the cast: a skew of -3 is stored as 0xFFFD and read as -3 again.
  r.skew = static_cast<int16_t>(be16(p + 52));
  r.results = be16(p + 54);
  r.result_list = be32(p + 56);
  r.learn_record = be32(p + 60);
  r.document = be32(p + 72);
  r.roll = be32(p + 76);
  // The length is bounded by the field, so a record whose text lacks its closing zero is read no
  // further than the field's end.
  r.endorser.assign(reinterpret_cast<const char*>(p + 80), strnlen(reinterpret_cast<const char*>(p + 80), 80));
  r.image_address.assign(reinterpret_cast<const char*>(p + 160), strnlen(reinterpret_cast<const char*>(p + 160), 45));
  return r;
}

ScanShape shape_from_scanner(ScannerStandIn& scanner) {
  ScanShape shape;
  // When no known resolution bit is set, the dpi that ScanShape starts with stays.
  const uint32_t code = scanner.item(1).value;
  for (const DpiRow& row : kDpiRows) {
    if (code & row.code) {
      shape.dpi = row.dpi;
      break;
    }
  }
  const uint32_t paper = scanner.item(2).value;
  // The first row, 8.5 by 11 inches, stands when no known paper bit is set.
  PaperRow size = kPaperRows[0];
  for (const PaperRow& row : kPaperRows) {
    if (paper & row.bit) {
      size = row;
      break;
    }
  }
  // Hundredths of an inch times dpi, rounded down: 850 by 1100 at 200 dpi gives 1700 by 2200
  // pixels, and 827 at 75 dpi gives 620.
  shape.width = size.width * shape.dpi / 100;
  shape.height = size.height * shape.dpi / 100;
  const uint32_t bits = scanner.item(351).value;
  shape.bits = (bits == 4 || bits == 8) ? 8 : 1;  // 4-bit scans are delivered in 8 bits
  shape.samples = scanner.item(352).value == 4 ? 3 : 1;
  // Three samples force 8 bits each, whatever item 351 said.
  if (shape.samples == 3) shape.bits = 8;
  return shape;
}

BoardTasks::BoardTasks(Board& board, StandInOs& os, ScannerStandIn* scanner, PageStack& stack)
    : board_(board), os_(os), scanner_(scanner), stack_(stack) {
  for (uint32_t object : kObjects) {
    // The lookup alone creates the empty mailbox. The keys of mailboxes_ are from then on the list
    // of objects that exist, which opening and object_of() go by.
    mailboxes_[object];
    // Objects above kTaskPatch get no version, so a version request to them is not answered unless
    // set_version() gives them one.
    if (object <= kTaskPatch) versions_[object] = static_cast<uint16_t>(0x0100 + object);
  }
  // The handlers hold a bare this and are registered under it for the destructor to remove; these
  // tasks must therefore be destroyed before the OS.
  for (uint16_t code : kTaskCommands) os.set_command(code, [this](const OsCommand& c) { return serve(c); }, this);
}

BoardTasks::~BoardTasks() { os_.remove_commands_of(this); }

// Version 0 silences the object: send() then leaves the version request in the object's own
// mailbox.
void BoardTasks::set_version(uint32_t object, uint16_t version) {
  std::lock_guard<std::mutex> lock(mutex_);
  versions_[object] = version;
}

void BoardTasks::set_shape(const ScanShape& shape) {
  std::lock_guard<std::mutex> lock(mutex_);
  shape_ = shape;
}

void BoardTasks::set_pace(uint32_t sheets_per_minute) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Microseconds between sheets: 30 sheets a minute gives 2000000. A pace of 0 must not reach the
  // division and is stored as 0.
  pace_us_ = sheets_per_minute == 0 ? 0 : 60000000u / sheets_per_minute;
}

void BoardTasks::set_stall_at_sheet(uint32_t sheet) {
  std::lock_guard<std::mutex> lock(mutex_);
  stall_sheet_ = sheet;
}

// A copy for looking only: nothing is taken out and the scanner does not move on. An unknown
// object looks like an empty mailbox.
std::vector<TaskMessage> BoardTasks::mailbox(uint32_t object) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = mailboxes_.find(object);
  if (it == mailboxes_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

uint32_t BoardTasks::sides_delivered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return job_.delivered;
}

bool BoardTasks::job_running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return job_.running;
}

// The upper half must be the handles' common mark and the lower half an existing object. Handles
// come from the host, so every one passes through here before its mailbox is touched.
std::optional<uint32_t> BoardTasks::object_of(uint32_t handle) const {
  if ((handle & 0xFFFF0000u) != handle_of(0)) return std::nullopt;
  uint32_t object = handle & 0xFFFF;
  if (!mailboxes_.contains(object)) return std::nullopt;
  return object;
}

// Needs mutex_ held and an existing object; an unknown number would create a mailbox and so make
// that object openable.
void BoardTasks::post(uint32_t object, const TaskMessage& m) { mailboxes_[object].push_back(m); }

// The status travels in the message's second long field, with the first and third zero.
void BoardTasks::post_status(uint32_t status) { post(kTaskOutput, {kMsgStatus, 0, 0, status, 0}); }

std::optional<OsAnswer> BoardTasks::serve(const OsCommand& c) {
  // Held for the whole command; send(), take() and post() count on it and do not lock themselves.
  std::lock_guard<std::mutex> lock(mutex_);
  // A poll is when the board's scanner moves on.
  if (c.code == kCmdWaitMessage || c.code == kCmdGetMessage || c.code == kCmdQueueCount) pump();
  // On a poll the pump has already run, so a message it has just posted can be taken by this same
  // command.
  switch (c.code) {
    case kCmdTaskOpen: {
      // Objects are opened, never created: one handle each.
      if (!mailboxes_.contains(c.parameter(0))) return status_answer(kOsBadParameter);
      OsAnswer a;
      a.data.assign(8, 0);
      // The handle sits in the second dword, after four zero bytes. It depends only on the object,
      // so opening twice gives the same handle.
      put_dword(a.data, 4, handle_of(c.parameter(0)));
      return a;
    }
    case kCmdTaskClose:
      // Closing only checks the handle: the mailbox keeps its messages and the handle goes on
      // working.
      return status_answer(object_of(c.parameter(0)) ? 0 : kOsBadParameter);
    case kCmdSendMessage:
      return send(c);
    case kCmdGetMessage:
      return take(c, false);
    case kCmdWaitMessage:
      return take(c, true);
    case kCmdQueueCount: {
      // Page requests still waiting for the scanner.
      OsAnswer a;
      a.data.assign(4, 0);
      put_dword(a.data, 0, static_cast<uint32_t>(std::min<size_t>(requests_.size(), 0xFFFF)));
      return a;
    }
    case kCmdFontRegister: {
      OsAnswer a;
      a.data.assign(4, 0);
      // The handle is made from the low byte alone, so 5 gives 0x0A05. Nothing is stored, which is
      // why a release has nothing to look up.
      put_dword(a.data, 0, kFontRegistrationBase + (c.parameter(0) & 0xFF));
      return a;
    }
    case kCmdFontRelease:
      return OsAnswer{};
    case kCmdEndJob:
      end_job();
      return OsAnswer{};
  }
  return status_answer(kOsUnknownCommand);
}

OsAnswer BoardTasks::send(const OsCommand& c) {
  std::optional<uint32_t> object = object_of(c.parameter(0));
  // The parameters are the 4-byte handle and then the 16-byte message, so fewer than 20 bytes are
  // refused before message_from() reads them.
  if (!object || c.parameters.size() < 4 + kMessageBytes) return status_answer(kOsBadParameter);
  const TaskMessage m = message_from(c.parameters.data() + 4);
  if (m.word == kMsgVersion && m.sub == kMsgVersionSub) {
    uint16_t version = versions_.contains(*object) ? versions_[*object] : 0;
    // The request names its reply mailbox by a handle in its second long field. The version comes
    // back there in the third, not in this command's answer.
    std::optional<uint32_t> reply = object_of(m.second);
    if (version != 0 && reply) {
      post(*reply, {kMsgVersion, kMsgVersionSub, 0, 0, version});
    } else {
      post(*object, m);  // nobody takes it: it stays in the task's mailbox
    }
    return OsAnswer{};
  }
  if (*object == kTaskScan && m.word == kMsgStart) {
    start_job(m.first);
  } else if (*object == kTaskScannerControl && m.word == kMsgStart) {
    page_request(m);
  } else if (*object == kTaskScannerControl && m.word == kMsgEnd) {
    end_job();
  } else if (*object == kTaskDecompress && m.word == kMsgStart) {
    disk_block(m);
  }
  // Messages that match no case are accepted and dropped, not queued in the object's mailbox.
  return OsAnswer{};
}

// Command 26 answers a presence word and the message after it; command 25
// answers the message and a word that is 0 when there was one.
OsAnswer BoardTasks::take(const OsCommand& c, bool wait_form) {
  std::optional<uint32_t> object = object_of(c.parameter(0));
  if (!object) return status_answer(kOsBadParameter);
  OsAnswer a;
  std::deque<TaskMessage>& box = mailboxes_[*object];
  // An empty mailbox gives sixteen zero bytes, so both forms answer 20 bytes either way.
  std::vector<uint8_t> bytes = box.empty() ? std::vector<uint8_t>(kMessageBytes, 0) : message_bytes(box.front());
  // The wait form does not block: with no message it answers at once with byte 16 set to 1, and
  // the host has to ask again.
  if (wait_form) {
    a.data = bytes;
    a.data.resize(20, 0);
    a.data[16] = box.empty() ? 1 : 0;
  } else {
    a.data.assign(4, 0);
    a.data[0] = box.empty() ? 0 : 1;
    a.data.insert(a.data.end(), bytes.begin(), bytes.end());
  }
  // Taken out last, because the flags above test whether the box is empty; popping a lone message
  // first would report it as missing.
  if (!box.empty()) box.pop_front();
  return a;
}

}  // namespace acbboard
