// The viewer's refresh: a 300-dpi letter page (2550 x 3300, bitonal, and
// again of 8 and of 24 bits) published under "OspreyTempDibMapFile" as the
// hub publishes it, shown by
// ZViewLib.ZView gray and fitted into 850 x 1100 up to the end of its paint
// (the mapping read and checked, the page loaded, drawn); beside
// IPLImageDisplay drawing the same page at the same 3:1 gray into the same
// window, as bench/view does, after taking the published page out of the
// mapping as ours does (opened, its DIB copied into a block of its own); the
// peer's image of the page is made in memory before its clock runs.
// Prints viewer_refresh ours_ms=<x> peer_ms=<y> ratio=<x/y>, and the same
// for viewer_refresh_8bit and viewer_refresh_24bit.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../runs/letter_page.h"
#include "dibmap.h"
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

// The page as a packed DIB of `bits` (1, 8 or 24), rows bottom-up: bitonal
// white index 0 and black index 1; 8 bits a gray ramp as the hub publishes
// it, the text black on a light shade; 24 bits the text dark blue on a
// light tint.
std::vector<uint8_t> letter_dib(int bits) {
  letter_page::Page page = letter_page::text_page();
  const size_t pitch = (size_t{letter_page::kWidth} * bits + 31) / 32 * 4;
  const size_t colours = bits == 24 ? 0 : size_t{1} << bits;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + 4 * colours + pitch * letter_page::kHeight);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = letter_page::kWidth;
  h.biHeight = letter_page::kHeight;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biClrUsed = static_cast<DWORD>(colours);
  h.biXPelsPerMeter = h.biYPelsPerMeter = 11811;
  std::memcpy(dib.data(), &h, sizeof h);
  uint8_t* table = dib.data() + sizeof h;
  if (bits == 1) {
    std::memset(table, 255, 3);  // white, then black
  } else {
    for (size_t i = 0; i < colours; ++i) std::memset(table + 4 * i, static_cast<int>(i), 3);
  }
  uint8_t* rows = table + 4 * colours;
  for (uint32_t y = 0; y < letter_page::kHeight; ++y) {
    uint8_t* row = rows + pitch * (letter_page::kHeight - 1 - y);
    const uint8_t* line = page.line(y);
    if (bits == 1) {
      std::memcpy(row, line, letter_page::kPitch);
      continue;
    }
    for (uint32_t x = 0; x < letter_page::kWidth; ++x) {
      const bool ink = (line[x / 8] & (0x80 >> (x % 8))) != 0;
      const auto shade = static_cast<uint8_t>(200 + x * 55 / letter_page::kWidth);
      if (bits == 8) {
        row[x] = ink ? 0 : shade;
      } else {
        row[3 * x] = ink ? 120 : 255;
        row[3 * x + 1] = ink ? 20 : shade;
        row[3 * x + 2] = ink ? 10 : shade;
      }
    }
  }
  return dib;
}

struct Bench {
  std::unique_ptr<zv::container::Form> form;
  IDispatch* view = nullptr;
  HWND window = 0;
  HANDLE mapping = 0;
  DWORD published_bytes = 0;  // the DIB's bytes in the mapping
  ZVStorageHandle storage = 0;
  std::string page_file;
  int bits = 0;  // of the page published now

  Bench() {
    zbench::temp_root();  // points ZIVRA_ROOT at the run's own root first
    WritePrivateProfileStringA("Defaults", "FilterPath", zwin::module_directory_native().c_str(), "Zivra200.ini");
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryA(ZV_ZVIEWLIB);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (reg == nullptr || reg() != S_OK) std::abort();
    form = std::make_unique<zv::container::Form>(kWidth, kHeight);
    form->set_user_mode(TRUE);
    if (form->create("ZView1", "ZViewLib.ZView", RECT{0, 0, kWidth, kHeight}) != S_OK) std::abort();
    view = form->control("ZView1");
    window = GetWindow(form->window(), GW_CHILD);
    ZVStorageOpen(&storage);
  }

  // Publishes the page of `depth` bits (and writes it as the peer's BMP
  // file) unless it is the one published now.
  void use(int depth) {
    if (depth == bits) return;
    bits = depth;
    const std::vector<uint8_t> dib = letter_dib(depth);
    if (mapping != 0) CloseHandle(mapping);
    publish(dib);
    write_bmp(zbench::temp_root() + "/letter" + std::to_string(depth) + ".bmp", dib);
  }

