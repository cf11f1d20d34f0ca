#pragma once
// libtiff over a platform file: the file's handle is libtiff's client
// handle, its errors are kept instead of printed, and its allocations are
// bounded so that a lying header cannot ask for all memory.

#include <tiffio.h>

#include <memory>
#include <string>

#include "filter_file.h"

namespace zflt::tiff {

class TiffFile {
 public:
  // Opens libtiff on `file` with mode "r", "w" or "a"; null when libtiff
  // refuses it (the file is closed then).
  static std::unique_ptr<TiffFile> open(File file, const char* mode, const std::string& name);

  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;
  // Closes libtiff (writing what a writer has pending) and the file.
  ~TiffFile();

  TIFF* tif() const { return tif_; }
  const File& file() const { return file_; }
  // Ends libtiff without writing anything more, then the file.
  void abandon();
  // Closes libtiff, writing a writer's directory; false when that failed.
  bool close();
  const std::string& last_error() const { return error_; }

  // Bytes libtiff may allocate at once.
  static constexpr tmsize_t kMaxAlloc = 256 * 1024 * 1024;

 private:
  explicit TiffFile(File file) : file_(std::move(file)) {}
  static int on_error(TIFF*, void* self, const char* module, const char* format, va_list args);
  static int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

  File file_;
  TIFF* tif_ = nullptr;
  std::string error_;
};

}  // namespace zflt::tiff
