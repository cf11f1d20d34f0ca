// The page reader: one read-only view of all of the mapping, one pass that
// copies the DIB out of it (complementing the pixel rows for TWPF_CHOCOLATE).

#include "pages/page_reader.h"

#include <cstring>
#include <memory>

#include "capabilities/cap_conversions.h"
#include "dibmap.h"
#include "host/source_host.h"
#include "pages/dib_rows.h"
#include "zctl/error_ids.h"

namespace zivrads {

namespace {

constexpr DWORD kHeaderSize = sizeof(DibMapHeader);
constexpr const char* kReaderSource = "twximage";

// A read-only view of the mapping, closed with its handle.
class MappedPage {
 public:
  ~MappedPage() { Close(); }
  // Opens the mapping and maps all of it, once; 0 or the error id. A
  // mapping too small for its header and the DIB it announces is no page.
  LONG Open(const char* name);
  // Unmaps and closes; 0, 53 when the view cannot be unmapped, 7 when the
  // handle cannot be closed.
  LONG Close();
  const DibMapHeader& header() const { return header_; }
  const uint8_t* dib() const { return static_cast<const uint8_t*>(view_) + kHeaderSize; }

 private:
  HANDLE mapping_ = 0;
  const void* view_ = nullptr;
  DibMapHeader header_{};
};

LONG MappedPage::Open(const char* name) {
  mapping_ = host::open_page_mapping(name);
  if (mapping_ == 0) return ZGERRVBFILENOTFOUND;
  size_t bytes = 0;
  view_ = host::map_page_view(mapping_, &bytes);
  if (view_ == nullptr) return ZGERRVBFILENOTFOUND;
  if (bytes < kHeaderSize) return ZGERRCORRUPTED;
  std::memcpy(&header_, view_, kHeaderSize);
  if (header_.header_size != kHeaderSize || header_.dib_size > bytes - kHeaderSize) return ZGERRCORRUPTED;
  // Only what is read: the mapping may be larger than its page.
  host::prefault_page_view(view_, size_t{kHeaderSize} + header_.dib_size);
  return 0;
}

LONG MappedPage::Close() {
  LONG status = 0;
  if (view_ != nullptr && !host::unmap_page_view(view_)) {
    host::report_assertion(kReaderSource, "!\"UnmapViewOfFile failed\"", __LINE__);
    status = ZGERRVBFILENOTFOUND;
  }
  view_ = nullptr;
  if (mapping_ != 0 && !host::close_page_mapping(mapping_)) {
    host::report_assertion(kReaderSource, "!\"CloseHandle Failed\"", __LINE__);
    if (status == 0) status = ZGERRVBOUTOFMEMORY;
  }
  mapping_ = 0;
  return status;
}

// Writes the complement of `n` bytes of `in` to `out`, a 64-byte block at a
// time (eight words the compiler keeps in vector registers), the tail
// byte by byte: a byte at a time the complement of a page's rows cost
// several times its copy.
void CopyComplement(const uint8_t* __restrict in, uint8_t* __restrict out, size_t n) {
  constexpr size_t kBlock = 64;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    uint64_t words[kBlock / sizeof(uint64_t)];
    std::memcpy(words, in + i, kBlock);
    for (uint64_t& w : words) w = ~w;
    std::memcpy(out + i, words, kBlock);
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(~in[i]);
}

// Copies the DIB into `out`; for TWPF_CHOCOLATE every byte of the rows is
// complemented as it is copied and a two-colour table is swapped.
void CopyDib(const uint8_t* in, uint8_t* out, DWORD size, const DibRows& rows, bool chocolate) {
  if (!chocolate) {
    std::memcpy(out, in, size);
    return;
  }
  std::memcpy(out, in, rows.pixel_offset);
  if (rows.table_entries == 2) {
    std::memcpy(out + 40, in + 44, 4);
    std::memcpy(out + 44, in + 40, 4);
  }
  if (rows.pixel_offset < size)
    CopyComplement(in + rows.pixel_offset, out + rows.pixel_offset, size - rows.pixel_offset);
}

// Copies the mapped page into a new movable block. 0 or the error id.
LONG CopyPage(const MappedPage& mapped, bool chocolate, CZImageInfo& page) {
  const DWORD size = mapped.header().dib_size;
  DibRows rows;
  if (!LocateDibRows(mapped.dib(), size, &rows)) return ZGERRCORRUPTED;
  page.dib = host::global_alloc(size);
  if (page.dib == 0) return ZGERRVBOUTOFMEMORY;
  auto* out = static_cast<uint8_t*>(host::global_lock(page.dib));
  if (out == nullptr) return ZGERRVBOUTOFMEMORY;
  CopyDib(mapped.dib(), out, size, rows, chocolate);
  if (host::global_unlock(page.dib)) host::report_assertion(kReaderSource, "0 == bTemp", __LINE__);
  page.dib_size = size;
  return 0;
}

}  // namespace

LONG LoadPage(CDataSource& source, const char* name) {
  if (name == nullptr) return ZGERRBADPOINTER;
  auto page = std::make_unique<CZImageInfo>();
  MappedPage mapped;
  LONG status = mapped.Open(name);
  if (status == 0) {
    page->name = name;
    page->width = mapped.header().width;
    page->height = mapped.header().height;
    page->x_resolution = DpiFromCode(static_cast<LONG>(mapped.header().x_resolution));
    page->y_resolution = DpiFromCode(static_cast<LONG>(mapped.header().y_resolution));
    status = CopyPage(mapped, source.caps.GetPixelFlavor() == TWPF_CHOCOLATE, *page);
  }
  const LONG closed = mapped.Close();
  if (status == 0) status = closed;
  if (status != 0) {
    if (page->dib != 0) host::global_free(page->dib);
    return status;
  }
  source.AppendPage(page.release());
  return 0;
}

void QueueUnreadablePage(CDataSource& source, const char* name) {
  auto page = std::make_unique<CZImageInfo>();
  page->name = name;
  page->unreadable = true;
  source.AppendPage(page.release());
}

}  // namespace zivrads
