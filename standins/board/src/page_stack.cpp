// Page images of the feeder: shapes, made pages, conversion to the
// session's shape, and the stack of sheets.

#include "acbboard/page_stack.h"

#include <strings.h>
#include <sys/mman.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "prefault.h"

namespace acbboard {
namespace {

// One pixel as gray (0 black .. 255 white) or red, green, blue.
struct Rgb {
  uint8_t r, g, b;
};

Rgb pixel(const PageImage& p, uint32_t x, uint32_t y) {
  const uint8_t* line = p.data.data() + size_t{y} * p.stride;
  if (p.bits == 1) {
    uint8_t v = (line[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
    return {v, v, v};
  }
  if (p.samples == 1) return {line[x], line[x], line[x]};
  const uint8_t* s = line + size_t{x} * 3;
  return {s[0], s[1], s[2]};
}

void set_pixel(PageImage& p, uint32_t x, uint32_t y, Rgb c) {
  uint8_t* line = p.data.data() + size_t{y} * p.stride;
  if (p.bits == 1) {
    uint32_t gray = (uint32_t{c.r} * 77 + uint32_t{c.g} * 150 + uint32_t{c.b} * 29) >> 8;
    if (gray < 128) line[x >> 3] |= uint8_t(0x80 >> (x & 7));
  } else if (p.samples == 1) {
    line[x] = uint8_t((uint32_t{c.r} * 77 + uint32_t{c.g} * 150 + uint32_t{c.b} * 29) >> 8);
  } else {
    uint8_t* s = line + size_t{x} * 3;
    s[0] = c.r;
    s[1] = c.g;
    s[2] = c.b;
  }
}

void fill_rect(PageImage& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Rgb c) {
  x1 = std::min(x1, p.width);
  y1 = std::min(y1, p.height);
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0; x < x1; ++x) set_pixel(p, x, y, c);
}

}  // namespace

uint32_t page_stride(uint32_t width, uint16_t bits, uint16_t samples) {
  if (bits == 1) return (width + 31) / 32 * 4;
  return width * samples;
}

namespace {

// A new buffer's whole pages mapped in one call before its bytes are first
// written: every new page image is written in full at once.
//
// On a guest the first touch of each new 4 KB page stays dear even with the
// page tables filled in one call (a letter page's megabyte costs
// milliseconds), while a 2 MB huge page is mapped at once. So a buffer of a
// megabyte or more is made a whole number of huge pages long with the
// allocator's header: the allocator maps a block that large on its own and
// the kernel places it on a 2 MB boundary. That memory is asked for huge
// pages; its first 2 MB, whose first 4 KB the allocator has already
// written, are collapsed into one in a single call, the rest filled as huge
// pages. Where the block does not start at a boundary or the kernel
// declines, its pages are filled in 4 KB pages as for any buffer.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeFrom = size_t{1} << 20;
constexpr size_t kBlockHeader = 32;  // more than the allocator's own words before a block
#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;
#endif

// The 2 MB-aligned span that starts in the first 4 KB page of `start` and
// ends inside the block's last 4 KB page: empty when the block is not so
// placed.
bool huge_span(const uint8_t* start, size_t bytes, uintptr_t* first, uintptr_t* end) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  *first = at & ~uintptr_t{kHugePage - 1};
  *end = ((at + bytes + 4095) & ~uintptr_t{4095}) & ~uintptr_t{kHugePage - 1};
  return at - *first < 4096 && *end > *first;
}

void populate(std::vector<uint8_t>& buffer, size_t bytes) {
  if (bytes < kHugeFrom) {
    buffer.reserve(bytes);
    zv::prefault(buffer.data(), bytes, true);
    return;
  }
  buffer.reserve((bytes + kBlockHeader + kHugePage - 1) / kHugePage * kHugePage - kBlockHeader);
  uintptr_t first = 0, end = 0;
  if (huge_span(buffer.data(), buffer.capacity(), &first, &end) &&
      madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0 &&
      madvise(reinterpret_cast<void*>(first), kHugePage, MADV_COLLAPSE) == 0) {
    if (end - first > kHugePage)
      (void)madvise(reinterpret_cast<void*>(first + kHugePage), end - first - kHugePage, MADV_POPULATE_WRITE);
    return;
  }
  zv::prefault(buffer.data(), bytes, true);
}

// Page buffers given back; a page takes the smallest that holds it.
class BufferPool {
 public:
  std::vector<uint8_t> take(size_t bytes) {
    std::vector<uint8_t> buffer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto best = kept_.end();
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->capacity() >= bytes && (best == kept_.end() || it->capacity() < best->capacity())) best = it;
      }
      if (best != kept_.end()) {
        buffer = std::move(*best);
        kept_.erase(best);
      }
    }
    if (buffer.capacity() < bytes) populate(buffer, bytes);
    buffer.resize(bytes);  // a buffer of the same size as before is not written
    return buffer;
  }

  void give(std::vector<uint8_t>&& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > kMostBytes) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() < kMostKept) kept_.push_back(std::move(buffer));
  }

 private:
  static constexpr size_t kMostKept = 4;
  static constexpr size_t kMostBytes = size_t{64} << 20;
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> kept_;
};

