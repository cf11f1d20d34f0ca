// zvtakepage: takes the page the scanning server handed over under
// "ZIVRAXXX" (a 20-byte header and a packed DIB, as the page result
// collection writes it) and writes it as a TIFF file, standing where the
// TWAIN data source reads it. Nothing in the mapping is trusted: the header
// word, the DIB's size and its bitmap header are checked against the
// mapping before a byte of the rows is read.

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "dibmap.h"
#include "win/mapping.h"
#include "win/memory.h"
#include "win/path.h"

namespace {

// Copies one packed bitmap from a named file mapping into a single-page TIFF. The mapping is
// opened twice over: a first view yields the header, a second covers exactly the size that header
// declares. The bitmap is then checked and described in a Page, whose row pointer still points
// into the second view, so the TIFF must be written before that view is unmapped. Failures in the
// page travel back as text, where an empty string means success.
const zvcli::Usage kUsage = {"zvtakepage",
                             "zvtakepage [NAME] OUTPUT.tif\n"
                             "  NAME        the mapping that holds the page (default ZIVRAXXX)\n"
                             "  OUTPUT.tif  the TIFF file to write (bitonal, grey or RGB as the page is); a\n"
                             "              Windows path is one of the machine root ($ZIVRA_ROOT)\n"};

// The resolution codes of the scan control in dots per inch (0 when none).
int dots_per_inch(uint32_t code) {
  // Codes match exactly: 32 gives 300 dpi, while an unlisted 256 gives 0.
  static constexpr std::pair<uint32_t, int> kCodes[] = {{1, 75},   {2, 100},  {4, 150},   {8, 200},
                                                        {16, 240}, {32, 300}, {64, 400},  {128, 600},
                                                        {512, 180}, {1024, 360}, {2048, 720}};
  for (const auto& [c, dpi] : kCodes) {
    if (c == code) return dpi;
  }
  return 0;
}

// Describes the checked bitmap without owning its pixels. It is usable only after read_page
// returned an empty text, since a failure can leave it partly filled.
struct Page {
  int width = 0, height = 0, bits = 0;
  bool bottom_up = true;
  // Entries are 0xRRGGBB, in index order.
  std::vector<uint32_t> palette;
  // Borrowed from the mapped view; the first row in memory, which is the bottom of the picture
  // when bottom_up is set.
  const uint8_t* rows = nullptr;
  size_t pitch = 0;
  int xdpi = 0, ydpi = 0;
};

// Copies instead of casting, so p needs no alignment. The caller must have made sure that four
// bytes are there.
uint32_t u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The page in the mapping's bytes, or an error text.
std::string read_page(const uint8_t* view, size_t size, Page& page) {
  if (size < sizeof(DibMapHeader)) return "the mapping is smaller than its header";
  DibMapHeader header;
  std::memcpy(&header, view, sizeof header);
  if (header.header_size != 20) return "the header word is " + std::to_string(header.header_size) + ", not 20";
  // The size check above keeps this subtraction from wrapping below zero.
  if (header.dib_size > size - sizeof header) return "the DIB size reaches beyond the mapping";
  const uint8_t* dib = view + sizeof header;
  const size_t dib_size = header.dib_size;
  // The order matters: the header's own size field is read only once 40 bytes are known to exist.
  if (dib_size < 40 || u32(dib) < 40 || u32(dib) > dib_size) return "no bitmap header";
  const auto width = static_cast<int32_t>(u32(dib + 4)), height = static_cast<int32_t>(u32(dib + 8));
  uint16_t bits;
  std::memcpy(&bits, dib + 14, 2);
  if (u32(dib + 16) != 0 || (bits != 1 && bits != 8 && bits != 24)) return "not an uncompressed 1-, 8- or 24-bit bitmap";
  // Bounding the height here also keeps the negation below from overflowing.
  if (width <= 0 || width > 65535 || height == 0 || height < -65535 || height > 65535) return "a bad size";
  uint32_t colours = u32(dib + 32);
  // Zero stands for a full table: 2 entries at 1 bit, 256 at 8 bits. A 24-bit page keeps 0 and has
  // no table.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) return "a colour table of more than 256 entries";
  page.width = width;
  page.height = height < 0 ? -height : height;
  page.bottom_up = height > 0;
  page.bits = bits;
  // Rows are padded to 4 bytes: 1001 pixels at 1 bit give 1032 / 32 = 32 words, so 128 bytes.
  page.pitch = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t table = u32(dib) + size_t{colours} * 4;
  // Testing the table first keeps the subtraction from wrapping.
  if (table > dib_size || page.pitch * page.height > dib_size - table) return "the rows reach beyond the DIB";
  for (uint32_t i = 0; i < colours; ++i) page.palette.push_back(u32(dib + u32(dib) + i * 4) & 0xFFFFFF);
  page.rows = dib + table;
  page.xdpi = dots_per_inch(header.x_resolution);
  page.ydpi = dots_per_inch(header.y_resolution);
  if (header.width != page.width || header.height != page.height) return "the header's size is not the bitmap's";
  return "";
}

bool write_tiff(const Page& page, const char* path) {
  TIFF* tif = TIFFOpen(path, "w");
  if (tif == nullptr) return false;
  const bool grey = page.bits == 8;
  // Rows of 1-bit pages are copied without inversion, so the first palette entry decides whether a
  // 0 bit is declared white or black.
  const bool white_first = !page.palette.empty() && page.palette[0] == 0xFFFFFF;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, page.bits == 24 ? 8 : page.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, page.bits == 24 ? 3 : 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
               page.bits == 24 ? PHOTOMETRIC_RGB : (white_first ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, page.bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
  // Without both resolutions the tags are left out rather than written as 0.
  if (page.xdpi > 0 && page.ydpi > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.xdpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.ydpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  // Three bytes a pixel is the widest row; narrower formats use only the front.
  std::vector<uint8_t> line(static_cast<size_t>(page.width) * 3 + 4);
  bool ok = true;
  for (int y = 0; y < page.height && ok; ++y) {
    // TIFF rows run from the top, so with 100 bottom-up rows y = 0 reads stored row 99.
    const uint8_t* row = page.rows + page.pitch * static_cast<size_t>(page.bottom_up ? page.height - 1 - y : y);
    if (page.bits == 24) {
      for (int x = 0; x < page.width; ++x) {  // BGR to RGB
        line[x * 3] = row[x * 3 + 2];
        line[x * 3 + 1] = row[x * 3 + 1];
        line[x * 3 + 2] = row[x * 3];
      }
    } else if (grey) {
      for (int x = 0; x < page.width; ++x) line[x] = static_cast<uint8_t>(page.palette[row[x]] & 0xFF);
    } else {
      // Leaves out the row padding: 1001 pixels take 126 of the 128 bytes.
      std::memcpy(line.data(), row, (static_cast<size_t>(page.width) + 7) / 8);
    }
    ok = TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  TIFFClose(tif);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[i]);
  }
  if (argc != 2 && argc != 3) return zvcli::bad_usage(kUsage, "expected [NAME] OUTPUT.tif");
  const std::string name = argc == 3 ? argv[1] : "ZIVRAXXX";
  const char* out = argv[argc - 1];
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (mapping == 0) return zvcli::fail(kUsage, "mapping " + name + " not found: no page is handed over");
  // The header first; then exactly the bytes it declares, which the
  // mapping must hold (a view beyond its size is refused).
  DibMapHeader header{};
  // If this view fails, the header stays zero and is reported below as a wrong header word.
  if (const void* head = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof header)) {
    std::memcpy(&header, head, sizeof header);
    UnmapViewOfFile(head);
  }
  const size_t size = sizeof header + size_t{header.dib_size};
  const auto* view = header.header_size == 20
                         ? static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size))
                         : nullptr;
  if (view == nullptr) {
    CloseHandle(mapping);
    return zvcli::fail(kUsage, name + ": " +
                                   (header.header_size != 20 ? "the header word is not 20"
                                                             : "the mapping is smaller than its header declares"));
  }
  Page page;
  // The header is read again from this view, so a DIB size that grew since the first look is
  // refused against the mapped size.
  const std::string why = read_page(view, size, page);
  // The path is converted and the file opened only for an accepted page, so a rejected one leaves
  // an existing output untouched.
  const bool written = why.empty() && write_tiff(page, zwin::native_path(out).c_str());
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  if (!why.empty()) return zvcli::fail(kUsage, name + ": " + why);
  if (!written) return zvcli::fail(kUsage, std::string(out) + ": the TIFF file cannot be written");
  std::printf("%s: %d x %d, %d bits, %d dpi -> %s\n", name.c_str(), page.width, page.height, page.bits, page.xdpi, out);
  return 0;
}
