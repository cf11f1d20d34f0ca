/*
 * Sorts the names in an ELF file's dynamic symbol table into defined and imported, working on the
 * file's bytes in memory. Headers and symbols are copied out by read_at, so a truncated file ends
 * in nullopt instead of a read past the buffer.
 */
#include "elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace regtest {
namespace {

template <class T>
bool read_at(const std::vector<char>& bytes, size_t offset, T& out) {
  // Testing the offset first keeps the subtraction from wrapping below zero.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + offset, sizeof(T));
  return true;
}

}  // namespace

std::optional<DynamicSymbols> dynamic_symbols(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!read_at(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
    return std::nullopt;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!read_at(bytes, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i])) return std::nullopt;
  }
  DynamicSymbols symbols;
  for (const Elf64_Shdr& table : sections) {
    // sh_link is the index of the string table that holds this table's names.
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      if (!read_at(bytes, table.sh_offset + at, symbol)) return std::nullopt;
      if (symbol.st_name >= names.sh_size || names.sh_offset + symbol.st_name >= bytes.size()) continue;
      const char* name = bytes.data() + names.sh_offset + symbol.st_name;
      // strnlen stops at the end of the file even when a name has no terminator.
      const size_t room = bytes.size() - (names.sh_offset + symbol.st_name);
      const std::string text(name, strnlen(name, room));
      if (text.empty()) continue;
      (symbol.st_shndx == SHN_UNDEF ? symbols.imported : symbols.defined).insert(text);
    }
  }
  return symbols;
}

}  // namespace regtest
