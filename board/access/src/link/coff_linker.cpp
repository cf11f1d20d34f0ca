// Linking an object file into board memory: symbols, sections in chunks,
// relocation entries applied as they fall into a chunk, autoinitialisation
// records, and the size query.

#include "coff_linker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "coff_headers.h"
#include "coff_relocate.h"

namespace acbaccess::coff {
namespace {

constexpr uint32_t kSectionSelf = 0xFFFF;
constexpr uint32_t kSizeSpare = 32;
// Symbol table entries read at a time.
constexpr uint64_t kSymbolBlock = 16384;
// A section's relocation entries read at a time: a block of the entries
// is read once rather than an entry at a time between the section's reads.
constexpr uint32_t kRelocationBlock = 512;

bool kept_class(uint8_t storage_class) {
  switch (storage_class) {
    case 2: case 3: case 5: case 6: case 100: case 101: return true;
    default: return false;
  }
}

// The ".cinit" and ".bss" sections of a file, when it has them (else the
// section count).
struct SectionRoles {
  size_t cinit;
  size_t bss;
};

SectionRoles roles_of(const ObjectHeaders& h) {
  SectionRoles roles{h.sections.size(), h.sections.size()};
  for (size_t i = 0; i < h.sections.size(); ++i) {
    const SectionHeader& s = h.sections[i];
    if ((s.flags & kSectionCopy) && s.named(".cinit")) roles.cinit = i;
    if ((s.flags & kSectionBss) && s.named(".bss")) roles.bss = i;
  }
  return roles;
}

// Whether the linker writes a section to the board at its own address (the
// ".cinit" records write where they say instead).
bool written_section(const ObjectHeaders& h, const SectionRoles& roles, size_t i) {
  const SectionHeader& s = h.sections[i];
  if (!(s.flags & (kSectionText | kSectionData | kSectionBss))) return false;
  return (s.raw_data != 0 || i == roles.bss) && s.size != 0 && !(s.flags & (kSectionDummy | kSectionNoLoad)) &&
         i != roles.cinit;
}

struct Symbol {
  uint32_t index;
  int16_t section;
  uint32_t value;
};

struct Relocation {
  uint32_t address;
  uint32_t symbol;
  bool section_self;  // the index's first two bytes are 0xFFFF
  uint16_t type;
};

class Linker {
 public:
  Linker(ObjectSource& file, LinkTarget& board, LoaderText& text) : file_(file), board_(board), text_(text) {}

  AcbStatus run(uint32_t load_address, bool os_load, LinkResult* result, const MemoryBlock* block) {
    if (AcbStatus s = read_headers(file_, &h_)) return s;
    set_amounts(load_address, os_load);
    say_format();
    if (block != nullptr) block_ = *block;
    if (AcbStatus s = check_sections()) return s;
    if (relocating_) {
      if (AcbStatus s = read_symbols()) return s;
    }
    AcbStatus s = load_sections();
    if (s == 0 && result != nullptr) *result = LinkResult{entry_, h_.file.magic};
    return s;
  }

 private:
  // ---- headers and symbols ----
  void set_amounts(uint32_t load_address, bool os_load) {
    size_t n = h_.sections.size();
    amounts_.assign(n, load_address);
    const SectionRoles roles = roles_of(h_);
    cinit_ = roles.cinit;
    bss_ = roles.bss;
    if (os_load) {
      // The board OS's fixed-address sections stay where the file puts them.
      for (size_t fixed : h_.bit_addressed() ? std::vector<size_t>{2, 3} : std::vector<size_t>{5})
        if (fixed < n) amounts_[fixed] = 0;
    }
    relocating_ = std::any_of(amounts_.begin(), amounts_.end(), [](uint32_t a) { return a != 0; });
    entry_ = h_.entry;
  }

