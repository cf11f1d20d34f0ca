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
STUB AcbBitByte(uint32_t board, uint8_t* record) {
  std::memset(record, 0, 16);
  record[0] = static_cast<uint8_t>(board + 1);
  return 0;
}
extern "C" __attribute__((visibility("default"))) uint8_t* AcbSwap(uint8_t* record, const char*) { return record + 4; }
// Fills the buffer with the address's low byte; board 8 fails the read.
STUB AcbReadNByte(uint32_t board, uint32_t address, void* buffer, uint32_t count) {
  std::memset(buffer, static_cast<int>(address & 0xFF), count);
  return board == 8 ? 0x40001001u : 0;
}
STUB AcbQReadNByte(uint32_t, uint32_t, void*, uint32_t, uint32_t queue) { return queue; }
// ACB_STUB_WORD (hex) answers every word read, else the address's low word.
STUB AcbReadWord(uint32_t, uint32_t address, uint16_t* word) {
  const char* fixed = std::getenv("ACB_STUB_WORD");
  *word = static_cast<uint16_t>(fixed != nullptr ? std::strtoul(fixed, nullptr, 16) : address);
  return 0;
}
STUB AcbReadImage(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h) {
  return a + b + c + d + e + f + g + h;
}
STUB AcbWriteNByte(uint32_t, const void*, uint32_t address, uint32_t count) { return address + count; }
STUB AcbQWriteNByte(uint32_t, const void*, uint32_t, uint32_t, uint32_t queue) { return queue; }
STUB AcbWriteWord(uint32_t, uint32_t word, uint32_t address) { return (address << 16) | (word & 0xFFFF); }
STUB AcbWriteImage(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h) {
  return a * b + c + d + e + f + g + h;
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
STUB AcbUpdatePCB(uint32_t board, uint8_t*) { return board; }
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
STUB AcbLoadFont(uint32_t, const char*, uint32_t fontId, uint32_t flag) { return (fontId << 16) | flag; }
#endif
