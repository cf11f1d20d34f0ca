#pragma once
// libtiff over a platform file: the file's handle is libtiff's client
// handle, its errors are kept instead of printed, and its allocations are
// bounded so that a lying header cannot ask for all memory. libtiff's
// position is kept here, each read and write going to the file at it in one
// call; a reader takes small reads (a directory, its values, short strips)
// from a window read ahead of them.

#include <tiffio.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filter_file.h"

namespace zflt::tiff {

// Bytes of a read window: growing it leaves the new bytes as they are,
// since the file's read fills them (a window of 64 KB for a page of a few
// KB touches only the pages the read fills).
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using WindowBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

class TiffFile {
 public:
  // Opens libtiff on `file` with mode "r", "w" or "a"; null when libtiff
  // refuses it (the file is closed then). An append writes nothing into the
  // bytes the file had: libtiff's link to the new directory, which is the
  // only such write, is held back until close has written the new page
  // whole, so that a writer killed or failing before leaves the file as it
  // was (see write_proc). An append to a classic TIFF file
  // whose last directory lies at `last_directory` (checked: a directory
  // whose link is 0) shows libtiff a header that starts the chain there, so
  // that libtiff links the new directory after it without reading every
  // directory before; the file's own header is not written.
  static std::unique_ptr<TiffFile> open(File file, const char* mode, const std::string& name,
                                        uint32_t last_directory = 0);

  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
  // Closes libtiff (writing what a writer has pending) and the file.
  ~TiffFile();

  TIFF* tif() const { return tif_; }
  const File& file() const { return file_; }
  // Ends libtiff without writing anything more, then the file.
  void abandon();
  // Closes libtiff, writing a writer's directory and then an append's held
  // link; false when that failed or any write before it did (nothing held
  // is written then): libtiff goes on after a failed write of a strip.
  bool close();
  const std::string& last_error() const { return error_; }

  // Bytes libtiff may allocate at once.
  static constexpr tmsize_t kMaxAlloc = 256 * 1024 * 1024;
  // A reader's window, and the largest read it fetches a window for (a
  // larger read that the window already holds is served from it).
  static constexpr size_t kWindow = 64 * 1024;
  static constexpr size_t kWindowRead = 16 * 1024;

 private:
  explicit TiffFile(File file) : file_(std::move(file)) {}
  static int on_error(TIFF*, void* self, const char* module, const char* format, va_list args);
  static int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
  // libtiff's client procedures; the client is the TiffFile.
  static tmsize_t read_proc(thandle_t client, void* buffer, tmsize_t size);
  static tmsize_t write_proc(thandle_t client, void* buffer, tmsize_t size);
  static toff_t seek_proc(thandle_t client, toff_t offset, int whence);
  static toff_t size_proc(thandle_t client);
  // Reads at the position through the window; the bytes read, -1 on failure.
  tmsize_t read_windowed(uint8_t* buffer, size_t size);
  // Whether the window holds `size` bytes from the position on.
  bool in_window(size_t size) const;

  File file_;
  TIFF* tif_ = nullptr;
  std::string error_;
  uint32_t first_directory_ = 0;  // the header's first directory as libtiff is shown it; 0: as stored
  uint64_t position_ = 0;         // libtiff's position in the file
  bool reading_ = false;          // opened with "r": nothing is written through this file
  bool write_failed_ = false;     // a write reached the file short or not at all
  WindowBytes window_;            // a reader's bytes from window_at_ on
  uint64_t window_at_ = 0;
  // An append: the file's size at the open, and the writes libtiff made
  // below it, held back until close.
  struct HeldWrite {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  bool appending_ = false;
  uint64_t old_size_ = 0;
  std::vector<HeldWrite> held_;
  bool write_held();
};

}  // namespace zflt::tiff