  // Every section lies where it may be written before the first write, so
  // a file that would reach past its memory changes nothing.
  AcbStatus check_sections() {
    const SectionRoles roles{cinit_, bss_};
    for (size_t i = 0; i < h_.sections.size(); ++i) {
      if (!written_section(h_, roles, i)) continue;
      const SectionHeader& s = h_.sections[i];
      if (!may_write(uint64_t{amounts_[i]} + s.virtual_address, h_.bytes(s))) {
        text_.say("\n>> <%s> lies outside the object's memory\n", s.name);
        return kStatusInvalidObject;
      }
    }
    return 0;
  }

  // Whether `count` bytes may go to the board at `address`: inside the
  // 32-bit address space (no wrap to low memory) and inside the block.
  bool may_write(uint64_t address, uint32_t count) const {
    const uint64_t end = address + uint64_t{count} * (h_.bit_addressed() ? 8 : 1);
    if (end > (uint64_t{1} << 32)) return false;
    return !block_ || (address >= block_->start && end <= block_->end);
  }

  void say_format() {
    text_.say("   %d sections, %s format, %s data\n   %s\n", int(h_.file.sections), h_.swapped ? "swapped" : "unswapped",
              h_.big_endian ? "big-E" : "little-E", relocating_ ? "Relocatable file" : "No reloc");
  }

  AcbStatus read_symbols() {
    const FileHeader& f = h_.file;
    text_.say("   %ld symbols.  String table size=%ld\n", long(f.symbols), 0L);
    if (uint64_t{f.symbol_table} + uint64_t{f.symbols} * kSymbolBytes > file_.size()) return kStatusInvalidObject;
    try {
      symbols_.clear();
      // The count was held against the file's size: the table fits in it.
      symbols_.reserve(f.symbols);
      std::vector<uint8_t> block(std::min<uint64_t>(f.symbols, kSymbolBlock) * kSymbolBytes);
      uint64_t skip = 0;  // auxiliary entries of the last symbol still to pass
      for (uint64_t first = 0; first < f.symbols; first += kSymbolBlock) {
        const uint64_t count = std::min<uint64_t>(kSymbolBlock, f.symbols - first);
        if (!file_.read(f.symbol_table + first * kSymbolBytes, block.data(), count * kSymbolBytes))
          return kStatusInvalidObject;
        if (AcbStatus s = keep_symbols(block.data(), first, count, &skip)) return s;
      }
    } catch (const std::bad_alloc&) {
      text_.say("\n>> out of memory\n");
      return kStatusInvalidObject;
    }
    return 0;
  }

  // Keeps the symbols of `count` table entries from entry `first`; `skip`
  // carries the auxiliary entries a symbol has past the block's end.
  AcbStatus keep_symbols(const uint8_t* entries, uint64_t first, uint64_t count, uint64_t* skip) {
    const ByteOrder order = h_.fields();
    uint64_t i = std::min(*skip, count);
    *skip -= i;
    for (; i < count; ++i) {
      const uint8_t* entry = entries + i * kSymbolBytes;
      const uint8_t aux = entry[17];
      // A symbol's first auxiliary entry must be in the file.
      if (aux != 0 && uint64_t{h_.file.symbol_table} + (first + i + 2) * kSymbolBytes > file_.size())
        return kStatusInvalidObject;
      if (kept_class(entry[16])) {
        Symbol sym{static_cast<uint32_t>(first + i), static_cast<int16_t>(order.u16(entry + 12)), order.u32(entry + 8)};
        if (sym.section > 0) {
          if (size_t(sym.section) > amounts_.size()) return kStatusInvalidObject;
          sym.value += amounts_[sym.section - 1];
        }
        symbols_.push_back(sym);
      }
      const uint64_t left = count - i - 1;
      if (aux > left) {
        *skip = aux - left;
        return 0;
      }
      i += aux;
    }
    return 0;
  }

  const Symbol* find_symbol(uint32_t index) const {
    auto it = std::lower_bound(symbols_.begin(), symbols_.end(), index,
                               [](const Symbol& s, uint32_t i) { return s.index < i; });
    return it != symbols_.end() && it->index == index ? &*it : nullptr;
  }

