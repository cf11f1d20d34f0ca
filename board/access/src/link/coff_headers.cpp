// Reading the file header, the optional header and the section headers.

#include "coff_headers.h"

#include <cstring>
#include <new>

namespace acbaccess::coff {
namespace {

bool known_target(uint16_t magic) { return magic == kTargetBitAddressed || magic == kTargetBytes; }

uint16_t swap16(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

SectionHeader parse_section(const uint8_t* p, ByteOrder order) {
  SectionHeader s;
  // Copies all 8 name bytes. The ninth byte of the zeroed array stays 0, so even a full-length
  // name is terminated for the strcmp in named().
  std::memcpy(s.name, p, 8);
  s.physical = order.u32(p + 8);
  s.virtual_address = order.u32(p + 12);
  s.size = order.u32(p + 16);
  s.raw_data = order.u32(p + 20);
  s.relocations = order.u32(p + 24);
  s.line_numbers = order.u32(p + 28);
  s.relocation_count = order.u16(p + 32);
  s.line_count = order.u16(p + 34);
  s.flags = order.u16(p + 36);
  s.reserved = p[38];
  s.page = p[39];
  return s;
}

}  // namespace

// On failure the headers may be partly filled, so callers must use them only after a 0 status.
// Room for the sections can also throw bad_alloc, which is left to the caller to catch.
AcbStatus read_headers(ObjectSource& file, ObjectHeaders* h) {
  uint8_t raw[kFileHeaderBytes];
  if (!file.read(0, raw, sizeof raw)) return kStatusInvalidObject;
  ByteOrder host{false};
  uint16_t magic = host.u16(raw);
  h->swapped = false;
  if (!known_target(magic)) {
    // A magic known only after swapping reveals the other byte order: bytes 01 7A read as 0x7A01
    // and swap to 0x017A.
    if (!known_target(swap16(magic))) return kStatusInvalidObject;
    h->swapped = true;
  }
  ByteOrder order = h->fields();
  FileHeader& f = h->file;
  f.magic = order.u16(raw);
  f.sections = order.u16(raw + 2);
  f.time_stamp = order.u32(raw + 4);
  f.symbol_table = order.u32(raw + 8);
  f.symbols = order.u32(raw + 12);
  f.optional_bytes = order.u16(raw + 16);
  f.flags = order.u16(raw + 18);
  // The byte order of section contents comes from this flag, independently of the header fields'
  // order.
  h->big_endian = (f.flags & kFlagBigEndian) != 0;

  h->has_entry = false;
  h->entry = 0;
  // Only a 28-byte optional header is parsed for an entry point. One of another size is skipped,
  // since the section headers' offset counts its bytes anyway.
  if (f.optional_bytes == kOptionalHeaderBytes) {
    uint8_t opt[kOptionalHeaderBytes];
    if (!file.read(kFileHeaderBytes, opt, sizeof opt)) return kStatusInvalidObject;
    h->has_entry = true;
    h->entry = order.u32(opt + 16);
  }

  // With a 28-byte optional header the section headers start at 48, so three of them need a file
  // of at least 168 bytes.
  uint64_t at = uint64_t{kFileHeaderBytes} + f.optional_bytes;
  // Every header must lie inside the file before any room is taken for it.
  if (at + uint64_t{f.sections} * kSectionHeaderBytes > file.size()) return kStatusInvalidObject;
  h->sections.clear();
  h->sections.reserve(f.sections);
  for (uint32_t i = 0; i < f.sections; ++i, at += kSectionHeaderBytes) {
    uint8_t sh[kSectionHeaderBytes];
    if (!file.read(at, sh, sizeof sh)) return kStatusInvalidObject;
    h->sections.push_back(parse_section(sh, order));
  }
  return 0;
}

}  // namespace acbaccess::coff
