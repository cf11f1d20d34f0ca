// libFuzzer target of the object-file reader: any bytes as an object file,
// linked onto a small in-memory board and measured by the size query.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/coff_linker.h"

namespace {

class SmallBoard : public acbaccess::coff::LinkTarget {
 public:
  AcbStatus write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
    if (address >= memory_.size() || count > memory_.size() - address) return 0x40001001;
    std::memcpy(memory_.data() + address, bytes, count);
    return 0;
  }

 private:
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(0x10000);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  acbaccess::coff::MemorySource source(data, size);
  acbaccess::LoaderText text;
  text.restart(false);
  SmallBoard board;
  acbaccess::coff::link_object(source, 0x1000, false, board, text);
  acbaccess::coff::link_object(source, 0x2000, true, board, text);
  acbaccess::coff::ObjectSize needed;
  acbaccess::coff::object_size(source, &needed);
  return 0;
}