  // ---- sections ----
  AcbStatus load_sections() {
    for (size_t i = 0; i < h_.sections.size(); ++i) {
      const SectionHeader& s = h_.sections[i];
      if (!(s.flags & (kSectionText | kSectionData | kSectionBss))) continue;
      if ((s.flags & kSectionText) && s.named(".text")) entry_ += amounts_[i];
      if (!written_section(h_, SectionRoles{cinit_, bss_}, i)) continue;
      text_.say("   Loading <%s>, addr=0x%lx, size=0x%lx", s.name, static_cast<unsigned long>(amounts_[i] + s.virtual_address),
                static_cast<unsigned long>(s.size));
      if (AcbStatus st = load_section(i)) return st;
      text_.put("\n");
    }
    if (cinit_ < h_.sections.size()) {
      text_.say("   Autoinitialization from <%s>", h_.sections[cinit_].name);
      if (AcbStatus st = load_section(cinit_)) return st;
      text_.put("\n");
    }
    return 0;
  }

  struct SectionRun {
    size_t index;
    const SectionHeader* header;
    uint32_t address;     // the chunk's virtual address, in address units
    uint32_t passed = 0;  // bytes of the section already passed
    uint32_t remaining;   // bytes not yet passed
    uint16_t next_entry = 0;
    bool have_entry = false;
    Relocation entry{};
    uint32_t block_first = 0;  // the first entry held in relocation_block_
    uint32_t block_count = 0;  // and how many it holds
  };

  AcbStatus load_section(size_t i) {
    const SectionHeader& s = h_.sections[i];
    SectionRun run{i, &s, s.virtual_address, 0, h_.bytes(s)};
    bool bss = i == bss_;
    if (!bss && uint64_t{s.raw_data} + run.remaining > file_.size()) return kStatusInvalidObject;
    if (relocating_ && s.relocation_count != 0) {
      if (uint64_t{s.relocations} + uint64_t{s.relocation_count} * kRelocationBytes > file_.size())
        return kStatusInvalidObject;
      if (AcbStatus st = next_relocation(run)) return st;
    }
    pending_words_ = 0;
    records_ended_ = false;
    uint64_t raw = s.raw_data;
    uint32_t carry = 0;
    while (run.remaining > 0) {
      uint32_t chunk = std::min(run.remaining, kChunkBytes);
      uint32_t fresh = chunk - carry;
      if (bss) {
        std::memset(buffer_.data() + carry, 0, fresh);
      } else if (!file_.read(raw, buffer_.data() + carry, fresh)) {
        return kStatusInvalidObject;
      }
      raw += fresh;
      uint32_t end = chunk;
      if (run.have_entry) {
        if (AcbStatus st = relocate_chunk(run, chunk, &end)) return st;
      }
      uint32_t used = end;
      if (i == cinit_) {
        if (AcbStatus st = autoinitialise(end, &used)) return st;
      } else if (AcbStatus st = write(uint64_t{amounts_[i]} + run.address, buffer_.data(), end)) {
        return st;
      }
      if (used == 0) return kStatusInvalidObject;  // a record or field cut off by the section's end
      run.address += used * (h_.bit_addressed() ? 8 : 1);
      run.passed += used;
      run.remaining -= used;
      carry = chunk - used;
      std::memmove(buffer_.data(), buffer_.data() + used, carry);
      text_.put(".");
    }
    if (pending_words_ != 0) return kStatusInvalidObject;
    return 0;
  }

  AcbStatus next_relocation(SectionRun& run) {
    const SectionHeader& s = *run.header;
    run.have_entry = false;
    if (run.next_entry >= s.relocation_count) return 0;
    if (run.next_entry >= run.block_first + run.block_count) {
      const uint32_t count = std::min<uint32_t>(kRelocationBlock, s.relocation_count - run.next_entry);
      if (!file_.read(uint64_t{s.relocations} + uint64_t{run.next_entry} * kRelocationBytes, relocation_block_.data(),
                      count * kRelocationBytes))
        return kStatusInvalidObject;
      run.block_first = run.next_entry;
      run.block_count = count;
    }
    const uint8_t* e = relocation_block_.data() + (run.next_entry - run.block_first) * kRelocationBytes;
    ByteOrder order = h_.fields();
    run.entry = Relocation{order.u32(e), order.u32(e + 4), e[4] == 0xFF && e[5] == 0xFF, order.u16(e + 8)};
    ++run.next_entry;
    run.have_entry = true;
    return 0;
  }

