// Where a code address lies: the module, its loadable segment and the
// offset in it, from the program headers of the objects loaded.

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "win/seh.h"

namespace {

struct Search {
  uintptr_t address;
  bool found;
  char name[PATH_MAX];  // copied while the loader holds the object
  DWORD section;
  uintptr_t offset;
};

int visit(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  DWORD number = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    ++number;
    uintptr_t start = info->dlpi_addr + header.p_vaddr;
    uintptr_t extent = std::max<uintptr_t>(header.p_filesz, header.p_memsz);
    if (search->address >= start && search->address - start < extent) {
      search->found = true;
      const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
      size_t n = std::min(std::strlen(name), sizeof search->name - 1);
      std::memcpy(search->name, name, n);
      search->name[n] = '\0';
      search->section = number;
      search->offset = search->address - start;
      return 1;
    }
  }
  return 0;
}

void put_name(const char* name, LPSTR module, DWORD size) {
  if (module == nullptr || size == 0) return;
  char program[PATH_MAX];
  if (*name == '\0') {
    // The program itself has no name in its program-header entry.
    ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    program[n > 0 ? n : 0] = '\0';
    name = program;
  }
  size_t n = std::min<size_t>(std::strlen(name), size - 1);
  std::memcpy(module, name, n);
  module[n] = '\0';
}

}  // namespace

extern "C" {

BOOL zwin_logical_address(LPCVOID address, LPSTR module, DWORD size, DWORD* section, DWORD_PTR* offset) {
  Search search{};
  search.address = reinterpret_cast<uintptr_t>(address);
  if (search.address != 0) ::dl_iterate_phdr(visit, &search);
  if (search.found) {
    put_name(search.name, module, size);
  } else if (module != nullptr && size > 0) {
    module[0] = '\0';
  }
  if (section != nullptr) *section = search.section;
  if (offset != nullptr) *offset = search.offset;
  return search.found ? TRUE : FALSE;
}

}  // extern "C"
