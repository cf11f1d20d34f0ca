// One process converting a batch of TIFF pages, either through the image
// library's copy and the TIFF filter (ours) or through libtiff alone (the
// peer), doing the same work: read each page's lines and write them as G4
// or as JPEG at quality 75, or move a G4 page's coded strip unchanged.
// Prints the seconds the batch took, start-up left out. The peer maps the
// pages it reads, as libtiff does unless told; peer_unmapped reads them
// (libtiff's "m"), which costs less where unmapping is dear.
//
//   copy_pages ours|peer|peer_unmapped g4|jpeg|move OUTPUT_FOLDER PAGE...

#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filterhub.h"
#include "imglib.h"
#include "stgfilter.h"
#include "win/module.h"
#include "win/path.h"

namespace {

constexpr int kQuality = 75;

std::string out_name(const std::string& folder, const std::string& page) {
  const size_t slash = page.rfind('/');
  return folder + "/" + (slash == std::string::npos ? page : page.substr(slash + 1));
}

// Ours: the copy between two descriptors of the TIFF filter.
class Ours {
 public:
  Ours() {
    HMODULE m = LoadLibraryA((zwin::module_directory_native() + "/ZTIFF32.FLT").c_str());
    tiff_ = m == 0 ? nullptr
                   : reinterpret_cast<STORAGEPROC>(reinterpret_cast<void*>(GetProcAddress(m, "StorageProc")));
    LONG count = 0;
    IPLOpen(&count, nullptr);
    IPLSettingsOpen(&settings_);
    IPLSettingsSet(settings_, IPLS_dwCopyOptions, 0, 0x4, sizeof(DWORD));
  }
  ~Ours() {
    IPLSettingsClose(settings_);
    IPLClose(nullptr, nullptr);
  }
  bool ready() const { return tiff_ != nullptr; }

  // A move keeps the page's flags (its polarity among them), as the peer's
  // raw strip does.
  bool convert(const std::string& in, const std::string& out, DWORD format, bool move) {
    IPLSettingsSet(settings_, IPLS_dwCopyOptions, 0, move ? 0x44 : 0x4, sizeof(DWORD));
    ZERR s = 0;
    ImageDesc src = CreateImageDesc(tiff_, &s), dst = CreateImageDesc(tiff_, &s);
    SetImageAttr(src, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(in.c_str()), &s);
    ZERR status = OpenImage(src);
    if (status == 0) {
      SetImageAttr(dst, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(out.c_str()), &s);
      SetImageAttr(dst, IMGATTR_COMPFORMAT, format, &s);
      SetImageAttr(dst, IMGATTR_FORMATFLAGS, ZGFMT_CODED_MSB_FIRST, &s);
      if (format == ZGCOMPJPEG) SetImageAttr(dst, IMGATTR_QUALITY, kQuality, &s);
      status = CreateImage(dst);
      if (status == 0) {
        status = IPLImageCopy(src, dst, settings_);
        const ZERR closed = CloseImage(dst);
        if (status == 0) status = closed;
      }
      CloseImage(src);
    }
    DeleteImageDesc(src);
    DeleteImageDesc(dst);
    return status == 0;
  }

 private:
  STORAGEPROC tiff_ = nullptr;
  HIPLSETTINGS settings_ = 0;
};

// The peer: libtiff reading scanlines and writing them coded, or moving the
// raw strip.
bool peer_convert(const std::string& in, const std::string& out, const char* mode, bool mapped) {
  TIFF* from = TIFFOpen(in.c_str(), mapped ? "r" : "rm");
  if (from == nullptr) return false;
  TIFF* to = TIFFOpen(out.c_str(), "w");
  if (to == nullptr) {
    TIFFClose(from);
    return false;
  }
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = 0;
  float xres = 300, yres = 300;
  TIFFGetField(from, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(from, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(from, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(from, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(from, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(from, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(from, TIFFTAG_YRESOLUTION, &yres);
  TIFFSetField(to, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(to, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(to, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(to, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(to, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(to, TIFFTAG_XRESOLUTION, xres);
  TIFFSetField(to, TIFFTAG_YRESOLUTION, yres);
  TIFFSetField(to, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(to, TIFFTAG_ROWSPERSTRIP, height);
  bool ok = true;
  if (std::strcmp(mode, "move") == 0) {
    uint16_t compression = 0;
    TIFFGetField(from, TIFFTAG_COMPRESSION, &compression);
    TIFFSetField(to, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(to, TIFFTAG_PHOTOMETRIC, photometric);
    uint32_t rows = height;
    TIFFGetFieldDefaulted(from, TIFFTAG_ROWSPERSTRIP, &rows);
    TIFFSetField(to, TIFFTAG_ROWSPERSTRIP, rows);
    std::vector<uint8_t> strip;
    for (uint32_t s = 0; ok && s < TIFFNumberOfStrips(from); ++s) {
      const auto size = static_cast<tmsize_t>(TIFFGetStrileByteCount(from, s));
      strip.resize(static_cast<size_t>(size));
      ok = TIFFReadRawStrip(from, s, strip.data(), size) == size && TIFFWriteRawStrip(to, s, strip.data(), size) == size;
    }
  } else {
    const bool g4 = std::strcmp(mode, "g4") == 0;
    TIFFSetField(to, TIFFTAG_COMPRESSION, g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_JPEG);
    if (g4) {
      TIFFSetField(to, TIFFTAG_PHOTOMETRIC, photometric);
    } else {
      TIFFSetField(to, TIFFTAG_JPEGQUALITY, kQuality);
      TIFFSetField(to, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
      if (samples == 3) TIFFSetField(to, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(from)));
    for (uint32_t y = 0; ok && y < height; ++y) {
      ok = TIFFReadScanline(from, line.data(), y, 0) >= 0 && TIFFWriteScanline(to, line.data(), y, 0) >= 0;
    }
  }
  TIFFClose(from);
  TIFFClose(to);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: copy_pages ours|peer|peer_unmapped g4|jpeg|move OUTPUT_FOLDER PAGE...\n");
    return 2;
  }
  const std::string who = argv[1], mode = argv[2], folder = argv[3];
  const DWORD format = mode == "g4" || mode == "move" ? DWORD{ZGCOMPG4} : DWORD{ZGCOMPJPEG};
  Ours ours;
  if (who == "ours" && !ours.ready()) {
    std::fprintf(stderr, "copy_pages: ZTIFF32.FLT cannot be loaded\n");
    return 1;
  }
  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 4; i < argc; ++i) {
    const std::string out = out_name(folder, argv[i]);
    const bool ok = who == "ours" ? ours.convert(argv[i], out, format, mode == "move")
                                  : peer_convert(argv[i], out, mode.c_str(), who != "peer_unmapped");
    if (!ok) ++failed;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds=%.4f failed=%d\n", seconds, failed);
  return failed == 0 ? 0 : 1;
}
