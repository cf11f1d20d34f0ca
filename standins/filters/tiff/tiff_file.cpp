#include "tiff_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>

#include "win/error.h"
#include "win/file.h"

namespace zflt::tiff {
namespace {

HANDLE handle_of(const File& file) { return file.handle(); }

uint32_t classic_value(const uint8_t* bytes, int width, bool big_endian) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[big_endian ? i : width - 1 - i];
  return value;
}

// The byte order of a classic TIFF header; nothing for any other header.
std::optional<bool> classic_big_endian(const uint8_t* header) {
  const bool big = header[0] == 'M' && header[1] == 'M';
  if (!big && !(header[0] == 'I' && header[1] == 'I')) return std::nullopt;
  if (classic_value(header + 2, 2, big) != 42) return std::nullopt;
  return big;
}

// True when a directory of this classic TIFF file lies at `at` and links
// to nothing.
bool is_last_directory(const File& file, uint32_t at) {
  uint8_t header[8];
  const uint64_t size = file.size();
  if (size == UINT64_MAX || at < 8 || at % 2 != 0 || uint64_t{at} + 2 > size || !file.read_at(0, header, 8)) {
    return false;
  }
  const std::optional<bool> big = classic_big_endian(header);
  uint8_t count[2], link[4];
  if (!big || !file.read_at(at, count, 2)) return false;
  const uint64_t link_at = uint64_t{at} + 2 + 12 * uint64_t{classic_value(count, 2, *big)};
  return classic_value(count, 2, *big) != 0 && link_at + 4 <= size && file.read_at(link_at, link, 4) &&
         classic_value(link, 4, *big) == 0;
}

// The window of the last reader of this thread to close, kept for the next
// one: pages read one after another take it over instead of allocating
// theirs again, and the heap does not give its top back to the system at
// every page's close only to take it again at the next page's first read.
thread_local WindowBytes spare_window;

int close_proc(thandle_t) { return 0; }  // the TiffFile closes its file

int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

}  // namespace

bool TiffFile::in_window(size_t size) const {
  return position_ >= window_at_ && position_ - window_at_ <= window_.size() &&
         window_.size() - (position_ - window_at_) >= size;
}

tmsize_t TiffFile::read_windowed(uint8_t* buffer, size_t size) {
  const uint64_t end = window_at_ + window_.size();
  if (position_ < window_at_ || position_ > end || end - position_ < size) {
    if (window_.capacity() < kWindow && spare_window.capacity() >= kWindow) window_.swap(spare_window);
    window_.resize(kWindow);
    DWORD got = 0;
    const bool ok = zwin::read_file_at(handle_of(file_), position_, window_.data(), kWindow, &got);
    window_.resize(ok ? got : 0);
    window_at_ = position_;
    if (!ok) return -1;
  }
  const size_t n = std::min<uint64_t>(size, window_at_ + window_.size() - position_);
  std::memcpy(buffer, window_.data() + (position_ - window_at_), n);
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffFile::read_proc(thandle_t client, void* buffer, tmsize_t size) {
  auto* self = static_cast<TiffFile*>(client);
  if (size < 0 || size > 0x7FFFFFFF) return -1;
  tmsize_t got = 0;
  if (self->reading_ && (static_cast<size_t>(size) <= kWindowRead || self->in_window(static_cast<size_t>(size)))) {
    got = self->read_windowed(static_cast<uint8_t*>(buffer), static_cast<size_t>(size));
  } else {
    DWORD done = 0;
    got = zwin::read_file_at(handle_of(self->file_), self->position_, buffer, static_cast<DWORD>(size), &done) ? done : -1;
  }
  if (got < 0) return -1;
  self->position_ += static_cast<uint64_t>(got);
  // libtiff's first read is the header (open seeks to 0 before).
  if (self->first_directory_ != 0) {
    auto* header = static_cast<uint8_t*>(buffer);
    const std::optional<bool> big = got >= 8 ? classic_big_endian(header) : std::nullopt;
    for (int i = 0; big && i < 4; ++i) header[4 + i] = uint8_t(self->first_directory_ >> (*big ? 24 - 8 * i : 8 * i));
    self->first_directory_ = 0;
  }
  return got;
}

tmsize_t TiffFile::write_proc(thandle_t client, void* buffer, tmsize_t size) {
  auto* self = static_cast<TiffFile*>(client);
  if (size < 0 || size > 0x7FFFFFFF || self->reading_) return -1;
  // An append's page goes after the old end of the file; a write below it
  // is the link that makes the page part of the chain, written last.
  if (self->appending_ && self->position_ < self->old_size_) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->held_.push_back({self->position_, {bytes, bytes + size}});
    self->position_ += static_cast<uint64_t>(size);
    return size;
  }
  DWORD done = 0;
  if (!zwin::write_file_at(handle_of(self->file_), self->position_, buffer, static_cast<DWORD>(size), &done) ||
      done != static_cast<DWORD>(size)) {
    self->write_failed_ = true;
    return -1;
  }
  self->position_ += done;
  return done;
}