  void publish(const std::vector<uint8_t>& dib) {
    published_bytes = static_cast<DWORD>(dib.size());
    const DWORD total = static_cast<DWORD>(sizeof(DibMapHeader) + dib.size());
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, total, "OspreyTempDibMapFile");
    auto* base = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    const DibMapHeader header{20, 0, static_cast<DWORD>(dib.size()), letter_page::kWidth, letter_page::kHeight, 32, 32};
    std::memcpy(base, &header, sizeof header);
    std::memcpy(base + sizeof header, dib.data(), dib.size());
    UnmapViewOfFile(base);
  }

  void write_bmp(const std::string& path, const std::vector<uint8_t>& dib) {
    page_file = path;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib.data(), sizeof h);
    const uint32_t offset = static_cast<uint32_t>(14 + sizeof h + 4 * h.biClrUsed);
    const uint32_t total = static_cast<uint32_t>(14 + dib.size());
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    out.write(reinterpret_cast<const char*>(&total), 4);
    out.write("\0\0\0\0", 4);
    out.write(reinterpret_cast<const char*>(&offset), 4);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
  }

  // The same page in memory as lines, for the peer.
  ImageDesc memory_page() {
    DWORD pages = 0;
    DocDesc doc = 0;
    ImageDesc file = 0;
    ZVStorageDocImageOpen(storage, page_file.c_str(), 1, &pages, &doc, &file);
    ImageDesc memory = 0;
    ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &memory);
    ZERR s = 0;
    SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPRAW, &s);
    ZVStorageImageCopy(storage, file, memory);
    ZVCloseDoc(storage, &doc, &file);
    return memory;
  }

  // Opens the published mapping and copies its DIB into a new global block,
  // which is freed again; false when the mapping is not there.
  bool copy_published() {
    HANDLE m = OpenFileMappingA(FILE_MAP_READ, FALSE, "OspreyTempDibMapFile");
    if (m == 0) return false;
    const auto* base = static_cast<const uint8_t*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    bool ok = base != nullptr;
    if (ok) {
      DibMapHeader header{};
      std::memcpy(&header, base, sizeof header);
      // The size is taken only when it is the one published.
      HGLOBAL block = header.dib_size == published_bytes ? GlobalAlloc(GMEM_MOVEABLE, header.dib_size) : 0;
      ok = block != 0;
      if (ok) {
        std::memcpy(GlobalLock(block), base + sizeof header, header.dib_size);
        GlobalUnlock(block);
        GlobalFree(block);
      }
      UnmapViewOfFile(base);
    }
    CloseHandle(m);
    return ok;
  }

  HRESULT invoke(DISPID id, WORD flags, VARIANT* arg) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arg, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg != nullptr ? 1u : 0u,
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return view->Invoke(id, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
  }
  HRESULT put_bool(DISPID id, bool value) {
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return invoke(id, DISPATCH_PROPERTYPUT, &v);
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void BM_refresh_ours(benchmark::State& state, int bits) {
  Bench& b = bench();
  b.use(bits);
  b.put_bool(34, true);  // Gray
  b.put_bool(33, true);  // FitWidth
  b.put_bool(32, true);  // FitHeight
  for (auto _ : state) {
    if (b.invoke(DISPID_REFRESH, DISPATCH_METHOD, nullptr) != S_OK) state.SkipWithError("refresh failed");
    UpdateWindow(b.window);
  }
}

void BM_refresh_peer(benchmark::State& state, int bits) {
  Bench& b = bench();
  b.use(bits);
  HIPLSETTINGS settings = 0;
  IPLSettingsOpen(&settings);
  IPLSettingsSet(settings, IPLS_bScaleToGray, 0, 1, 4);
  for (DWORD id : {IPLS_nHorzScaleN, IPLS_nVertScaleN}) IPLSettingsSet(settings, id, 0, 3, 4);
  for (DWORD id : {IPLS_nHorzScaleM, IPLS_nVertScaleM}) IPLSettingsSet(settings, id, 0, 1, 4);
  RECT client{};
  GetClientRect(b.window, &client);
  for (auto _ : state) {
    state.PauseTiming();
    const ImageDesc page = b.memory_page();
    state.ResumeTiming();
    // The page taken out of the published mapping as ours takes it: the
    // mapping opened, its DIB copied into a block of its own.
    if (!b.copy_published()) state.SkipWithError("no published page");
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

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, int> figures[] = {
      {"viewer_refresh", 1}, {"viewer_refresh_8bit", 8}, {"viewer_refresh_24bit", 24}};
  for (const auto& [figure, bits] : figures) {
    const std::string name = figure;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_refresh_ours, bits)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/peer").c_str(), BM_refresh_peer, bits)->Unit(benchmark::kMillisecond);
  }
  return zbench::run_with_ratios(argc, argv, "peer");
}