BufferPool& pool() {
  static BufferPool* buffers = new BufferPool;  // never destroyed: pages may outlive statics
  return *buffers;
}

}  // namespace

PageImage unset_page(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples) {
  PageImage p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  p.samples = samples;
  p.stride = page_stride(width, bits, samples);
  p.data = pool().take(size_t{p.stride} * height);
  return p;
}

PageImage blank_page(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples) {
  PageImage p = unset_page(width, height, bits, samples);
  std::fill(p.data.begin(), p.data.end(), bits == 1 ? 0 : 255);
  return p;
}

void recycle_page(PageImage&& page) {
  pool().give(std::move(page.data));
  page.data = {};
}

// A frame, a row of bars whose widths spell the number, and a box whose
// place moves with it.
PageImage generated_page(uint32_t number, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples) {
  PageImage p = blank_page(width, height, bits, samples);
  const Rgb ink{0, 0, 0};
  const uint32_t unit = std::max<uint32_t>(1, std::min(width, height) / 100);
  fill_rect(p, 0, 0, width, unit, ink);
  fill_rect(p, 0, height - std::min(height, unit), width, height, ink);
  fill_rect(p, 0, 0, unit, height, ink);
  fill_rect(p, width - std::min(width, unit), 0, width, height, ink);
  uint32_t x = 4 * unit;
  for (uint32_t n = number + 1, bit = 0; bit < 12 && x < width; ++bit, n >>= 1) {
    uint32_t bar = (n & 1) ? 3 * unit : unit;
    fill_rect(p, x, 4 * unit, x + bar, 12 * unit, ink);
    x += bar + 2 * unit;
  }
  uint32_t bx = 10 * unit + (number * 37 % 50) * unit, by = 20 * unit + (number * 53 % 60) * unit;
  fill_rect(p, bx, by, bx + 20 * unit, by + 10 * unit, Rgb{uint8_t(number * 40), 60, 30});
  // Lines of "text": short dashes in rows.
  for (uint32_t row = 0; row < 30; ++row) {
    uint32_t ty = 35 * unit + row * 2 * unit;
    for (uint32_t word = 0; word < 12; ++word) {
      uint32_t tx = 5 * unit + word * 7 * unit + ((row + word + number) % 3) * unit;
      fill_rect(p, tx, ty, tx + 5 * unit, ty + unit / 2 + 1, ink);
    }
  }
  return p;
}

PageImage fit_page(PageImage page, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples) {
  if (page.width == width && page.height == height && page.bits == bits && page.samples == samples &&
      page.stride == page_stride(width, bits, samples) && page.data.size() == size_t{page.stride} * height)
    return page;
  PageImage out = blank_page(width, height, bits, samples);
  out.barcodes = page.barcodes;
  out.patch = page.patch;
  out.skew = page.skew;
  if (page.width == 0 || page.height == 0) return out;
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t sy = static_cast<uint32_t>(uint64_t{y} * page.height / height);
    for (uint32_t x = 0; x < width; ++x)
      set_pixel(out, x, y, pixel(page, static_cast<uint32_t>(uint64_t{x} * page.width / width), sy));
  }
  recycle_page(std::move(page));
  return out;
}

void PageStack::add(Sheet sheet) {
  std::lock_guard<std::mutex> lock(mutex_);
  sheets_.push_back({std::move(sheet), {}, {}});
}

void PageStack::add_files(std::string front_file, std::string back_file) {
  std::lock_guard<std::mutex> lock(mutex_);
  sheets_.push_back({{}, std::move(front_file), std::move(back_file)});
}

bool PageStack::read_entry(Entry& entry, Sheet* out, std::string* why) {
  if (entry.front_file.empty()) {
    *out = std::move(entry.sheet);
    return true;
  }
  std::optional<PageImage> front = read_page_file(entry.front_file, why);
  if (!front) {
    *why = entry.front_file + " " + *why;
    return false;
  }
  std::optional<PageImage> back;
  if (!entry.back_file.empty() && !(back = read_page_file(entry.back_file, why))) {
    *why = entry.back_file + " " + *why;
    recycle_page(std::move(*front));
    return false;
  }
  out->front = std::move(*front);
  out->back = std::move(back);
  return true;
}

