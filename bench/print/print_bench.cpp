// A Batch print job to file: 20 letter pages at 300 dpi, bitonal, printed
// by the print control (ZPrint.ocx on a form of the container) to a
// monochrome 600-dpi letter printer's page and appended to one G4 TIFF
// document, against Leptonica reading each page, scaling it 2x and
// appending it as G4 TIFF. The control's figure includes what printing to
// file is: each page drawn into a white bitmap of the printable area and
// written from there. peak_rss_mb is the process's peak resident size
// after the run (one 600-dpi page bitmap is about 4 MB).
//
// Each road's document is checked: after every iteration it must hold the
// 20 pages, and after the last one every page must be the source page
// doubled at 600 dpi (the control's pages are the printer's printable area,
// so they are compared over their own size). A road that fails the check
// reports an error instead of a figure, and the program exits with 1.

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "temp_root.h"
#include "win/ocx.h"
#include "win/profile.h"
#include "win/spool.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

constexpr int kPages = 20;
constexpr int kWidth = 2550, kHeight = 3300;  // letter at 300 dpi

std::string native(const std::string& relative) { return zbench::temp_root() + "/" + relative; }

// Page n's pixel at (x, y): text-like strokes, different on each page.
bool source_black(int x, int y, int n) {
  const int line = y % 60;
  if (y <= 300 || y >= kHeight - 300 || line < 20 || line >= 44 || x < 300 || x >= kWidth - 300) return false;
  const int cell = (x + 7 * n + y / 60 * 13) % 40;
  return cell < 22 && (cell % 6 < 3 || line % 8 < 3);
}

