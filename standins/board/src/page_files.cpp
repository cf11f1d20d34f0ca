// Reading the feeder's page image files: PNM of our own, PNG through
// libpng (loaded with the first PNG page), TIFF through libtiff, each from
// bytes in memory.

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "acbboard/page_stack.h"
#include "memory_tiff.h"
#include "png_calls.h"

namespace acbboard {
namespace {

constexpr uint32_t kMaxSide = 30000;                 // pixels: larger images are refused
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;   // 256 Mpixel

bool shape_ok(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// --- PNM (P1 to P6) ---

struct PnmReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  void skip_space() {
    while (at < bytes.size()) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r') {
        ++at;
      } else {
        break;
      }
    }
  }
  bool number(uint32_t* out) {
    skip_space();
    uint64_t v = 0;
    size_t start = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - start < 9) v = v * 10 + (bytes[at++] - '0');
    *out = static_cast<uint32_t>(v);
    return at > start;
  }
};

std::optional<PageImage> read_pnm(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') return std::nullopt;
  const int kind = bytes[1] - '0';
  PnmReader r{bytes, 2};
  uint32_t width = 0, height = 0, maxval = 1;
  if (!r.number(&width) || !r.number(&height) || !shape_ok(width, height)) return std::nullopt;
  if (kind != 1 && kind != 4 && (!r.number(&maxval) || maxval == 0 || maxval > 255)) return std::nullopt;
  const bool bitonal = kind == 1 || kind == 4;
  const uint16_t samples = (kind == 3 || kind == 6) ? 3 : 1;
  const bool ascii = kind <= 3;
  // A binary raster writes every byte of the page; ASCII ones only set pixels.
  PageImage page = ascii ? blank_page(width, height, bitonal ? 1 : 8, samples)
                         : unset_page(width, height, bitonal ? 1 : 8, samples);
  if (!ascii) {
    if (r.at >= bytes.size()) return std::nullopt;
    ++r.at;  // the one white-space character before the raster
  }
  const size_t values_per_line = bitonal ? width : size_t{width} * samples;
  const size_t raw_line = bitonal ? (width + 7) / 8 : values_per_line;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = page.data.data() + size_t{y} * page.stride;
    if (!ascii) {
      if (bytes.size() - r.at < raw_line) return std::nullopt;
      const uint8_t* in = bytes.data() + r.at;
      if (bitonal) {
        std::memcpy(line, in, raw_line);
        if (width % 8) line[raw_line - 1] &= uint8_t(0xFF << (8 - width % 8));
        std::memset(line + raw_line, 0, page.stride - raw_line);
      } else {
        for (size_t i = 0; i < values_per_line; ++i) line[i] = uint8_t(uint32_t{in[i]} * 255 / maxval);
      }
      r.at += raw_line;
      continue;
    }
    for (size_t i = 0; i < values_per_line; ++i) {
      uint32_t v = 0;
      if (bitonal) {
        r.skip_space();
        if (r.at >= bytes.size() || (bytes[r.at] != '0' && bytes[r.at] != '1')) return std::nullopt;
        if (bytes[r.at++] == '1') line[i >> 3] |= uint8_t(0x80 >> (i & 7));
      } else {
        if (!r.number(&v) || v > maxval) return std::nullopt;
        line[i] = uint8_t(v * 255 / maxval);
      }
    }
  }
  return page;
}

// --- PNG ---

struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png::png_get_io_ptr(png));
  if (src->bytes->size() - src->at < count) {
    png::png_error(png, "truncated");  // does not return
    return;
  }
  std::memcpy(out, src->bytes->data() + src->at, count);
  src->at += count;
}

void png_quiet(png_structp, png_const_charp) {}

std::optional<PageImage> read_png(const std::vector<uint8_t>& bytes) {
  if (!png::has_signature(bytes.data(), bytes.size())) return std::nullopt;
  png_structp png = png::png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_quiet);
  if (png == nullptr) return std::nullopt;
  png_infop info = png::png_create_info_struct(png);
  PngSource source{&bytes, 0};
  // What the reading changes lives behind a pointer set before setjmp.
  struct Work {
    std::optional<PageImage> page;
    std::vector<png_bytep> rows;
  };
  auto work = std::make_unique<Work>();
  // png_jmpbuf(png), through the late call.
  if (info == nullptr || setjmp(*png::png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    png::png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return std::nullopt;
  }
  png::png_set_read_fn(png, &source, png_read_bytes);
  png::png_set_user_limits(png, kMaxSide, kMaxSide);
  png::png_read_info(png, info);
  png::png_set_expand(png);
  png::png_set_strip_alpha(png);
  png::png_set_scale_16(png);
  png::png_read_update_info(png, info);
  const uint32_t width = png::png_get_image_width(png, info), height = png::png_get_image_height(png, info);
  const int channels = png::png_get_channels(png, info);
  if (!shape_ok(width, height) || (channels != 1 && channels != 3) || png::png_get_bit_depth(png, info) != 8)
    png::png_error(png, "unsupported");
  work->page = unset_page(width, height, 8, static_cast<uint16_t>(channels));  // every row is read whole
  work->rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) work->rows[y] = work->page->data.data() + size_t{y} * work->page->stride;
  png::png_read_image(png, work->rows.data());
  png::png_destroy_read_struct(&png, &info, nullptr);
  return std::move(work->page);
}

