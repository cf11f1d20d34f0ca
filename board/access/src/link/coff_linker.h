#pragma once
// The linker of the board processor's object files: reads the headers and
// symbols on the host, relocates each section to the load address and
// writes it to board memory in chunks of 4096 bytes through one buffer, and
// runs the file's autoinitialisation records.

#include <cstdint>

#include "acb/acbwin32.h"
#include "coff_source.h"
#include "../loads/loader_text.h"

namespace acbaccess::coff {

// What the linker needs of a board: writes of bytes at a board address.
class LinkTarget {
 public:
  virtual ~LinkTarget() = default;
  virtual AcbStatus write(uint32_t address, const uint8_t* bytes, uint32_t count) = 0;
};

struct LinkResult {
  uint32_t entry = 0;  // the optional header's entry plus the relocation of ".text"
  uint16_t target = 0;
};

// Board memory set aside for an object, in address units: [start, end).
struct MemoryBlock {
  uint32_t start = 0;
  uint64_t end = 0;
};

// Loads the whole file at the load address. A load of the board OS leaves
// its fixed-address sections where the file puts them. Before anything is
// written, every section must lie inside the 32-bit address space and, with
// a block, inside the block; an autoinitialisation record that would write
// outside them refuses the file at that record. Refusals give the invalid-
// object status.
AcbStatus link_object(ObjectSource& file, uint32_t load_address, bool os_load, LinkTarget& board, LoaderText& text,
                      LinkResult* result = nullptr, const MemoryBlock* block = nullptr);

struct ObjectSize {
  uint32_t bytes = 0;
  uint16_t target = 0;
};

// Reads the headers only: the board memory in bytes that the file needs,
// from the end of the highest section the linker writes (its virtual
// address plus its size, as it is written relative to the load address)
// and 32 address units to spare.
AcbStatus object_size(ObjectSource& file, ObjectSize* size);

}  // namespace acbaccess::coff
