// The view control's pan and zones, each beside the control's own full
// repaint of the same window (one process, the same page at 1:1):
// - pan_sixteenth: Action 8 by 1/16 of the window's width, back and forth
//   (the contents move, only the uncovered strip is repainted); the peer
//   repaints the whole window at the same offsets.
// - zones_repaint: a full repaint of a window with 255 hatched zones with
//   captions; the peer repaints the same page in a window without zones.
// Prints <name> ours_ms=<x> peer_ms=<y> ratio=<x/y>.

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../runs/letter_page.h"
#include "ratio_report.h"
#include "temp_root.h"
#include "win/path.h"
#include "win/profile.h"
#include "windows.h"
#include "zv/container/form.h"

namespace {

// Drives two view controls on one form, both showing the same page file, and times pans and full
// repaints of them. The Bench constructor does the whole setup in order: filter settings and page
// file, control registration, form and views, page loading, then zones on the first view only.
// Everything goes to the controls through put, which sets a property by name over IDispatch. The
// pan runs and the zone-free repaint share the second view, so its offset carries over from one
// benchmark to the next.
constexpr int kWidth = 850;
constexpr int kHeight = 1100;
constexpr int kZones = 255;

void write_page(const std::string& path) {
  letter_page::Page page = letter_page::text_page();
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, letter_page::kWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, letter_page::kHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  // One strip holds the whole page, which is why a single write of strip 0 below is enough.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, letter_page::kHeight);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // Bytes per bitonal line, rounded up: a line of 2550 pixels needs 319. The rows are packed at
  // this stride because the encoder takes the strip as one contiguous block.
  const size_t stride = (letter_page::kWidth + 7) / 8;
  std::vector<uint8_t> rows(stride * letter_page::kHeight);
  for (uint32_t y = 0; y < letter_page::kHeight; ++y) std::memcpy(&rows[y * stride], page.line(y), stride);
  TIFFWriteEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
  TIFFClose(t);
}

// Takes over what the variant holds: it is cleared here after the call, so a caller must not use
// or free a string it passed in. The name is looked up again on every call, and that cost falls
// inside the timed loops that use put.
HRESULT put(IDispatch* view, const char16_t* name, VARIANT v) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  view->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  // A property put has to pass its value as an argument named DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&v, &named, 1, 1};
  const HRESULT hr = view->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  VariantClear(&v);
  return hr;
}
VARIANT number(LONG value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
VARIANT real(float value) {
  VARIANT v{};
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}
// Allocates a string that put releases; a variant made here and not handed to put would need its
// own VariantClear.
VARIANT text(const std::string& value) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi(value.c_str());
  return v;
}

// Two views of the same page side by side: View1 gets the zones.
struct Bench {
  std::unique_ptr<zv::container::Form> form;
  IDispatch* zoned = nullptr;
  IDispatch* plain = nullptr;
  HWND zoned_window = 0;
  HWND plain_window = 0;

  Bench() {
    const std::string root = zbench::temp_root();
    const std::string bin = zwin::module_directory_native();
    WritePrivateProfileStringA("Defaults", "FilterPath", bin.c_str(), "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Storage Filters", "StgFlt1", "TIFF,ZTIFF32.FLT", "Zivra200.ini");
    WritePrivateProfileStringA("WIN32 Document Filters", "DocFlt1", "MTIFF, ZTIFD32.FLT, ZTIFF32.FLT", "Zivra200.ini");
    const std::string page = root + "/letter.tif";
    write_page(page);
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryA(ZV_ZVIEW);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    // Registration comes before the form creates its views, since they are asked for by program
    // id.
    if (reg == nullptr || reg() != S_OK) std::abort();
    form = std::make_unique<zv::container::Form>(2 * kWidth, kHeight);
    form->set_user_mode(TRUE);
    if (form->create("View1", "ZVIEW.ZViewCtrl.1", RECT{0, 0, kWidth, kHeight}) != S_OK ||
        form->create("View2", "ZVIEW.ZViewCtrl.1", RECT{kWidth, 0, 2 * kWidth, kHeight}) != S_OK) {
      std::abort();
    }
    zoned = form->control("View1");
    plain = form->control("View2");
    // The handles depend on sibling order: the form's first child is taken for View1 and the next
    // for View2. Another window placed ahead of them would shift both.
    zoned_window = GetWindow(form->window(), GW_CHILD);
    plain_window = GetWindow(zoned_window, GW_HWNDNEXT);
    for (IDispatch* view : {zoned, plain}) {
      put(view, u"Gray", number(FALSE));
      put(view, u"FileName", text(page));
      put(view, u"Action", number(2));
    }
    add_zones();
  }