// --- TIFF ---

void tiff_quiet(const char*, const char*, va_list) {}

std::optional<PageImage> read_tiff(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
    return std::nullopt;
  TIFFSetErrorHandler(tiff_quiet);
  TIFFSetWarningHandler(tiff_quiet);
  MemoryTiff memory(bytes);
  TIFF* tiff = memory.open("r");
  if (tiff == nullptr) return std::nullopt;
  std::optional<PageImage> result;
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  const bool plain = planar == PLANARCONFIG_CONTIG && ((bits == 1 && samples == 1) || (bits == 8 && (samples == 1 || samples == 3)));
  if (shape_ok(width, height) && plain && !TIFFIsTiled(tiff)) {
    PageImage page = blank_page(width, height, bits, samples);
    const tmsize_t line_bytes = TIFFScanlineSize(tiff);
    std::vector<uint8_t> line(static_cast<size_t>(std::max<tmsize_t>(line_bytes, 1)));
    bool ok = line_bytes > 0 && static_cast<size_t>(line_bytes) <= page.stride + 4;
    for (uint32_t y = 0; ok && y < height; ++y) {
      ok = TIFFReadScanline(tiff, line.data(), y) >= 0;
      uint8_t* out = page.data.data() + size_t{y} * page.stride;
      std::memcpy(out, line.data(), std::min<size_t>(line.size(), page.stride));
      // Our bitonal pages hold 1 for black, gray pages 0 for black.
      const bool invert = (bits == 1) == (photometric == PHOTOMETRIC_MINISBLACK);
      if (invert && samples == 1) {
        for (uint32_t i = 0; i < page.stride; ++i) out[i] = uint8_t(~out[i]);
      }
      if (bits == 1 && width % 32) {
        // Clear the padding past the last pixel.
        uint32_t full = width / 8;
        if (width % 8) out[full++] &= uint8_t(0xFF << (8 - width % 8));
        std::memset(out + full, 0, page.stride - full);
      }
    }
    if (ok) result = std::move(page);
  }
  TIFFClose(tiff);
  return result;
}

}  // namespace

std::optional<PageImage> read_page_bytes(const std::vector<uint8_t>& bytes) {
  if (auto page = read_pnm(bytes)) return page;
  if (auto page = read_png(bytes)) return page;
  return read_tiff(bytes);
}

namespace {

constexpr off_t kMostFileBytes = off_t{1} << 30;  // larger page files are refused
constexpr size_t kMostKeptBytes = size_t{16} << 20;  // a larger file's buffer is let go

// The kind of page file its first bytes say it is; null for none.
const char* page_kind(const uint8_t* head, size_t size) {
  if (size >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return "PNM";
  if (size >= 8 && png::has_signature(head, size)) return "PNG";
  if (size >= 8 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) return "TIFF";
  return nullptr;
}

// The whole file (open at `fd`, of `size` bytes when it was looked at) in
// one read, more only if it grew meanwhile, into a buffer each thread
// keeps, so that a stack of pages reuses its memory. Null when the read
// fails (errno says why) or the file grows past the largest taken.
std::vector<uint8_t>* file_bytes(int fd, off_t size) {
  thread_local std::vector<uint8_t> bytes;
  std::vector<uint8_t>* result = nullptr;
  bytes.resize(static_cast<size_t>(size) + 1);  // one more: the end shows at once
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > static_cast<size_t>(kMostFileBytes)) {
        errno = EFBIG;
        break;
      }
      bytes.resize(bytes.size() * 2);
    }
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) {
      bytes.resize(have);
      result = &bytes;
      break;
    }
    have += static_cast<size_t>(got);
  }
  if (result == nullptr && bytes.capacity() > kMostKeptBytes) std::vector<uint8_t>().swap(bytes);
  return result;
}

// A binary PBM (P4) whose header fits in its first bytes, read by the
// kernel straight into the page's memory: the raster is copied once from
// the file, then each line moved up to its place.
enum class Pbm { kOther, kDamaged, kRead };

