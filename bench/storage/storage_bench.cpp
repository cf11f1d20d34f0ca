// Image storage at the rate pages arrive: a letter page at 200 dpi
// (1700 x 2200, bitonal) copied between descriptors by the dispatcher with
// its bits reversed, written through the TIFF filter as raw lines, and read
// back through it as G4 strips.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filterhub.h"
#include "win/module.h"

namespace {

// Rows are padded to whole bytes: 1700 pixels need 212.5 bytes, so the pitch is 213 and a page is
// 213 x 2200 = 468,600 bytes.
constexpr DWORD kWidth = 1700, kHeight = 2200, kPitch = (kWidth + 7) / 8;

STORAGEPROC load(const char* library) {
  // The module is never freed, so the returned procedure stays callable for the whole run. The
  // cast goes through void (*)() because compilers accept that type as a neutral step between
  // unrelated function pointers.
  HMODULE module = LoadLibraryA(library);
  return reinterpret_cast<STORAGEPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, "StorageProc")));
}

std::vector<uint8_t> letter_page() {
  std::vector<uint8_t> page(size_t{kPitch} * kHeight, 0);
  // Rows go in bands of 12, and the first band of every three stays white: rows 0 to 11 are blank,
  // 12 to 35 carry runs. Within those, about 3 bytes in 11 are set, shifting with the row so that
  // neighbouring rows differ.
  for (DWORD y = 0; y < kHeight; ++y) {
    for (DWORD x = 0; x < kPitch; ++x) {
      // Lines of "text": short runs on some lines, white elsewhere.
      if ((y / 12) % 3 != 0 && (x * 7 + y) % 11 < 3) page[size_t{y} * kPitch + x] = static_cast<uint8_t>(0x3C ^ y);
    }
  }
  return page;
}

// Describes the page to a descriptor. Only the code and flags vary between callers; the size,
// pitch and resolution must match what letter_page builds. No status is collected here.
void layout(ImageDesc image, DWORD code, DWORD flags) {
  const DWORD values[][2] = {{IMGATTR_COMPFORMAT, code}, {IMGATTR_FORMATFLAGS, flags}, {IMGATTR_WIDTH, kWidth},
                             {IMGATTR_HEIGHT, kHeight},   {IMGATTR_PITCH, kPitch},      {IMGATTR_XRES, 200},
                             {IMGATTR_YRES, 200}};
  for (const auto& v : values) SetImageAttr(image, v[0], v[1], nullptr);
}

// Hands over the whole page in a single call, which therefore also carries the end-of-image flag.
void store(ImageDesc image, const std::vector<uint8_t>& bytes) {
  DWORD written = 0;
  ImageDataStore(image, bytes.data(), static_cast<DWORD>(bytes.size()), &written, STG_END_OF_IMAGE);
}

// The process id in front of the leaf keeps two runs at the same time off each other's files.
std::string temp_path(const char* leaf) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + leaf)).string();
}

void BM_DataCopyReversingBits(benchmark::State& state) {
  STORAGEPROC memory = load("ZEMS32.FLT");
  ImageDesc source = CreateImageDesc(memory, nullptr);
  ImageDesc destination = CreateImageDesc(memory, nullptr);
  // The two layouts differ only in their format flags, 0x2 against 0x0, and that difference is
  // what makes the copy reverse bits.
  layout(source, 0x10, 0x2);
  layout(destination, 0x10, 0x0);
  const std::vector<uint8_t> page = letter_page();
  CreateImage(source);
  store(source, page);
  for (auto _ : state) {
    // The source is filled once, outside the timing, while creating and closing the destination is
    // part of every timed pass.
    CreateImage(destination);
    DWORD total = 0;
    if (ImageDataCopy(source, destination, 0, &total) != 0) state.SkipWithError("copy failed");
    CloseImage(destination);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
  DeleteImageDesc(source);
  DeleteImageDesc(destination);
}
BENCHMARK(BM_DataCopyReversingBits)->Unit(benchmark::kMillisecond);

void BM_TiffWriteRawPage(benchmark::State& state) {
  STORAGEPROC tiff = load("ZTIFF32.FLT");
  const std::string path = temp_path("_raw.tif");
  const std::vector<uint8_t> page = letter_page();
  ImageDesc image = CreateImageDesc(tiff, nullptr);
  SetImageAttr(image, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(path.c_str()), nullptr);
  for (auto _ : state) {
    // Takes away the file of the pass before, so that each pass writes a new one; this removal is
    // timed too.
    RemoveImage(image);
    CreateImage(image);
    layout(image, 0x10, 0x2);
    store(image, page);
    if (CloseImage(image) != 0) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
  RemoveImage(image);
  DeleteImageDesc(image);
}
BENCHMARK(BM_TiffWriteRawPage)->Unit(benchmark::kMillisecond);

void BM_TiffReadG4Strips(benchmark::State& state) {
  const std::string path = temp_path("_g4.tif");
  {
    // libtiff codes the page once.
    std::vector<uint8_t> page = letter_page();
    // With rows per strip equal to the height, the file holds one G4 strip of 2200 rows. TIFFClose
    // writes out the directory, so it has to come before the filter opens the file.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    for (DWORD y = 0; y < kHeight; ++y) TIFFWriteScanline(tif, page.data() + size_t{y} * kPitch, y, 0);
    TIFFClose(tif);
  }
  STORAGEPROC tiff = load("ZTIFF32.FLT");
  ImageDesc image = CreateImageDesc(tiff, nullptr);
  SetImageAttr(image, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(path.c_str()), nullptr);
  // Room for 48 whole rows of 213 bytes and 16 bytes more, so a page takes many calls.
  std::vector<uint8_t> buffer(10240);
  int64_t bytes = 0;
  for (auto _ : state) {
    if (OpenImage(image) != 0) state.SkipWithError("open failed");
    ZERR status = 0;
    // Any nonzero status ends the page, the normal end included. The count is added before the
    // status is tested, so bytes that come with the last status are counted, and zeroing it first
    // keeps a call that sets nothing from adding an old value.
    while (status == 0) {
      DWORD got = 0;
      status = ImageDataRetrieve(image, buffer.data(), static_cast<DWORD>(buffer.size()), &got);
      bytes += got;
    }
    CloseImage(image);
  }
  state.SetBytesProcessed(bytes);
  DeleteImageDesc(image);
  std::filesystem::remove(path);
}
BENCHMARK(BM_TiffReadG4Strips)->Unit(benchmark::kMillisecond);

}  // namespace
