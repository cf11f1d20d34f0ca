#pragma once
// The headers of an object file, read and brought to host order.

#include <vector>

#include "acb/acbwin32.h"
#include "coff_format.h"
#include "coff_source.h"

namespace acbaccess::coff {

struct ObjectHeaders {
  FileHeader file;
  bool swapped = false;  // header fields in the other byte order than the host's
  bool big_endian = false;  // section contents
  bool has_entry = false;
  uint32_t entry = 0;
  std::vector<SectionHeader> sections;
  ByteOrder fields() const { return ByteOrder{swapped}; }
  ByteOrder contents() const { return ByteOrder{big_endian}; }
  bool bit_addressed() const { return file.magic == kTargetBitAddressed; }
  // A section's size in bytes.
  uint32_t bytes(const SectionHeader& s) const { return bit_addressed() ? s.size / 8 : s.size; }
};

// 0 or the invalid-object status.
AcbStatus read_headers(ObjectSource& file, ObjectHeaders* headers);

}  // namespace acbaccess::coff