// Reads the `bytes` of the file from `at` into `out` in as few reads as the
// kernel allows: one, for a file of the page cache; false when the file
// ends first or a read fails.
bool read_all(int fd, off_t at, uint8_t* out, size_t bytes) {
  while (bytes != 0) {
    const ssize_t got = ::pread(fd, out, bytes, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // cut short meanwhile
    at += got;
    out += got;
    bytes -= static_cast<size_t>(got);
  }
  return true;
}

// The raster read whole into the start of the page's memory (lines of
// `raw_line` bytes back to back), then each line moved to its place from
// the last up, so that none is written over before it moved, its pixels
// past the width and its padding cleared: vector reads of a line each cost
// the kernel more than these moves.
bool read_lines(int fd, off_t at, PageImage& page, size_t raw_line) {
  uint8_t* data = page.data.data();
  if (!read_all(fd, at, data, raw_line * page.height)) return false;
  const uint8_t last_mask = page.width % 8 ? uint8_t(0xFF << (8 - page.width % 8)) : 0xFF;
  for (size_t y = page.height; y-- > 0;) {
    uint8_t* line = data + y * page.stride;
    if (y != 0 && raw_line != page.stride) std::memmove(line, data + y * raw_line, raw_line);
    line[raw_line - 1] &= last_mask;
    std::memset(line + raw_line, 0, page.stride - raw_line);
  }
  return true;
}

Pbm read_pbm(int fd, off_t file_bytes, std::optional<PageImage>* out) {
  std::vector<uint8_t> head(256);
  ssize_t got;
  do {
    got = ::pread(fd, head.data(), head.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 3 || head[0] != 'P' || head[1] != '4') return Pbm::kOther;
  head.resize(static_cast<size_t>(got));
  PnmReader r{head, 2};
  uint32_t width = 0, height = 0;
  if (!r.number(&width) || !r.number(&height) || r.at >= head.size()) return Pbm::kOther;  // a long header
  if (!shape_ok(width, height)) return Pbm::kDamaged;
  const off_t raster = static_cast<off_t>(r.at + 1);  // after the one white-space character
  const size_t raw_line = (width + 7) / 8, raw_bytes = raw_line * height;
  if (file_bytes - raster < static_cast<off_t>(raw_bytes)) return Pbm::kDamaged;
  PageImage page = unset_page(width, height, 1, 1);
  if (!read_lines(fd, raster, page, raw_line)) {
    recycle_page(std::move(page));
    return Pbm::kDamaged;
  }
  *out = std::move(page);
  return Pbm::kRead;
}

// Why a file of that kind (its first bytes say) does not read as a page.
std::string damaged(const char* kind) {
  return std::string("is a ") + kind +
         " file that does not read as a page: damaged, or of a kind the feeder does not take";
}

// Why bytes that did not read as a page are none.
std::string not_a_page(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return "is empty";
  const char* kind = page_kind(bytes.data(), bytes.size());
  return kind == nullptr ? "is not a TIFF, PNG or PNM page" : damaged(kind);
}

// A file descriptor, closed with its holder.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the file without waiting on a pipe or a device; false with why
// unless it is a regular file of at most kMostFileBytes, whose size it
// gives.
bool open_page_file(const std::string& path, OpenFile* file, off_t* size, std::string* why) {
  file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (file->fd < 0 || ::fstat(file->fd, &st) != 0) {
    *why = std::string(file->fd < 0 ? "cannot be opened: " : "cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
  } else if (st.st_size > kMostFileBytes) {
    *why = "is larger than the feeder takes (1 GB)";
  } else {
    *size = st.st_size;
    return true;
  }
  return false;
}

// The file's page, or nothing with why. A PBM goes straight into its page;
// any other file through its bytes.
std::optional<PageImage> read_file(const std::string& path, std::string* why) {
  OpenFile file;
  off_t size = 0;
  if (!open_page_file(path, &file, &size, why)) return std::nullopt;
  std::optional<PageImage> page;
  const Pbm pbm = read_pbm(file.fd, size, &page);
  if (pbm == Pbm::kRead) return page;
  if (pbm == Pbm::kDamaged) {
    *why = damaged("PNM");
    return std::nullopt;
  }
  std::vector<uint8_t>* bytes = file_bytes(file.fd, size);
  if (bytes == nullptr) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  page = read_page_bytes(*bytes);
  if (!page) *why = not_a_page(*bytes);
  if (bytes->capacity() > kMostKeptBytes) std::vector<uint8_t>().swap(*bytes);
  return page;
}

}  // namespace

std::optional<PageImage> read_page_file(const std::string& path, std::string* why) {
  std::string reason;
  std::optional<PageImage> page = read_file(path, &reason);
  if (why != nullptr) *why = page ? std::string() : std::move(reason);
  return page;
}

bool looks_like_page_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  uint8_t head[8] = {};
  ssize_t got;
  do {
    got = ::pread(fd, head, sizeof head, 0);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  return got > 0 && page_kind(head, static_cast<size_t>(got)) != nullptr;
}

}  // namespace acbboard
