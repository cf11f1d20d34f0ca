// The view control against IPLImageDisplay drawing the same window into the
// same raster (the control's window on a form of the control container):
// - handoff_first_paint: a 300-dpi letter page (2550 x 3300, bitonal) handed
//   over as a scan control hands a page (PrivateScanHID, PrivateAction 1)
//   and shown gray, fitted into 850 x 1100, up to the end of its first
//   paint; the peer draws a page made the same way at the same 3:1 gray
//   into the window.
// - vscroll_page_step: one WM_VSCROLL page step of the page at 1:1 (the
//   contents scrolled, the window repainted); the peer draws the window at
//   the new offset.
// The page handed over each time is made before the clock runs. Prints
// <name> ours_ms=<x> peer_ms=<y> ratio=<x/y>.

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <memory>
#include <string>

#include "../runs/letter_page.h"
#include "imglib.h"
#include "ratio_report.h"
#include "temp_root.h"
#include "win/path.h"
#include "win/profile.h"
#include "windows.h"
#include "zrq310.h"
#include "zv/container/form.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 1100;

struct Bench {
  std::unique_ptr<zv::container::Form> form;
  IDispatch* view = nullptr;
  HWND window = 0;
  ZVStorageHandle storage = 0;
  std::string page_file;

  Bench() {
    const std::string root = zbench::temp_root();
    const std::string bin = zwin::module_directory_native();
    WritePrivateProfileStringA("Defaults", "FilterPath", bin.c_str(), "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Storage Filters", "StgFlt1", "TIFF,ZTIFF32.FLT", "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Document Filters", "DocFlt1", "MTIFF, ZTIFD32.FLT, ZTIFF32.FLT", "Zivra200.ini");
    write_page(root + "/letter.tif");
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryA(ZV_ZVIEW);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (reg == nullptr || reg() != S_OK) std::abort();
    form = std::make_unique<zv::container::Form>(kWidth, kHeight);
    form->set_user_mode(TRUE);
    if (form->create("View1", "ZVIEW.ZViewCtrl.1", RECT{0, 0, kWidth, kHeight}) != S_OK) std::abort();
    view = form->control("View1");
    window = GetWindow(form->window(), GW_CHILD);
    ZVStorageOpen(&storage);
  }

  void write_page(const std::string& path) {
    page_file = path;
    letter_page::Page page = letter_page::text_page();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, letter_page::kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, letter_page::kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, letter_page::kHeight);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> rows(static_cast<size_t>((letter_page::kWidth + 7) / 8) * letter_page::kHeight);
    const size_t stride = (letter_page::kWidth + 7) / 8;
    for (uint32_t y = 0; y < letter_page::kHeight; ++y) std::memcpy(&rows[y * stride], page.line(y), stride);
    TIFFWriteEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    TIFFClose(t);
  }

  // The page in memory as lines, as the scan control's display copy is.
  ImageDesc memory_page() {
    DWORD pages = 0;
    DocDesc doc = 0;
    ImageDesc file = 0;
    ZVStorageDocImageOpen(storage, page_file.c_str(), 1, &pages, &doc, &file);
    ImageDesc memory = 0;
    ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &memory);
    ZERR s = 0;
    SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPREE, &s);
    ZVStorageImageCopy(storage, file, memory);
    ZVCloseDoc(storage, &doc, &file);
    return memory;
  }

  HRESULT put(const char16_t* name, LONG value) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    view->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&v, &named, 1, 1};
    return view->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void BM_handoff_ours(benchmark::State& state) {
  Bench& b = bench();
  b.put(u"Gray", TRUE);
  b.put(u"FitWidth", TRUE);
  b.put(u"FitHeight", TRUE);
  for (auto _ : state) {
    state.PauseTiming();
    const ImageDesc page = b.memory_page();
    state.ResumeTiming();
    b.put(u"PrivatePageNum", 1);
    b.put(u"PrivateScanHID", static_cast<LONG>(page));
    if (b.put(u"PrivateAction", 1) != S_OK) state.SkipWithError("hand-off failed");
  }
}

// Display settings of the window at n:1, gray or not.
HIPLSETTINGS display_settings(DWORD n, bool gray) {
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  IPLSettingsSet(settings, IPLS_bScaleToGray, 0, gray ? 1 : 0, 4);
  for (DWORD id : {IPLS_nHorzScaleN, IPLS_nVertScaleN}) IPLSettingsSet(settings, id, 0, n, 4);
  for (DWORD id : {IPLS_nHorzScaleM, IPLS_nVertScaleM}) IPLSettingsSet(settings, id, 0, 1, 4);
  return settings;
}

// IPLImageDisplay of the window at the given ratio, gray or not, at an offset.
void peer_draw(benchmark::State& state, ImageDesc page, DWORD n, bool gray, bool scroll) {
  Bench& b = bench();
  HIPLSETTINGS settings = display_settings(n, gray);
  RECT client{};
  GetClientRect(b.window, &client);
  LONG y = 0;
  for (auto _ : state) {
    if (scroll) y = y == 0 ? 550 : 0;
    HDC dc = GetDC(b.window);
    const ZERR s = IPLImageDisplay(page, settings, nullptr, dc, b.window, 0, &client, nullptr, 0, y, 0);
    ReleaseDC(b.window, dc);
    if (s != 0) state.SkipWithError("display failed");
  }
  IPLSettingsClose(settings);
}

// The peer of the hand-off draws a page made before the clock runs, as the
// control is handed one: a first paint of a new page each time, not a
// repaint of one the caches already hold.
void BM_handoff_peer(benchmark::State& state) {
  Bench& b = bench();
  HIPLSETTINGS settings = display_settings(3, true);
  RECT client{};
  GetClientRect(b.window, &client);
  for (auto _ : state) {
    state.PauseTiming();
    const ImageDesc page = b.memory_page();
    state.ResumeTiming();
    HDC dc = GetDC(b.window);
    const ZERR s = IPLImageDisplay(page, settings, nullptr, dc, b.window, 0, &client, nullptr, 0, 0, 0);
    ReleaseDC(b.window, dc);
    if (s != 0) state.SkipWithError("display failed");
    state.PauseTiming();
    ZVStorageImageClose(b.storage, page);
    state.ResumeTiming();
  }
  IPLSettingsClose(settings);
}

void BM_vscroll_ours(benchmark::State& state) {
  Bench& b = bench();
  b.put(u"Gray", FALSE);
  b.put(u"FitWidth", FALSE);
  b.put(u"FitHeight", FALSE);
  b.put(u"ScaleN", 1);
  b.put(u"ScaleM", 1);
  b.put(u"PrivatePageNum", 1);
  b.put(u"PrivateScanHID", static_cast<LONG>(b.memory_page()));
  b.put(u"PrivateAction", 1);
  bool down = true;
  for (auto _ : state) {
    SendMessageA(b.window, WM_VSCROLL, MAKEWPARAM(down ? SB_PAGEDOWN : SB_PAGEUP, 0), 0);
    down = !down;
  }
}

void BM_vscroll_peer(benchmark::State& state) {
  const ImageDesc page = bench().memory_page();
  peer_draw(state, page, 1, false, true);
  ZVStorageImageClose(bench().storage, page);
}

BENCHMARK(BM_handoff_ours)->Name("handoff_first_paint/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_handoff_peer)->Name("handoff_first_paint/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vscroll_ours)->Name("vscroll_page_step/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vscroll_peer)->Name("vscroll_page_step/peer")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "peer"); }
