// A small board access library for the binding's tests: it exports the
// entries the scanning API binds, under their plain names, and answers from
// the environment so a test can steer it without a board.
//   ACB_STUB_BOARDS  "ENGINE,TYPE,IOBASE(hex),IRQ;..." the configuration
//                    records by index (none past the last: 0x40001001)
// Built a second time with ACB_STUB_WITHOUT_LOAD_FONT, lacking the last
// entry of the binding's table.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#define STUB extern "C" __attribute__((visibility("default"))) uint32_t

namespace {

constexpr uint32_t kNoRecord = 0x40001001u;

// Field `index` of the records text, split at ';'.
std::string record_text(uint32_t index) {
  const char* all = std::getenv("ACB_STUB_BOARDS");
  std::string text = all == nullptr ? "" : all;
  size_t start = 0;
  for (uint32_t i = 0; i < index; ++i) {
    start = text.find(';', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(';', start) - start);
}

// Board memory and task queues, kept while ACB_STUB_MEMORY is set:
// allocations hand out fresh addresses, writes are kept (and traced to
// ACB_STUB_WRITE_TRACE as "board address hex") and read back, task opens
// answer 0x100 + the object, a version query (0x401) to a task is answered
// on the queue named by its first value with the version of
// ACB_STUB_VERSION_<object> (default 1), and the messages of
// ACB_STUB_QUEUE_<board>_<task> ("32 hex digits;..." in board order) wait
// in that task's queue.
bool memory_mode() { return std::getenv("ACB_STUB_MEMORY") != nullptr; }

struct Region {
  uint32_t address;
  std::vector<uint8_t> bytes;
};
std::map<uint32_t, std::vector<Region>> g_memory;  // by board
std::map<uint32_t, uint32_t> g_next;               // next free address by board
std::map<std::pair<uint32_t, uint32_t>, std::deque<std::vector<uint8_t>>> g_queues;

Region* region_at(uint32_t board, uint32_t address) {
  for (Region& r : g_memory[board]) {
    if (address >= r.address && address < r.address + r.bytes.size()) return &r;
  }
  return nullptr;
}

void store(uint32_t board, uint32_t address, const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count;) {
    Region* r = region_at(board, address + i);
    if (r == nullptr) {
      g_memory[board].push_back({address + i, std::vector<uint8_t>(bytes + i, bytes + count)});
      return;
    }
    const uint32_t offset = address + i - r->address;
    const uint32_t n = std::min<uint32_t>(count - i, static_cast<uint32_t>(r->bytes.size()) - offset);
    std::memcpy(r->bytes.data() + offset, bytes + i, n);
    i += n;
  }
}

void load(uint32_t board, uint32_t address, uint8_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count;) {
    Region* r = region_at(board, address + i);
    if (r == nullptr) {
      out[i++] = 0;
      continue;
    }
    const uint32_t offset = address + i - r->address;
    const uint32_t n = std::min<uint32_t>(count - i, static_cast<uint32_t>(r->bytes.size()) - offset);
    std::memcpy(out + i, r->bytes.data() + offset, n);
    i += n;
  }
}

uint8_t hex_byte(const std::string& text, size_t at) { return static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)); }

std::deque<std::vector<uint8_t>>& queue(uint32_t board, uint32_t task) {
  auto& q = g_queues[{board, task}];
  const std::string name = "ACB_STUB_QUEUE_" + std::to_string(board) + "_" + std::to_string(task);
  if (const char* text = std::getenv(name.c_str())) {
    const std::string all = text;
    size_t at = 0;
    while (at + 32 <= all.size()) {
      std::vector<uint8_t> m(16);
      for (int i = 0; i < 16; ++i) m[i] = hex_byte(all, at + 2 * i);
      q.push_back(m);
      at += 33;
    }
    unsetenv(name.c_str());
  }
  return q;
}

uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
bool swapping() { return std::getenv("ACB_STUB_SWAP") != nullptr; }
// A message value as the host wrote it.
uint32_t message_value(const uint8_t* p) { return swapping() ? be32(p) : le32(p); }
void put_value(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(swapping() ? v >> (8 * (bytes - 1 - i)) : v >> (8 * i));
}

