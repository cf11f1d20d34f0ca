// zvtakepage: takes the page the scanning server handed over under
// "ZIVRAXXX" (a 20-byte header and a packed DIB, as the page result
// collection writes it) and writes it as a TIFF file, standing where the
// TWAIN data source reads it. The mapping is read and checked by the
// examples' page reader (page_mapping/).

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "page_file.h"
#include "page_mapping.h"

namespace {

const zvcli::Usage kUsage = {"zvtakepage",
                             "zvtakepage [NAME] OUTPUT.tif\n"
                             "  NAME        the mapping that holds the page (default ZIVRAXXX)\n"
                             "  OUTPUT.tif  the TIFF file to write (bitonal, grey or RGB as the page is); a\n"
                             "              Windows path is one of the machine root ($ZIVRA_ROOT)\n"};

// The resolution codes of the scan control in dots per inch (0 when none).
int dots_per_inch(uint32_t code) {
  static constexpr std::pair<uint32_t, int> kCodes[] = {{1, 75},   {2, 100},  {4, 150},   {8, 200},
                                                        {16, 240}, {32, 300}, {64, 400},  {128, 600},
                                                        {512, 180}, {1024, 360}, {2048, 720}};
  for (const auto& [c, dpi] : kCodes) {
    if (c == code) return dpi;
  }
  return 0;
}

struct Page {
  int width = 0, height = 0, bits = 0;
  bool bottom_up = true;
  std::vector<uint32_t> palette;
  const uint8_t* rows = nullptr;
  size_t pitch = 0;
  int xdpi = 0, ydpi = 0;
};

// The page for a TIFF file: an uncompressed 1-, 8- or 24-bit bitmap whose
// size is the one the mapping's header gives; else an error text.
std::string take_page(const zvpage::DibPage& dib, Page& page) {
  const BITMAPINFOHEADER& h = dib.info;
  if (h.biCompression != BI_RGB || (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24))
    return "not an uncompressed 1-, 8- or 24-bit bitmap";
  if (h.biWidth > 65535 || dib.height > 65535) return "a bad size";
  page.width = h.biWidth;
  page.height = static_cast<int>(dib.height);
  page.bottom_up = dib.bottom_up;
  page.bits = h.biBitCount;
  page.pitch = dib.pitch;
  const uint8_t* table = dib.dib + h.biSize;
  for (DWORD i = 0; i < dib.colours; ++i) {
    uint32_t entry;
    std::memcpy(&entry, table + size_t{i} * 4, 4);
    page.palette.push_back(entry & 0xFFFFFF);
  }
  // A table may hold fewer entries than a byte can name; a pixel naming
  // one past its end reads as black.
  if (h.biBitCount == 8) page.palette.resize(256, 0);
  page.rows = dib.dib + dib.pixel_offset;
  page.xdpi = dots_per_inch(dib.header.x_resolution);
  page.ydpi = dots_per_inch(dib.header.y_resolution);
  if (dib.header.width != page.width || dib.header.height != page.height) return "the header's size is not the bitmap's";
  return "";
}

bool write_tiff(const Page& page, const char* path) {
  TIFF* tif = TIFFOpen(path, "w");
  if (tif == nullptr) return false;
  const bool grey = page.bits == 8;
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
  if (page.xdpi > 0 && page.ydpi > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.xdpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.ydpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  std::vector<uint8_t> line(static_cast<size_t>(page.width) * 3 + 4);
  bool ok = true;
  for (int y = 0; y < page.height && ok; ++y) {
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
      std::memcpy(line.data(), row, (static_cast<size_t>(page.width) + 7) / 8);
    }
    ok = TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // The strip and the directory are written by the flush: a failure there
  // fails the page.
  ok = ok && TIFFFlush(tif) == 1;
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
  const zvpage::PageMapping mapping(name.c_str());
  if (mapping.error() == "no mapping")
    return zvcli::fail(kUsage, "mapping " + name + " not found: no page is handed over");
  Page page;
  const std::string why = mapping.error().empty() ? take_page(mapping.page(), page) : mapping.error();
  if (!why.empty()) return zvcli::fail(kUsage, name + ": " + why);
  // Written beside its place and put there whole.
  if (!WritePageFile(out, [&](const std::string& file) { return write_tiff(page, file.c_str()); }))
    return zvcli::output_failed(kUsage, out);
  std::printf("%s: %d x %d, %d bits, %d dpi -> %s\n", name.c_str(), page.width, page.height, page.bits, page.xdpi, out);
  return 0;
}
