// A Batch print job to file: 20 letter pages at 300 dpi, bitonal, printed
// by the print control (ZPrint.ocx on a form of the container) to a
// monochrome 600-dpi letter printer's page and appended to one G4 TIFF
// document, against Leptonica reading each page, scaling it 2x and
// appending it as G4 TIFF. The control's figure includes what printing to
// file is: each page drawn into a white bitmap of the printable area and
// written from there. peak_rss_mb is the process's peak resident size
// after the run (one 600-dpi page bitmap is about 4 MB).

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <tiffio.h>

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

// A page of text-like strokes, different on each page, as a G4 TIFF.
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
    const int line = y % 60;
    if (y > 300 && y < kHeight - 300 && line >= 20 && line < 44) {
      for (int x = 300; x < kWidth - 300; ++x) {
        const int cell = (x + 7 * n + y / 60 * 13) % 40;
        if (cell < 22 && (cell % 6 < 3 || line % 8 < 3)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(tif);
}

struct Setup {
  HMODULE library = 0;
  std::unique_ptr<zv::container::Form> form;
  std::vector<std::string> pages;  // Windows paths
  int offered = 0;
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
      }
    });
    put(u"DeviceMethod", number(1));
    put(u"PrintToFile", boolean(true));
    put(u"IOStgFlt", text("MTIFF"));
    put(u"IOCompression", number(8));
    put(u"IOWriteMode", number(2));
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
  for (auto _ : state) {
    std::filesystem::remove(native("c/OUT/ours.tif"));
    s.offered = 0;
    s.put(u"Action", Setup::number(1));
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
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
  }
  (void)s;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

}  // namespace

BENCHMARK(BM_PrintToG4Document_ours)->Name("print_g4_document/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintToG4Document_leptonica)
    ->Name("print_g4_document/leptonica")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "leptonica"); }