// The memory mode's answers; true when the block was answered here.
bool memory_answer(uint32_t board, uint16_t code, uint8_t* pcb) {
  switch (code) {
    case 1: {  // allocate
      uint32_t size = le32(pcb + 40);
      uint32_t& next = g_next[board];
      if (next == 0) next = 0x100000;
      const uint32_t address = next;
      next += (size + 15) / 16 * 16 + 16;
      std::memcpy(pcb + 44, &address, 4);
      return true;
    }
    case 29: {  // task open
      const uint32_t handle = 0x100 + le32(pcb + 40);
      std::memcpy(pcb + 48, &handle, 4);
      return true;
    }
    case 28: {  // send
      const uint32_t task = le32(pcb + 40);
      const uint8_t* m = pcb + 44;
      const uint16_t word = swapping() ? static_cast<uint16_t>((m[0] << 8) | m[1]) : static_cast<uint16_t>(m[0] | (m[1] << 8));
      if (word == 0x401) {
        const std::string name = "ACB_STUB_VERSION_" + std::to_string(task - 0x100);
        const char* v = std::getenv(name.c_str());
        std::vector<uint8_t> reply(16, 0);
        put_value(reply.data(), 0x401, 2);
        put_value(reply.data() + 12, v != nullptr ? static_cast<uint32_t>(std::atoi(v)) : 1, 4);
        g_queues[{board, message_value(m + 4)}].push_back(reply);
      }
      return true;
    }
    case 25:  // wait for a message
    case 26: {  // take a message
      auto& q = queue(board, le32(pcb + 40));
      const size_t flag = code == 26 ? 44 : 68, at = code == 26 ? 48 : 52;
      if (q.empty()) {
        const uint16_t none = code == 26 ? 0 : 1;
        std::memcpy(pcb + flag, &none, 2);
        return true;
      }
      const uint16_t got = code == 26 ? 1 : 0;
      std::memcpy(pcb + flag, &got, 2);
      std::memcpy(pcb + at, q.front().data(), 16);
      q.pop_front();
      return true;
    }
    default:
      return false;
  }
}

// Converts a record as the format says: each count and letter, d four
// bytes and w two bytes reversed, b bytes left.
void swap_record(uint8_t* record, const char* format) {
  size_t at = 0;
  for (const char* f = format; *f != '\0';) {
    int count = 0;
    while (*f >= '0' && *f <= '9') count = count * 10 + (*f++ - '0');
    if (count == 0) count = 1;
    const char kind = *f++;
    const int width = kind == 'd' ? 4 : kind == 'w' ? 2 : 1;
    for (int i = 0; i < count; ++i, at += width) std::reverse(record + at, record + at + width);
  }
}

}  // namespace