// The page as a G4 TIFF.
void write_page(const std::string& path, int n) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) std::abort();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  std::vector<uint8_t> row((kWidth + 7) / 8);
  for (int y = 0; y < kHeight; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < kWidth; ++x) {
      if (source_black(x, y, n)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(tif);
}

bool any_failure = false;

// A road that did not do its work: said on stderr, and an error in place of
// its figure.
void fail(benchmark::State& state, const std::string& fault) {
  std::fprintf(stderr, "print_bench: %s\n", fault.c_str());
  any_failure = true;
  state.SkipWithError(fault.c_str());
}

// The pages of a TIFF document; -1 when it cannot be opened.
int page_count(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return -1;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

// Whether the current page of `tif` is source page n doubled, over the
// page's own size (the doubled page's, or less by a printer's margins of at
// most a quarter inch a side), at 600 dpi; the fault otherwise.
std::string compare_page(TIFF* tif, int n) {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, photometric = 0;
  float xres = 0, yres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
  const std::string page = "page " + std::to_string(n + 1) + ": ";
  constexpr uint32_t kMargins = 2 * 150;
  if (bits != 1 || width + kMargins < 2 * kWidth || height + kMargins < 2 * kHeight || width > 2 * kWidth ||
      height > 2 * kHeight) {
    return page + std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(bits) + " bits";
  }
  if (xres != 600 || yres != 600) return page + "resolution " + std::to_string(xres) + " x " + std::to_string(yres);
  const uint8_t ink = photometric == PHOTOMETRIC_MINISWHITE ? 1 : 0;
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif))), want(row.size());
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) return page + "row " + std::to_string(y) + " unreadable";
    if (y % 2 == 0) {  // an odd row repeats the even one above it
      std::fill(want.begin(), want.end(), 0);
      for (uint32_t x = 0; x < width; ++x) {
        if (source_black(static_cast<int>(x / 2), static_cast<int>(y / 2), n) == (ink == 1)) {
          want[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
    for (uint32_t x = width; x % 8 != 0; ++x) row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    if (std::memcmp(row.data(), want.data(), (width + 7) / 8) != 0) return page + "row " + std::to_string(y) + " differs";
  }
  return "";
}

// Whether the document holds the 20 pages, every one compared when asked.
bool check_document(benchmark::State& state, const std::string& path, bool pixels) {
  const int pages = page_count(path);
  std::string fault;
  if (pages != kPages) {
    fault = path + " holds " + std::to_string(pages) + " pages, not " + std::to_string(kPages);
  } else if (pixels) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    for (int n = 0; tif != nullptr && n < kPages && fault.empty(); ++n) {
      if (n > 0 && !TIFFReadDirectory(tif)) fault = "page " + std::to_string(n + 1) + " unreadable";
      if (fault.empty()) fault = compare_page(tif, n);
    }
    if (tif == nullptr) fault = "cannot be opened";
    if (tif != nullptr) TIFFClose(tif);
    if (!fault.empty()) fault = path + ", " + fault;
  }
  if (fault.empty()) return true;
  fail(state, fault);
  return false;
}

struct Setup {
  HMODULE library = 0;
  std::unique_ptr<zv::container::Form> form;
  std::vector<std::string> pages;  // Windows paths
  int offered = 0;
  bool job_failed = false;  // the control fired Error
  IDispatch* control = nullptr;

  Setup() {
    zbench::temp_root();
    std::filesystem::create_directories(native("c/WINDOWS"));
    std::filesystem::create_directories(native("c/PAGES"));
    std::filesystem::create_directories(native("c/OUT"));
    std::ofstream(native("c/WINDOWS/Zivra200.ini"))
        << "[Defaults]\nFilterPath=" << ZV_FILTERS
        << "\n[WIN32 Storage Filters]\nStgFlt1=TIFF,ZTIFF32.FLT\n"
           "[WIN32 Document Filters]\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\n";
    zwin::spool::PrinterConfig printer;
    printer.name = "Fine Laser";
    printer.resolutions = {{600, 600}};
    printer.pictures = false;
    if (!zwin::spool::install_printer(printer)) std::abort();
    WriteProfileStringA("windows", "device", "Fine Laser,ZIVRAPRN,LPT1:");
    for (int n = 0; n < kPages; ++n) {
      const std::string name = "page" + std::to_string(n + 1) + ".tif";
      write_page(native("c/PAGES/" + name), n);
      pages.push_back("C:\\PAGES\\" + name);
    }
    CoInitialize(nullptr);
    library = LoadLibraryA(ZV_ZPRINT);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (reg == nullptr || reg() != S_OK) std::abort();
    form = std::make_unique<zv::container::Form>(300, 200);
    form->set_user_mode(TRUE);
    if (form->create("Print1", "ZPRINT.ZPrntCtrl.1", RECT{10, 10, 38, 38}) != S_OK) std::abort();
    control = form->control("Print1");
    form->on_event([this](const zv::container::Event& e) {
      if (e.name == "PageStart") {
        const std::string next = offered < kPages ? pages[offered] : "";
        ++offered;
        put(u"PSFileName", text(next));
      } else if (e.name == "PageEnd") {
        put(u"PEFileName", text("C:\\OUT\\ours.tif"));
      } else if (e.name == "Error") {
        std::fprintf(stderr, "print job error %d\n", *e.args[0].piVal);
        job_failed = true;
      }
    });
    put(u"DeviceMethod", number(1));
    put(u"PrintToFile", boolean(true));
    put(u"IOStgFlt", text("MTIFF"));
    put(u"IOCompression", number(8));
    put(u"IOWriteMode", number(2));
    // The 300-dpi page at its size on the 600-dpi printer: drawn at 2x, as
    // Leptonica scales it.
    for (const char16_t* scale : {u"ScaleHorzM", u"ScaleVertM"}) put(scale, number(2));
    for (const char16_t* scale : {u"ScaleHorzN", u"ScaleVertN"}) put(scale, number(1));
  }
  static VARIANT text(const std::string& s) {
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = zwin::com::bstr_from_ansi(s.c_str());
    return v;
  }
  static VARIANT number(SHORT n) {
    VARIANT v{};
    v.vt = VT_I2;
    v.iVal = n;
    return v;
  }
  static VARIANT boolean(bool b) {
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  void put(const char16_t* name, VARIANT value) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    control->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    EXCEPINFO info{};
    if (control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr) != S_OK) {
      std::fprintf(stderr, "put failed\n");
    }
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    VariantClear(&value);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PrintToG4Document_ours(benchmark::State& state) {
  Setup& s = setup();
  const std::string out = native("c/OUT/ours.tif");
  for (auto _ : state) {
    std::filesystem::remove(out);
    s.offered = 0;
    s.job_failed = false;
    s.put(u"Action", Setup::number(1));
    state.PauseTiming();
    if (s.job_failed) return fail(state, "the print control's job fired Error");
    if (!check_document(state, out, false)) return;  // an error ends the timing
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
  check_document(state, out, true);
}

void BM_PrintToG4Document_leptonica(benchmark::State& state) {
  Setup& s = setup();
  const std::string out = native("c/OUT/leptonica.tif");
  for (auto _ : state) {
    std::filesystem::remove(out);
    for (int n = 0; n < kPages; ++n) {
      PIX* page = pixRead(native("c/PAGES/page" + std::to_string(n + 1) + ".tif").c_str());
      PIX* doubled = pixExpandBinaryPower2(page, 2);
      pixSetResolution(doubled, 600, 600);
      pixWriteTiff(out.c_str(), doubled, IFF_TIFF_G4, n == 0 ? "w" : "a");
      pixDestroy(&doubled);
      pixDestroy(&page);
    }
    state.PauseTiming();
    if (!check_document(state, out, false)) return;  // an error ends the timing
    state.ResumeTiming();
  }
  (void)s;
  state.counters["peak_rss_mb"] = peak_rss_mb();
  check_document(state, out, true);
}

}  // namespace

BENCHMARK(BM_PrintToG4Document_ours)->Name("print_g4_document/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintToG4Document_leptonica)
    ->Name("print_g4_document/leptonica")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  const int status = zbench::run_with_ratios(argc, argv, "leptonica");
  return any_failure ? 1 : status;
}
