#pragma once
// Where the linker reads an object file from: random reads that fail,
// rather than run short, past the end of the file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace acbaccess::coff {

class ObjectSource {
 public:
  virtual ~ObjectSource() = default;
  virtual uint64_t size() const = 0;
  // False when any byte of the range lies past the end or the read fails.
  virtual bool read(uint64_t offset, void* out, size_t bytes) = 0;
};

// An object file already in host memory.
class MemorySource : public ObjectSource {
 public:
  MemorySource(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}
  explicit MemorySource(const std::vector<uint8_t>& bytes) : MemorySource(bytes.data(), bytes.size()) {}
  uint64_t size() const override { return bytes_; }
  bool read(uint64_t offset, void* out, size_t bytes) override {
    if (offset > bytes_ || bytes > bytes_ - offset) return false;
    if (bytes != 0) std::memcpy(out, data_ + offset, bytes);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t bytes_;
};

// A host file (an object file or any other) opened for raw reads; null
// when it does not open. Small reads are served from read-ahead windows.
std::unique_ptr<ObjectSource> open_host_file(const char* name);

}  // namespace acbaccess::coff