STUB AcbResetACBOS(uint32_t board) { return 0x100 + board; }
// ACB_STUB_OPEN_FAIL names an engine whose device does not open.
STUB AcbOpen(const char* engine, uint32_t* board) {
  const char* failing = std::getenv("ACB_STUB_OPEN_FAIL");
  if (failing != nullptr && std::strcmp(failing, engine) == 0) return 0x4000300Eu;
  *board = static_cast<uint32_t>(engine[std::strlen(engine) - 1] - '0');
  return 0;
}
// Board 9 refuses the close.
STUB AcbClose(uint32_t board) { return board == 9 ? 0x4000300Eu : 0; }
// ACB_STUB_SWAP: the board needs the other byte order (and AcbSwap
// converts).
STUB AcbBitByte(uint32_t board, uint8_t* record) {
  std::memset(record, 0, 16);
  record[0] = static_cast<uint8_t>(board + 1);
  if (swapping()) record[10] = 1;
  return 0;
}
extern "C" __attribute__((visibility("default"))) uint8_t* AcbSwap(uint8_t* record, const char* format) {
  if (swapping()) swap_record(record, format);
  return record + 4;
}
// Fills the buffer with the address's low byte; board 8 fails the read.
STUB AcbReadNByte(uint32_t board, uint32_t address, void* buffer, uint32_t count) {
  if (memory_mode()) {
    load(board, address, static_cast<uint8_t*>(buffer), count);
    return 0;
  }
  std::memset(buffer, static_cast<int>(address & 0xFF), count);
  return board == 8 ? 0x40001001u : 0;
}
STUB AcbQReadNByte(uint32_t board, uint32_t address, void* buffer, uint32_t count, uint32_t queue) {
  if (memory_mode()) {
    load(board, address, static_cast<uint8_t*>(buffer), count);
    return 0;
  }
  return queue;
}
// ACB_STUB_WORD (hex) answers every word read, else the address's low word.
STUB AcbReadWord(uint32_t, uint32_t address, uint16_t* word) {
  const char* fixed = std::getenv("ACB_STUB_WORD");
  *word = static_cast<uint16_t>(fixed != nullptr ? std::strtoul(fixed, nullptr, 16) : address);
  return 0;
}
// Rectangles row by row through board memory in memory mode; otherwise the
// sum of the numbers given.
STUB AcbReadImage(uint32_t board, uint32_t address, void* buffer, uint32_t bytesPerRow, uint32_t rows,
                  uint32_t boardPitch, uint32_t hostPitch, uint32_t mode) {
  if (!memory_mode()) return board + address + bytesPerRow + rows + boardPitch + hostPitch + mode;
  for (uint32_t r = 0; r < rows; ++r) {
    load(board, address + r * boardPitch, static_cast<uint8_t*>(buffer) + r * hostPitch, bytesPerRow);
  }
  return 0;
}
STUB AcbWriteNByte(uint32_t board, const void* buffer, uint32_t address, uint32_t count) {
  if (!memory_mode()) return address + count;
  store(board, address, static_cast<const uint8_t*>(buffer), count);
  if (const char* file = std::getenv("ACB_STUB_WRITE_TRACE")) {
    if (FILE* out = std::fopen(file, "ab")) {
      std::fprintf(out, "%u %u ", board, address);
      for (uint32_t i = 0; i < count; ++i) std::fprintf(out, "%02x", static_cast<const uint8_t*>(buffer)[i]);
      std::fprintf(out, "\n");
      std::fclose(out);
    }
  }
  return 0;
}
STUB AcbQWriteNByte(uint32_t, const void*, uint32_t, uint32_t, uint32_t queue) { return queue; }
STUB AcbWriteWord(uint32_t, uint32_t word, uint32_t address) { return (address << 16) | (word & 0xFFFF); }
// Each write is traced to ACB_STUB_IMAGE_TRACE as "board address bytesPerRow
// rows hostPitch boardPitch mode".
STUB AcbWriteImage(uint32_t board, const void* buffer, uint32_t address, uint32_t bytesPerRow, uint32_t rows,
                   uint32_t hostPitch, uint32_t boardPitch, uint32_t mode) {
  if (!memory_mode()) return board + address + bytesPerRow + rows + hostPitch + boardPitch + mode;
  for (uint32_t r = 0; r < rows; ++r) {
    store(board, address + r * boardPitch, static_cast<const uint8_t*>(buffer) + r * hostPitch, bytesPerRow);
  }
  if (const char* file = std::getenv("ACB_STUB_IMAGE_TRACE")) {
    if (FILE* out = std::fopen(file, "ab")) {
      std::fprintf(out, "%u %u %u %u %u %u %u\n", board, address, bytesPerRow, rows, hostPitch, boardPitch, mode);
      std::fclose(out);
    }
  }
  return 0;
}
// The setting NAME_CODE_BOARD, else NAME_CODE, else NAME.
static const char* setting(const char* name, unsigned code, unsigned board) {
  const std::string base = std::string(name) + "_" + std::to_string(code);
  if (const char* value = std::getenv((base + "_" + std::to_string(board)).c_str())) return value;
  if (const char* value = std::getenv(base.c_str())) return value;
  return std::getenv(name);
}

