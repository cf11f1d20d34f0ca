#pragma once
// Writes object files for the board's two processors (the bit-addressed one,
// target 0x0090, and the byte-addressed one, target 0x017A), in either byte
// order, with sections, relocation entries, symbols, autoinitialisation
// records and uninitialised data; and the other files the board takes: font
// files, programmable-logic bit files and an image of the board OS.

#include <cstdint>
#include <string>
#include <vector>

namespace coffwrite {

inline constexpr uint16_t kTargetBitAddressed = 0x0090;
inline constexpr uint16_t kTargetBytes = 0x017A;

inline constexpr uint16_t kDummy = 0x01;
inline constexpr uint16_t kNoLoad = 0x02;
inline constexpr uint16_t kCopy = 0x10;
inline constexpr uint16_t kText = 0x20;
inline constexpr uint16_t kData = 0x40;
inline constexpr uint16_t kBss = 0x80;

struct Relocation {
  uint32_t address = 0;  // bit address (0x0090) or byte offset in the section (0x017A)
  uint32_t symbol = 0;
  uint16_t type = 0;
  bool section_self = false;  // the index field starts with 0xFFFF
};

struct Section {
  std::string name;  // at most 8 characters
  uint32_t physical = 0;
  uint32_t virtual_address = 0;
  uint32_t size = 0;  // address units; 0 takes the data's size
  std::vector<uint8_t> data;
  bool raw = true;  // false: no raw data (uninitialised)
  std::vector<Relocation> relocations;
  uint16_t flags = kText;
};

struct Symbol {
  std::string name;
  uint32_t value = 0;
  int16_t section = 0;  // 1-based; 0 absolute, negative special
  uint8_t storage_class = 2;
  uint8_t aux = 0;  // auxiliary entries that follow (written as zeros)
};

struct Object {
  uint16_t target = kTargetBytes;
  bool swapped = false;     // header fields big-endian (the other order than the host's)
  bool big_endian = false;  // section contents big-endian (header flag 0x0200)
  bool optional_header = true;
  uint32_t entry = 0;
  std::vector<Section> sections;
  std::vector<Symbol> symbols;
};

// The object file's bytes.
std::vector<uint8_t> write_object(const Object& object);

// A section's contents as autoinitialisation records: each record copies
// its words (given as bytes, an even count) to a board address; a zero count
// ends them.
struct InitRecord {
  uint32_t destination = 0;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> init_records(const std::vector<InitRecord>& records, bool big_endian);

// A small byte-addressed object file: one ".text" section of `code_bytes`
// bytes counting up from a seed, with its entry symbol.
std::vector<uint8_t> code_object(uint8_t seed, size_t code_bytes = 96);

// A font file: the 60-byte header (magic 0xABCD, the image's whole length)
// and a body of `length` - 60 bytes from a seed.
std::vector<uint8_t> font_file(uint32_t length, uint8_t seed);
// A programmable-logic bit file of `bytes` bytes from a seed.
std::vector<uint8_t> lca_file(size_t bytes, uint8_t seed);

// The board OS image (target 0x017A, big-endian contents): relocatable code
// and data in sections 0 to 4 and, in section 5 at a fixed board address,
// the SCB with the OS version and the addresses of the options block, HCB
// and HRB, each with its mark, so the board is loaded once the image is.
struct OsImageLayout {
  uint32_t scb = 0x40000400;
  uint32_t options = 0x40000430;
  uint32_t hcb = 0x40000440;
  uint32_t hrb = 0x40000520;
};
Object os_image(uint16_t version, const OsImageLayout& layout = {});

// The onboard diagnostic program of the older boards (target 0x0090): code
// at address 0 that begins with the program's marker, by which the board
// finds the program when it starts.
inline constexpr char kDiagMarker[] = "ZVDIAGPG";
Object diag_program();

// Writes bytes to a host file; false when it cannot be written.
bool save(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace coffwrite