toff_t TiffFile::seek_proc(thandle_t client, toff_t offset, int whence) {
  auto* self = static_cast<TiffFile*>(client);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<int64_t>(self->position_);
  } else if (whence == SEEK_END) {
    const toff_t size = size_proc(client);
    if (size == static_cast<toff_t>(-1)) return size;
    base = static_cast<int64_t>(size);
  } else if (whence != SEEK_SET) {
    return static_cast<toff_t>(-1);
  }
  // libtiff hands a move back from the current position as a wrapped value.
  int64_t target = 0;
  if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &target) || target < 0)
    return static_cast<toff_t>(-1);
  self->position_ = static_cast<uint64_t>(target);
  return self->position_;
}

toff_t TiffFile::size_proc(thandle_t client) {
  const uint64_t size = static_cast<TiffFile*>(client)->file_.size();
  return size == UINT64_MAX ? static_cast<toff_t>(-1) : size;
}

std::unique_ptr<TiffFile> TiffFile::open(File file, const char* mode, const std::string& name,
                                         uint32_t last_directory) {
  std::unique_ptr<TiffFile> opened(new TiffFile(std::move(file)));
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, opened.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, opened.get());
  const thandle_t client = opened.get();
  opened->reading_ = mode[0] == 'r';
  if (mode[0] == 'a') {
    opened->appending_ = true;
    opened->old_size_ = opened->file_.size();
    if (opened->old_size_ == UINT64_MAX) return nullptr;
  }
  if (mode[0] == 'a' && last_directory != 0 && is_last_directory(opened->file_, last_directory))
    opened->first_directory_ = last_directory;
  // libtiff reads the header from where its file stands: the start.
  opened->position_ = 0;
  opened->tif_ = TIFFClientOpenExt(name.c_str(), mode, client, read_proc, write_proc, seek_proc, close_proc,
                                   size_proc, map_proc, unmap_proc, options);
  TIFFOpenOptionsFree(options);
  if (opened->tif_ == nullptr) return nullptr;
  return opened;
}

TiffFile::~TiffFile() { close(); }

void TiffFile::abandon() {
  // libtiff's cleanup writes a writer's pending directory: with the file
  // closed first, those writes fail and nothing more reaches the file.
  file_.close();
  held_.clear();
  if (tif_ != nullptr) TIFFCleanup(tif_);
  tif_ = nullptr;
}

bool TiffFile::write_held() {
  for (const HeldWrite& write : held_) {
    if (!file_.write_at(write.offset, write.bytes.data(), write.bytes.size())) return false;
  }
  held_.clear();
  return true;
}

bool TiffFile::close() {
  bool ok = true;
  if (tif_ != nullptr) {
    if (TIFFGetMode(tif_) != O_RDONLY) ok = TIFFFlush(tif_) == 1 && !write_failed_ && write_held();
    held_.clear();
    TIFFCleanup(tif_);
  }
  tif_ = nullptr;
  file_.close();
  if (window_.capacity() >= kWindow && spare_window.capacity() < kWindow) {
    window_.clear();
    spare_window.swap(window_);
  }
  return ok;
}

int TiffFile::on_error(TIFF*, void* self, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  auto* file = static_cast<TiffFile*>(self);
  file->error_ = std::string(module != nullptr ? module : "") + ": " + text;
  return 1;
}

}  // namespace zflt::tiff