// Command blocks: each issue appends "board timeout code count wait" and the
// parameter bytes in hex to the file ACB_STUB_PCB_TRACE. While
// ACB_STUB_PCB_BUSY counts down, every command but the pause (103) answers
// busy; else the answer bytes of ACB_STUB_PCB_ANSWER ("offset:hex;...") are
// written into the block and ACB_STUB_PCB_STATUS (hex) is the status; both
// may be given per command code and board (ACB_STUB_PCB_ANSWER_56_1).
STUB AcbExecutePCB(uint32_t board, uint8_t* pcb, uint32_t timeout) {
  uint16_t code, count, wait;
  std::memcpy(&code, pcb + 10, 2);
  std::memcpy(&count, pcb + 12, 2);
  std::memcpy(&wait, pcb + 14, 2);
  if (const char* file = std::getenv("ACB_STUB_PCB_TRACE")) {
    if (FILE* out = std::fopen(file, "ab")) {
      std::fprintf(out, "%u %u %u %u %u ", board, timeout, code, count, wait);
      for (uint16_t i = 0; i < count; ++i) std::fprintf(out, "%02x", pcb[40 + i]);
      std::fprintf(out, "\n");
      std::fclose(out);
    }
  }
  if (memory_mode() && setting("ACB_STUB_PCB_STATUS", code, board) == nullptr &&
      setting("ACB_STUB_PCB_ANSWER", code, board) == nullptr && memory_answer(board, code, pcb)) {
    return 0;
  }
  const char* busy = std::getenv("ACB_STUB_PCB_BUSY");
  if (code != 103 && busy != nullptr && std::atoi(busy) > 0) {
    setenv("ACB_STUB_PCB_BUSY", std::to_string(std::atoi(busy) - 1).c_str(), 1);
    return 0x3003101Bu;
  }
  if (const char* answer = setting("ACB_STUB_PCB_ANSWER", code, board)) {
    std::string text = answer;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = std::min(text.find(';', at), text.size());
      const std::string part = text.substr(at, end - at);
      const size_t colon = part.find(':');
      if (colon != std::string::npos) {
        size_t offset = std::stoul(part.substr(0, colon));
        for (size_t i = colon + 1; i + 1 < part.size(); i += 2) {
          pcb[offset++] = static_cast<uint8_t>(std::stoul(part.substr(i, 2), nullptr, 16));
        }
      }
      at = end + 1;
    }
  }
  const char* status = setting("ACB_STUB_PCB_STATUS", code, board);
  return status != nullptr ? static_cast<uint32_t>(std::strtoul(status, nullptr, 16)) : 0;
}
// In memory mode a block is answered (its done word set) once
// ACB_STUB_PCB_DONE is set.
STUB AcbUpdatePCB(uint32_t board, uint8_t* pcb) {
  if (!memory_mode()) return board;
  if (std::getenv("ACB_STUB_PCB_DONE") != nullptr) pcb[36] = 1;
  return 0;
}
STUB AcbGetCFGRecord(uint32_t index, char* engine, uint32_t* values) {
  const std::string record = record_text(index);
  char name[9] = {};
  unsigned type = 0, io = 0;
  int irq = 0;
  if (std::sscanf(record.c_str(), "%8[^,],%u,%x,%d", name, &type, &io, &irq) != 4) return kNoRecord;
  std::memcpy(engine, name, sizeof name);
  // The record's first field stays as the caller had it.
  values[1] = io;
  values[2] = static_cast<uint32_t>(irq);
  values[3] = type;
  return 0;
}
extern "C" __attribute__((visibility("default"))) const char* AcbGlobalError(uint32_t) {
  return "Untranslated Error (0x12345678)";
}
#ifndef ACB_STUB_WITHOUT_LOAD_FONT
// In memory mode each load is traced to ACB_STUB_FONT_TRACE ("board file
// id flag") and answers the next status of ACB_STUB_LOAD_FONT ("hex,hex";
// 0 when none is left).
STUB AcbLoadFont(uint32_t board, const char* file, uint32_t fontId, uint32_t flag) {
  if (!memory_mode()) return (fontId << 16) | flag;
  if (const char* trace = std::getenv("ACB_STUB_FONT_TRACE")) {
    if (FILE* out = std::fopen(trace, "ab")) {
      std::fprintf(out, "%u %s %u %u\n", board, file, fontId, flag);
      std::fclose(out);
    }
  }
  const char* answers = std::getenv("ACB_STUB_LOAD_FONT");
  if (answers == nullptr || *answers == '\0') return 0;
  const std::string all = answers;
  const size_t comma = all.find(',');
  const uint32_t status = static_cast<uint32_t>(std::strtoul(all.substr(0, comma).c_str(), nullptr, 16));
  setenv("ACB_STUB_LOAD_FONT", comma == std::string::npos ? "" : all.substr(comma + 1).c_str(), 1);
  return status;
}
#endif
