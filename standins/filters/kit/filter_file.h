#pragma once
// Files of the filter stand-ins, through the platform's file functions:
// whole reads and writes at an offset.

#include <cstddef>
#include <cstdint>
#include <string>

#include "win/types.h"
#include "zerr.h"

namespace zflt {

class File {
 public:
  // Who else may use a file while this open lasts: anyone, for anything; or
  // readers only (no other writer, and no one deletes or renames it).
  enum class Others { kAll, kReadOnly };

  File() = default;
  File(File&& other) noexcept : handle_(other.handle_), owned_(other.owned_) { other.handle_ = kNone; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  // An existing file for reading: -135 when missing, -12 otherwise.
  static ZERR open_read(const std::string& name, File* out);
  // An existing file for reading and writing: -135 when missing, -3 when it
  // may not be written or another open, of any process, denies it (or is
  // one that `others` would not share with), -12 otherwise. `shared_out`,
  // when given, tells whether a -3 came from another open.
  static ZERR open_update(const std::string& name, File* out, Others others = Others::kAll,
                          bool* shared_out = nullptr);
  // A new file: -8 when one exists, -13 otherwise.
  static ZERR create_new(const std::string& name, File* out, Others others = Others::kAll);
  // A file that another File holds open: used through its handle, never
  // closed by this one. The holder keeps it open while this one is used.
  static File borrow(HANDLE handle);

  bool is_open() const { return handle_ != kNone; }
  HANDLE handle() const { return handle_; }
  void close();

  // Exactly `bytes` at `offset`; false on a short read or a failure.
  bool read_at(uint64_t offset, void* buffer, size_t bytes) const;
  bool write_at(uint64_t offset, const void* buffer, size_t bytes) const;
  // The file's size, or UINT64_MAX when it cannot be had.
  uint64_t size() const;

 private:
  static constexpr HANDLE kNone = 0xFFFFFFFFu;  // INVALID_HANDLE_VALUE
  HANDLE handle_ = kNone;
  bool owned_ = true;
};

bool file_exists(const std::string& name);

// Deletes a file: -135 when missing, -13 when it cannot be deleted.
ZERR remove_file(const std::string& name);

// Closes a file the filter has been writing. One that did not receive the
// whole image is deleted, so no half-written file is left behind; the result
// is -13 when some of the image had arrived, 0 otherwise.
ZERR end_written_file(File& file, const std::string& name, bool started, bool complete);

}  // namespace zflt
