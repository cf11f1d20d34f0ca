// The object file writer: file header, optional header, section headers,
// raw data, relocation entries, symbols and an empty string table.

#include "coffwrite/coff_writer.h"

#include <algorithm>
#include <cstring>

namespace coffwrite {
namespace {

// Turns an Object into file bytes in two passes: the first adds up sizes to fix where raw data,
// relocations and symbols will lie, the second appends the parts in that same order through Out.
// Offsets are not patched afterwards, so both passes must agree on sizes and on which sections
// carry data. The byte order given to Out governs the numeric fields; section contents go out
// exactly as supplied.
constexpr uint32_t kFileHeader = 20;
constexpr uint32_t kOptionalHeader = 28;
constexpr uint32_t kSectionHeader = 40;
constexpr uint32_t kRelocation = 10;
constexpr uint32_t kSymbol = 18;
constexpr uint16_t kBigEndianFlag = 0x0200;

class Out {
 public:
  explicit Out(bool big) : big_(big) {}
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    if (big_) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
    else { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
  }
  void u32(uint32_t v) {
    if (big_) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); }
    else { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
  }
  // Longer names are cut at eight characters, and one of exactly eight has no terminating zero.
  void name(const std::string& n) {
    for (size_t i = 0; i < 8; ++i) u8(i < n.size() ? uint8_t(n[i]) : 0);
  }
  void raw(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  bool big_;
  std::vector<uint8_t> bytes_;
};

// An explicit size wins; otherwise 96 data bytes count as 768 for the bit-addressed target and as
// 96 for the other.
uint32_t size_of(const Object& o, const Section& s) {
  if (s.size != 0) return s.size;
  return static_cast<uint32_t>(s.data.size()) * (o.target == kTargetBitAddressed ? 8 : 1);
}

}  // namespace

std::vector<uint8_t> write_object(const Object& o) {
  uint32_t at = kFileHeader + (o.optional_header ? kOptionalHeader : 0) +
                kSectionHeader * static_cast<uint32_t>(o.sections.size());
  std::vector<uint32_t> raw_at, reloc_at;
  for (const Section& s : o.sections) {
    // With six sections and the optional header, raw data starts at 20 + 28 + 240 = 288; a section
    // with nothing stored gets offset 0.
    raw_at.push_back(s.raw && !s.data.empty() ? at : 0);
    if (s.raw) at += static_cast<uint32_t>(s.data.size());
  }
  for (const Section& s : o.sections) {
    reloc_at.push_back(s.relocations.empty() ? 0 : at);
    at += kRelocation * static_cast<uint32_t>(s.relocations.size());
  }
  uint32_t symbol_entries = 0;
  // Auxiliary entries count as entries of their own in the header's total.
  for (const Symbol& sym : o.symbols) symbol_entries += 1 + sym.aux;

  Out out(o.swapped);
  out.u16(o.target);
  out.u16(static_cast<uint16_t>(o.sections.size()));
  out.u32(0);
  out.u32(o.symbols.empty() ? 0 : at);
  out.u32(symbol_entries);
  out.u16(o.optional_header ? kOptionalHeader : 0);
  out.u16(o.big_endian ? kBigEndianFlag : 0);
  if (o.optional_header) {
    out.u16(0x0108);
    out.u16(1);
    for (int i = 0; i < 3; ++i) out.u32(0);
    out.u32(o.entry);
    out.u32(0);
    out.u32(0);
  }
  for (size_t i = 0; i < o.sections.size(); ++i) {
    const Section& s = o.sections[i];
    out.name(s.name);
    out.u32(s.physical);
    out.u32(s.virtual_address);
    out.u32(size_of(o, s));
    out.u32(raw_at[i]);
    out.u32(reloc_at[i]);
    out.u32(0);
    out.u16(static_cast<uint16_t>(s.relocations.size()));
    out.u16(0);
    out.u16(s.flags);
    out.u8(0);
    out.u8(0);
  }
  for (const Section& s : o.sections)
    if (s.raw) out.raw(s.data);
  for (const Section& s : o.sections) {
    for (const Relocation& r : s.relocations) {
      out.u32(r.address);
      // Written as single bytes so that 0xFFFF comes first in either byte order.
      if (r.section_self) {
        out.u8(0xFF);
        out.u8(0xFF);
        out.u16(0);
      } else {
        out.u32(r.symbol);
      }
      out.u16(r.type);
    }
  }
  for (const Symbol& sym : o.symbols) {
    out.name(sym.name);
    out.u32(sym.value);
    out.u16(static_cast<uint16_t>(sym.section));
    out.u16(0);
    out.u8(sym.storage_class);
    out.u8(sym.aux);
    for (int a = 0; a < sym.aux; ++a)
      for (uint32_t b = 0; b < kSymbol; ++b) out.u8(0);
  }
  out.u32(4);  // the string table: its own size only
  // Since bytes() returns a reference, leaving out the move would copy the whole buffer.
  return std::move(out.bytes());
}

// Counts are in 16-bit words, so four bytes give a count of 2. An empty record would write the
// zero that ends the list, and an odd length would shift everything after it.
std::vector<uint8_t> init_records(const std::vector<InitRecord>& records, bool big_endian) {
  Out out(big_endian);
  for (const InitRecord& r : records) {
    out.u16(static_cast<uint16_t>(r.bytes.size() / 2));
    out.u32(r.destination);
    out.raw(r.bytes);
  }
  out.u16(0);
  return std::move(out.bytes());
}

}  // namespace coffwrite