  // Applies the entries that fall into the chunk; a field that would reach
  // past the chunk's end cuts the chunk at the even offset below it.
  AcbStatus relocate_chunk(SectionRun& run, uint32_t chunk, uint32_t* end) {
    bool bits = h_.bit_addressed();
    bool vectors = bits && run.header->named("vectors");
    bool last = chunk == run.remaining;
    while (run.have_entry) {
      const Relocation& e = run.entry;
      uint64_t offset;
      unsigned bit = 0;
      if (bits) {
        if (e.address < run.address) return kStatusInvalidObject;  // behind the chunk: entries out of order
        offset = (e.address - run.address) / 8;
        bit = (e.address - run.address) % 8;
      } else {
        if (e.address < run.passed) return kStatusInvalidObject;
        offset = e.address - run.passed;
      }
      if (!vectors && offset >= *end) return 0;  // waits for a later chunk
      // Entries of one type mostly follow each other: the last type's entry
      // is kept.
      if (e.type != last_type_.type || last_type_.width == 0xFF) last_type_ = reloc_type(h_.file.magic, e.type);
      const RelocType type = last_type_;
      if (type.width != 0) {
        Field field{buffer_.data() + offset, type.width, bit, h_.big_endian};
        if (offset + field.unit_bytes() > *end) {
          if (vectors || last) return kStatusInvalidObject;  // the field lies past the section
          uint32_t cut = static_cast<uint32_t>(offset) & ~1u;
          if (cut == 0) return kStatusInvalidObject;
          *end = cut;
          return 0;
        }
        if (AcbStatus st = apply(run, type, field)) return st;
      }
      if (AcbStatus st = next_relocation(run)) return st;
    }
    return 0;
  }

  AcbStatus amount_of(const SectionRun& run, const Relocation& e, uint32_t* amount, uint32_t* value) {
    if (h_.bit_addressed() && e.section_self) {
      *amount = amounts_[run.index];
      return 0;
    }
    const Symbol* sym = find_symbol(e.symbol);
    if (sym == nullptr) return kStatusInvalidObject;
    if (sym->section > 0) {
      if (size_t(sym->section) > amounts_.size()) return kStatusInvalidObject;
      *amount = amounts_[sym->section - 1];
    } else {
      *amount = sym->section == 0 ? sym->value : 0;
    }
    if (value != nullptr) *value = sym->value;
    return 0;
  }

  AcbStatus apply(const SectionRun& run, RelocType type, const Field& field) {
    const Relocation& e = run.entry;
    uint8_t* f = field.unit;
    if (type.kind == RelocKind::kSplitHigh) {
      uint32_t sum = remembered_ + e.symbol;
      f[0] = static_cast<uint8_t>(sum >> 16);
      f[2] = static_cast<uint8_t>(sum >> 24);
      return 0;
    }
    uint32_t amount = 0;
    uint32_t value = 0;
    if (AcbStatus st = amount_of(run, e, &amount, &value)) return st;
    switch (type.kind) {
      case RelocKind::kRemember: remembered_ = value; return 0;
      case RelocKind::kSplit16: {
        uint32_t q = (f[0] | f[2] << 8) + (amount & 0xFFFF);
        f[0] = static_cast<uint8_t>(q);
        f[2] = static_cast<uint8_t>(q >> 8);
        return 0;
      }
      default: break;
    }
    if (!h_.bit_addressed()) {
      field.set(field.get() + amount);
      return 0;
    }
    bool pc = type.kind == RelocKind::kPcRelative || type.kind == RelocKind::kPcWords;
    if (amount == 0 || (pc && e.section_self)) return 0;
    int32_t difference = static_cast<int32_t>(amount - amounts_[run.index]);
    field.set(relocated_value(type.kind, type.width, field.get(), amount, difference));
    return 0;
  }

