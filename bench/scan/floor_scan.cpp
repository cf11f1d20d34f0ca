// The least a scan of bitonal pages into one document can cost: one process
// reads each PBM page file (as the scanner stand-in delivers it), codes it
// G4 with libtiff in one strip and appends it to one multi-page TIFF.
//
//   floor_scan OUTPUT PAGE...
//
// Prints "sides=<n> coding_ns=<n>" (the second: the thread's CPU time in
// libtiff's coding and writing of the strips); exit status 1 when a page
// does not read or write.

#include <tiffio.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Page {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> lines;  // 1 for black, lines padded to bytes
};

// The next number of a PBM header, past white space and comments.
bool header_number(const std::vector<uint8_t>& bytes, size_t* at, uint32_t* out) {
  while (*at < bytes.size()) {
    if (bytes[*at] == '#') {
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    } else if (bytes[*at] == ' ' || bytes[*at] == '\t' || bytes[*at] == '\r' || bytes[*at] == '\n') {
      ++*at;
    } else {
      break;
    }
  }
  uint64_t v = 0;
  const size_t start = *at;
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9' && *at - start < 6) v = v * 10 + (bytes[(*at)++] - '0');
  *out = static_cast<uint32_t>(v);
  return *at > start && v > 0;
}

bool read_pbm(const std::string& path, Page* page) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  size_t at = 2;
  if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] != '4') return false;
  if (!header_number(bytes, &at, &page->width) || !header_number(bytes, &at, &page->height)) return false;
  ++at;
  const size_t size = size_t{(page->width + 7) / 8} * page->height;
  if (bytes.size() < at || bytes.size() - at < size) return false;
  page->lines.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

bool write_page(TIFF* tif, Page& page, uint64_t* coding_ns) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const uint64_t start = thread_cpu_ns();
  const bool coded = TIFFWriteEncodedStrip(tif, 0, page.lines.data(), static_cast<tmsize_t>(page.lines.size())) >= 0;
  *coding_ns += thread_cpu_ns() - start;
  return coded && TIFFWriteDirectory(tif);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_scan OUTPUT PAGE...\n");
    return 2;
  }
  TIFF* tif = TIFFOpen(argv[1], "w");
  if (tif == nullptr) return 1;
  int sides = 0;
  bool ok = true;
  Page page;
  uint64_t coding_ns = 0;
  for (int i = 2; i < argc && ok; ++i) {
    ok = read_pbm(argv[i], &page) && write_page(tif, page, &coding_ns);
    sides += ok ? 1 : 0;
  }
  TIFFClose(tif);
  std::printf("sides=%d coding_ns=%llu\n", sides, static_cast<unsigned long long>(coding_ns));
  return ok ? 0 : 1;
}
