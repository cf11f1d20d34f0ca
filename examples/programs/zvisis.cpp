// zvisis: scans the feeder through the ISIS driver ZvrScan.pxn, as an ISIS
// application does, and writes each page to a file of OUTPUT: the Group 4
// stream (compression 4) as a one-strip TIFF, rows (compression 1) as
// PBM, PGM or PPM. OUTPUT is mapped as every program maps a name
// (zvcli::named_path: a drive name under the machine root, a backslash kept
// only where a folder is spelt so), and made when missing.
//
//   zvisis [--source NAME] [--dpi N] [--mode bw|gray|color] [--compression 1|4]
//          [--pages N] [--dialog] OUTPUT
//
// --source names the scan source (the driver's "Default Source"); --pages
// stops after N pages; --dialog shows the driver's dialogs before the scan:
// the source selection (Cancel keeps the source), then the scanner settings
// with what the other options set (Cancel scans nothing), or the notice
// that the scanner cannot be used. They show on the X display with
// ZIVRA_DISPLAY=x11; with nobody to answer them they are cancelled. Prints
// a line per page and a summary; exits 1 on a failure.

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "command_line.h"
#include "page_file.h"
#include "isishost.h"
#include "win/registry.h"

namespace {

constexpr char kDriverKey[] = "Software\\Zivra\\Osprey\\1.0\\ZvrScan.Pxw";
constexpr WORD kChunk = 32000;

struct Options {
  std::string source;
  LONG dpi = 0;
  std::string mode;
  LONG compression = 4;
  int pages = -1;
  bool dialog = false;
  std::string output;
  std::string folder;  // OUTPUT's native path
};

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: zvisis [--source NAME] [--dpi N] [--mode bw|gray|color] [--compression 1|4] [--pages N] "
               "[--dialog] OUTPUT\n"
               "  --source NAME       the scan source of \"Zivra200.ini\" [Sources32_200] to scan from\n"
               "  --dpi N             the resolution in dots per inch\n"
               "  --mode MODE         bw (1 bit), gray (8 bits) or color (3 x 8 bits)\n"
               "  --compression 1|4   1: rows into PBM/PGM/PPM files; 4: Group 4 into TIFF files (default)\n"
               "  --pages N           stop after N pages\n"
               "  --dialog            choose the source and the settings in the driver's dialogs first\n"
               "  OUTPUT              the folder the pages go to (page-001.tif ...)\n");
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--source" && more) {
      o->source = argv[++i];
    } else if (a == "--dpi" && more) {
      o->dpi = std::atol(argv[++i]);
      if (o->dpi <= 0) return false;
    } else if (a == "--mode" && more) {
      o->mode = argv[++i];
      if (o->mode != "bw" && o->mode != "gray" && o->mode != "color") return false;
    } else if (a == "--compression" && more) {
      o->compression = std::atol(argv[++i]);
      if (o->compression != 1 && o->compression != 4) return false;
    } else if (a == "--pages" && more) {
      o->pages = std::atoi(argv[++i]);
      if (o->pages <= 0) return false;
    } else if (a == "--dialog") {
      o->dialog = true;
    } else if (!a.empty() && a[0] != '-' && o->output.empty()) {
      o->output = a;
    } else {
      return false;
    }
  }
  return !o->output.empty();
}