  // A board write outside the object's memory refuses the file (the
  // sections were checked before; this holds the autoinitialisation records).
  AcbStatus write(uint64_t address, const uint8_t* bytes, uint32_t count) {
    if (!may_write(address, count)) return kStatusInvalidObject;
    return board_.write(static_cast<uint32_t>(address), bytes, count);
  }

  // ---- autoinitialisation ----
  // Interprets the chunk's records; `used` ends before a record header that
  // the chunk holds only in part.
  AcbStatus autoinitialise(uint32_t end, uint32_t* used) {
    ByteOrder order = h_.contents();
    const uint8_t* b = buffer_.data();
    uint32_t pos = 0;
    while (true) {
      if (records_ended_) {
        pos = end;
        break;
      }
      if (pending_words_ == 0) {
        if (end - pos < 2) break;
        uint16_t count = order.u16(b + pos);
        if (count == 0) {
          records_ended_ = true;
          continue;
        }
        if (end - pos < 6) break;
        pending_words_ = count;
        destination_ = order.u32(b + pos + 2);
        pos += 6;
      }
      uint32_t words = std::min<uint32_t>(pending_words_, (end - pos) / 2);
      if (words == 0) break;
      if (AcbStatus st = write(destination_, b + pos, words * 2)) return st;
      destination_ += words * 2 * (h_.bit_addressed() ? 8 : 1);
      pending_words_ -= words;
      pos += words * 2;
    }
    *used = pos;
    return 0;
  }

  ObjectSource& file_;
  LinkTarget& board_;
  LoaderText& text_;
  ObjectHeaders h_;
  std::vector<uint32_t> amounts_;
  size_t cinit_ = 0;
  size_t bss_ = 0;
  bool relocating_ = false;
  uint32_t entry_ = 0;
  std::vector<Symbol> symbols_;
  std::array<uint8_t, kChunkBytes> buffer_{};
  std::array<uint8_t, kRelocationBlock * kRelocationBytes> relocation_block_{};
  uint32_t pending_words_ = 0;
  uint32_t destination_ = 0;
  bool records_ended_ = false;
  uint32_t remembered_ = 0;
  RelocType last_type_{0, 0xFF, RelocKind::kNone};  // width 0xFF: none looked up yet
  std::optional<MemoryBlock> block_;
};

}  // namespace

AcbStatus link_object(ObjectSource& file, uint32_t load_address, bool os_load, LinkTarget& board, LoaderText& text,
                      LinkResult* result, const MemoryBlock* block) {
  try {
    auto linker = std::make_unique<Linker>(file, board, text);
    return linker->run(load_address, os_load, result, block);
  } catch (const std::bad_alloc&) {
    text.say("\n>> out of memory\n");
    return kStatusInvalidObject;
  }
}

AcbStatus object_size(ObjectSource& file, ObjectSize* size) {
  ObjectHeaders h;
  try {
    if (AcbStatus s = read_headers(file, &h)) return s;
  } catch (const std::bad_alloc&) {
    return kStatusInvalidObject;
  }
  const SectionRoles roles = roles_of(h);
  uint64_t end = 0;
  for (size_t i = 0; i < h.sections.size(); ++i) {
    if (!written_section(h, roles, i)) continue;
    const SectionHeader& s = h.sections[i];
    end = std::max(end, uint64_t{s.virtual_address} + s.size);
  }
  uint64_t units = end + kSizeSpare;
  if (h.bit_addressed()) units /= 8;
  if (units > 0xFFFFFFFFu) return kStatusInvalidObject;
  *size = ObjectSize{static_cast<uint32_t>(units), h.file.magic};
  return 0;
}

}  // namespace acbaccess::coff
