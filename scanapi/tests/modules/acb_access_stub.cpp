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
STUB AcbOpen(const char* engine, uint32_t* board) {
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
STUB AcbWriteWord(uint32_t, uint32_t value, uint32_t address) { return (address << 16) | (value & 0xFFFF); }
STUB AcbWriteImage(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h) {
  return a * b + c + d + e + f + g + h;
}
STUB AcbExecutePCB(uint32_t, uint8_t*, uint32_t timeout) { return timeout; }
STUB AcbUpdatePCB(uint32_t board, uint8_t*) { return board; }
STUB AcbGetCFGRecord(uint32_t index, char* engine, uint32_t* values) {
  const std::string record = record_text(index);
  char name[9] = {};
  unsigned type = 0, io = 0;
  int irq = 0;
  if (std::sscanf(record.c_str(), "%8[^,],%u,%x,%d", name, &type, &io, &irq) != 4) return kNoRecord;
  std::memcpy(engine, name, sizeof name);
  // values[0] is the board field, which the call leaves as it was.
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