  // A grid of 15 by 17 zones over the window, every hatch, two captions.
  void add_zones() {
    // Column is i % 15 and row is i / 15. The last zone, i = 254, lands in column 14, row 16, at
    // left 788 and top 1028, ending at 838 and 1086, inside 850 x 1100. Steps of 56 and 64 against
    // sizes of 50 and 58 leave gaps of 6, so zones do not overlap.
    for (int i = 0; i < kZones; ++i) {
      // The puts that follow name no zone, so each pass relies on this one coming first.
      put(zoned, u"ZoneAction", number(3));
      put(zoned, u"ZoneUnits", number(2));
      put(zoned, u"ZoneLeft", real(static_cast<float>(4 + (i % 15) * 56)));
      put(zoned, u"ZoneTop", real(static_cast<float>(4 + (i / 15) * 64)));
      put(zoned, u"ZoneWidth", real(50));
      put(zoned, u"ZoneHeight", real(58));
      // Cycles through 2 to 7. Fifteen columns are not a multiple of six, so rows start
      // differently: i = 0 gives 2, i = 15 gives 5.
      put(zoned, u"ZoneFillStyle", number(2 + i % 6));
      put(zoned, u"ZoneFillColor", number(RGB(200, 0, 0)));
      std::string caption = "Z";  // in two steps: GCC 12 misreads "Z" + std::to_string as an overlapping copy
      caption += std::to_string(i + 1);
      put(zoned, u"ZoneCaptionLeft", text(caption));
      put(zoned, u"ZoneCaptionRight", text("R"));
    }
    put(zoned, u"ZoneActive", number(0));
    put(zoned, u"Action", number(2));
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

// UpdateWindow sends the paint message directly, so painting is over on return. Invalidation alone
// would leave it pending, as the benchmark loops dispatch no messages.
void repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

void BM_pan_ours(benchmark::State& state) {
  Bench& b = bench();
  bool right = true;
  for (auto _ : state) {
    // Integer division makes the step 53 pixels. Alternating between 53 and 0 means the offset
    // changes on each pass within a run.
    put(b.plain, u"XOffset", number(right ? kWidth / 16 : 0));
    if (put(b.plain, u"Action", number(8)) != S_OK) state.SkipWithError("pan failed");
    right = !right;
  }
}

void BM_pan_peer(benchmark::State& state) {
  Bench& b = bench();
  bool right = true;
  for (auto _ : state) {
    put(b.plain, u"XOffset", number(right ? kWidth / 16 : 0));
    repaint(b.plain_window);
    right = !right;
  }
}

void BM_zones_ours(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) repaint(b.zoned_window);
}

void BM_zones_peer(benchmark::State& state) {
  Bench& b = bench();
  // A pan run with an odd number of passes ends at offset 53, so the shared view is put back to 0
  // before timing.
  put(b.plain, u"XOffset", number(0));
  put(b.plain, u"Action", number(8));
  for (auto _ : state) repaint(b.plain_window);
}

BENCHMARK(BM_pan_ours)->Name("pan_sixteenth/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pan_peer)->Name("pan_sixteenth/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zones_ours)->Name("zones_repaint/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zones_peer)->Name("zones_repaint/peer")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zbench::run_with_ratios(argc, argv, "peer"); }