bool set_default_source(const std::string& name) {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool ok = RegSetValueExA(key, "Default Source", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                 static_cast<DWORD>(name.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The page as it came: its size and bytes.
struct Page {
  LONG width = 0, height = 0, bits = 1, samples = 1;
  std::vector<BYTE> data;
};

class Scan {
 public:
  Scan(isishost::DriverInstance& driver, const Options& o) : d_(driver), o_(o) {}

  // Says what failed with the driver's text; false.
  bool failed(const char* what, LONG result) {
    std::fprintf(stderr, "zvisis: %s: %s (%d)\n", what, d_.text(result).c_str(), static_cast<int>(pix_code(result)));
    return false;
  }
  LONG tag(WORD t) {
    LONG v = 0;
    d_.send(SCAN_PARM_GET_LONG, pix_value(t), &v);
    return v;
  }
  bool set_long(WORD t, LONG v) {
    const LONG r = d_.send(SCAN_PARM_SET_LONG, pix_value(t), static_cast<DWORD_PTR>(static_cast<DWORD>(v)));
    return r >= 0 || failed("a parameter", r);
  }

  bool session_open() {
    LONG count = 0;
    return d_.send(SCAN_PARM_GET_LENGTH, 0, &count) >= 0;
  }
  bool no_session() {
    LONG count = 0;
    const LONG r = d_.send(SCAN_PARM_GET_LENGTH, 0, &count);
    std::fprintf(stderr,
                 "zvisis: the scan source does not open: %s (%d); see \"Default Source\" and its "
                 "[Sources32_200] entry in Zivra200.ini\n",
                 d_.text(r).c_str(), static_cast<int>(pix_code(r)));
    return false;
  }

  // The options, then the person's settings in the driver's dialog.
  bool settings() {
    const bool open = session_open();
    if (open && !options()) return false;
    if (o_.dialog) {
      const LONG r = d_.send(SCAN_DRV_SET_DIALOG, 0, static_cast<DWORD_PTR>(4));
      if (r < 0) return failed("the scanner settings", r);
    }
    if (!open && !session_open()) return no_session();
    if (LONG r = d_.send(SCAN_DRV_SENDPARAMS); r < 0) return failed("the parameters", r);
    LONG dpi[2] = {0, 1};
    d_.send(SCAN_PARM_GET_RATIONAL, pix_value(PARM_XRESOLUTION), dpi);
    std::printf("settings: scan type %d, %d dpi, %d bit(s) x %d, compression %d\n", static_cast<int>(tag(PARM_SCANTYPE)),
                static_cast<int>(dpi[1] != 0 ? dpi[0] / dpi[1] : 0), static_cast<int>(tag(PARM_BITSPERSAMPLE)),
                static_cast<int>(tag(PARM_SAMPLESPERPIXEL)), static_cast<int>(tag(PARM_COMPRESSION)));
    return true;
  }

  bool options() {
    if (o_.dpi > 0) {
      LONG dpi[2] = {o_.dpi, 1};
      if (LONG r = d_.send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_XRESOLUTION), dpi); r < 0) {
        return failed("the resolution", r);
      }
    }
    if (o_.mode == "bw" && !(set_long(PARM_SAMPLESPERPIXEL, 1) && set_long(PARM_BITSPERSAMPLE, 1))) return false;
    if (o_.mode == "gray" && !(set_long(PARM_SAMPLESPERPIXEL, 1) && set_long(PARM_BITSPERSAMPLE, 8))) return false;
    if (o_.mode == "color" && !(set_long(PARM_SAMPLESPERPIXEL, 3) && set_long(PARM_BITSPERSAMPLE, 8))) return false;
    if (!set_long(PARM_COMPRESSION, o_.compression)) return false;
    // Each page's size comes from the page itself.
    return set_long(PARM_DETECTPAGESIZE, 1);
  }

  // The page's data until the end of its zone.
  bool read(Page* page) {
    page->width = tag(PARM_IMAGEWIDTH);
    page->bits = tag(PARM_BITSPERSAMPLE);
    page->samples = tag(PARM_SAMPLESPERPIXEL);
    if (o_.compression == 4) {
      std::vector<BYTE> chunk(kChunk);
      for (;;) {
        const LONG r = d_.send(SCAN_DRV_DATA, kChunk, chunk.data());
        if (pix_code(r) == PIX_ERR_END_OF_ZONE) break;
        if (r < 0) return failed("the page's data", r);
        page->data.insert(page->data.end(), chunk.begin(), chunk.begin() + r);
      }
      page->height = tag(PARM_IMAGELENGTH);
      return true;
    }
    // One row a call: the call with the last row ends the zone.
    const LONG perByte = 8 / page->bits;
    const LONG row = page->samples == 3 ? page->width * 3 : (page->width + perByte - 1) / perByte;
    std::vector<BYTE> buffer(static_cast<size_t>(row));
    for (;;) {
      const LONG r = d_.send(SCAN_DRV_DATA, static_cast<DWORD_PTR>(row), buffer.data());
      const bool last = pix_code(r) == PIX_ERR_END_OF_ZONE;
      if (r < 0 && !last) return failed("the page's rows", r);
      page->data.insert(page->data.end(), buffer.begin(), buffer.end());
      ++page->height;
      if (last) break;
    }
    return true;
  }

  // The page's file; false, with its name and why in *unwritten, when it
  // cannot be written.
  bool write(const Page& page, int number, std::string* unwritten) {
    char name[32];
    bool written = false;
    if (o_.compression == 4) {
      std::snprintf(name, sizeof name, "/page-%03d.tif", number);
      written = WritePageFile(o_.folder + name, [&](const std::string& file) { return write_tiff(file, page); });
    } else {
      const char* kind = page.samples == 3 ? "ppm" : page.bits == 1 ? "pbm" : "pgm";
      std::snprintf(name, sizeof name, "/page-%03d.%s", number, kind);
      written = WritePageFile(o_.folder + name, [&](const std::string& file) { return write_pnm(file, page); });
    }
    if (!written) *unwritten = zvcli::unwritten(o_.folder + name, o_.folder + name);
    return written;
  }

  static bool write_tiff(const std::string& path, const Page& page) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The directory is written by the flush: a failure there fails the page.
    const bool ok = TIFFWriteRawStrip(tiff, 0, const_cast<BYTE*>(page.data.data()),
                                      static_cast<tmsize_t>(page.data.size())) >= 0 &&
                    TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    return ok;
  }

  static bool write_pnm(const std::string& path, const Page& page) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const char* magic = page.samples == 3 ? "P6" : page.bits == 1 ? "P4" : "P5";
    std::fprintf(out, "%s\n%d %d\n", magic, static_cast<int>(page.width), static_cast<int>(page.height));
    if (page.bits != 1) std::fprintf(out, "%d\n", (1 << page.bits) - 1);
    std::vector<BYTE> bytes = page.data;
    // The driver's gray is white at 0; a gray map is black at 0.
    if (page.samples == 1 && page.bits == 8) {
      for (BYTE& b : bytes) b = static_cast<BYTE>(255 - b);
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
  }

  // Stack, pages until the feeder is empty (or --pages), end of stack.
  int run() {
    PixLink stack{}, link{};
    if (LONG r = d_.send(SCAN_DRV_NSTACK, 0, &stack); r < 0) return failed("the stack", r), 1;
    int pages = 0;
    bool ok = true;
    // A source that cannot tell whether the feeder holds paper is not asked
    // again: its empty feeder ends the stack at the page start.
    bool ask_feeder = true;
    while (o_.pages < 0 || pages < o_.pages) {
      DWORD paper = 0;
      if (ask_feeder) {
        const LONG r = d_.send(SCAN_DRV_STACK, 1, &paper);
        if (r == 0 && paper == 1) break;
        ask_feeder = pix_code(r) != PIX_ERR_CANT_TELL_PAPER;
      }
      const LONG started = d_.send(SCAN_DRV_NPAGE, 0, &link);
      if (pix_code(started) == PIX_ERR_NO_PAPER) break;
      if (started < 0) {
        ok = failed("page start", started);
        break;
      }
      Page page;
      const bool read_ok = read(&page);
      d_.send(SCAN_DRV_EPAGE);
      if (!read_ok) {
        ok = false;
        break;
      }
      ++pages;
      if (std::string unwritten; !write(page, pages, &unwritten)) {
        std::fprintf(stderr, "zvisis: page %d: %s\n", pages, unwritten.c_str());
        ok = false;
        break;
      }
      std::printf("page %d: %d x %d, %d bit%s x %d, %zu bytes\n", pages, static_cast<int>(page.width),
                  static_cast<int>(page.height), static_cast<int>(page.bits), page.bits == 1 ? "" : "s",
                  static_cast<int>(page.samples), page.data.size());
    }
    d_.send(SCAN_DRV_ESTACK);
    std::printf("summary: pages=%d\n", pages);
    return ok ? 0 : 1;
  }

 private:
  isishost::DriverInstance& d_;
  const Options& o_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    usage(stdout);
    return 0;
  }
  if (!parse(argc, argv, &o)) {
    usage(stderr);
    return 2;
  }
  const zvcli::Usage manners{"zvisis", ""};
  if (!zvcli::machine_root_ready(manners) || !zvcli::named_path(manners, o.output.c_str(), &o.folder)) return 1;
  mkdir(o.folder.c_str(), 0777);
  if (!o.source.empty() && !set_default_source(o.source)) {
    std::fprintf(stderr, "zvisis: the registry value \"Default Source\" could not be written\n");
    return 1;
  }
  std::string error;
  auto library = isishost::DriverLibrary::load("ZvrScan.pxn", &error);
  if (!library) {
    std::fprintf(stderr, "zvisis: %s\n", error.c_str());
    return 1;
  }
  isishost::DriverInstance driver(library->entry());
  if (driver.created() != 0) {
    std::fprintf(stderr, "zvisis: the driver made no instance (%d)\n", static_cast<int>(driver.created()));
    return 1;
  }
  driver.send(SCAN_DRV_LOAD);
  driver.send(SCAN_DRV_INITIALIZE);
  Scan scan(driver, o);
  if (o.dialog) {
    // Cancel keeps the source there is.
    const LONG r = driver.send(SCAN_DRV_CONFIGURE);
    if (r < 0 && pix_code(r) != PIX_ERR_CANCELLED) return scan.failed("the source selection", r), 1;
  } else if (!scan.session_open()) {
    return scan.no_session(), 1;
  }
  if (!scan.settings()) return 1;
  return scan.run();
}