namespace {

// The names of page files, by their extension.
bool page_file_name(const std::filesystem::path& file) {
  static constexpr std::string_view kExtensions[] = {".tif", ".tiff", ".png", ".pbm", ".pgm", ".ppm", ".pnm"};
  const std::string extension = file.extension().string();
  return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](std::string_view e) {
    return extension.size() == e.size() && strncasecmp(extension.c_str(), e.data(), e.size()) == 0;
  });
}

// A folder's entry that is paper in the feeder (PageStack::add_folder).
bool is_sheet_file(const std::filesystem::directory_entry& entry) {
  if (page_file_name(entry.path())) return true;
  std::error_code error;
  return entry.is_regular_file(error) && looks_like_page_file(entry.path().string());
}

// The sheet files of a folder, in no order; none when it cannot be read.
std::vector<std::filesystem::path> sheet_files(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (is_sheet_file(entry)) files.push_back(entry.path());
  }
  return files;
}

constexpr std::string_view kBackSuffix = "-back";

// The name a sheet's files share: the stem without a back's suffix.
std::string sheet_name(const std::filesystem::path& file, bool* back) {
  std::string stem = file.stem().string();
  *back = stem.size() > kBackSuffix.size() && stem.ends_with(kBackSuffix);
  if (*back) stem.resize(stem.size() - kBackSuffix.size());
  return stem;
}

// The page files of a folder with the sheet names they belong to, by sheet
// name, a front before its back.
struct FolderFile {
  std::string sheet;
  bool back = false;
  std::filesystem::path path;
};

std::vector<FolderFile> folder_files(const std::string& folder) {
  std::vector<FolderFile> files;
  for (std::filesystem::path& path : sheet_files(folder)) {
    FolderFile f;
    f.sheet = sheet_name(path, &f.back);
    f.path = std::move(path);
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    if (a.back != b.back) return !a.back;
    return a.path < b.path;
  });
  return files;
}

}  // namespace

size_t PageStack::add_folder(const std::string& folder, bool pairs) {
  std::vector<std::filesystem::path> files = sheet_files(folder);
  std::sort(files.begin(), files.end());
  size_t pages = 0;
  std::string front;
  for (const auto& file : files) {
    ++pages;
    if (!pairs) {
      add_files(file.string(), {});
    } else if (front.empty()) {
      front = file.string();
    } else {
      add_files(std::move(front), file.string());
      front.clear();
    }
  }
  if (!front.empty()) add_files(std::move(front), {});
  return pages;
}

size_t PageStack::add_folder_with_backs(const std::string& folder) {
  size_t pages = 0;
  std::string front, back;  // the last front taken, waiting for its back
  std::string sheet_of;
  for (const FolderFile& file : folder_files(folder)) {
    ++pages;
    if (file.back && !front.empty() && back.empty() && sheet_of == file.sheet) {
      back = file.path.string();
      continue;
    }
    if (!front.empty()) add_files(std::move(front), std::move(back));
    front = file.path.string();
    back.clear();
    sheet_of = file.sheet;
  }
  if (!front.empty()) add_files(std::move(front), std::move(back));
  return pages;
}

void PageStack::jam_at_sheet(size_t sheet_index, bool mid_page) {
  std::lock_guard<std::mutex> lock(mutex_);
  jam_ = sheet_index;
  jam_mid_page_ = mid_page;
}

void PageStack::press_stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
}

FeedResult PageStack::feed(Sheet* out, std::string* why) {
  Entry entry;
  size_t index = 0;
  bool jams = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) {
      stop_ = false;
      return FeedResult::kStopped;
    }
    if (next_ >= sheets_.size()) return FeedResult::kEmpty;
    index = next_++;
    if (jam_ && *jam_ == index) {
      jam_.reset();
      if (!jam_mid_page_) {
        sheets_[index] = {};
        return FeedResult::kJam;
      }
      jams = true;
    }
    entry = std::move(sheets_[index]);  // each sheet is fed once
    sheets_[index] = {};
  }
  // Read outside the lock: the stack answers while a sheet is read.
  std::string misfed;
  if (!read_entry(entry, out, &misfed)) {
    if (why != nullptr) *why = "sheet " + std::to_string(index + 1) + ": " + misfed;
    return FeedResult::kMisfeed;
  }
  return jams ? FeedResult::kJamMidPage : FeedResult::kSheet;
}

size_t PageStack::remaining() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sheets_.size() - next_;
}

size_t PageStack::fed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_;
}

}  // namespace acbboard
