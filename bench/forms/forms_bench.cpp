// The form recognition module on 300-dpi letter pages (2550 x 3300).
//
// 100 forms are drawn from seeds (ruled lines, boxes and column rules at
// places of their own) and written as G4 TIFF files with libtiff; the page is
// form 37 filled with lines of text, moved 12 columns right and 25 lines
// down. Figures:
//   offset_<n>/ours   command 1 on the page with n = 1, 10, 100 trained forms
//                     (form 37 among them), comparing by offset
//   scale_<n>/ours    the same comparing by scale
//   <figure>/floor    the same recognition done plainly: one walk of the
//                     same page's run-transition lines into its profile,
//                     then the same n forms' profiles (made untimed, as ours
//                     trains untimed) compared with it the same way (their
//                     segments' offsets, or the ratios of their segments'
//                     distances, voted into a plain histogram whose highest
//                     bin is taken)
//   train/ours        one form trained from its file (command 51 after the
//                     slot's name was set again)
//   train/floor       opening the form's file into run-transition lines
//                     and closing it, which training cannot do without
// No library in the distribution recognises forms this way; each figure is
// set beside that floor instead, which leaves out only what the module adds
// around the arithmetic (its form set, results, order and boost). Prints "<figure> ours_ms=<x> floor_ms=<y>".
//
// `forms_bench --instructions FIGURE` runs one figure (floor_offset_<n> or
// floor_scale_<n> for a floor) once between
// callgrind's start and stop of instrumentation (nothing is counted outside
// valgrind); bench/forms/instructions.sh counts every figure that way.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "../runs/letter_page.h"
#include "filterhub.h"
#include "imglib.h"
#include "instance.h"
#include "match.h"
#include "ratio_report.h"
#include "stgfilter.h"
#include "temp_root.h"
#include "win/path.h"
#include "zpm310.h"
#include "zvstg310.h"

namespace {

using letter_page::kHeight;
using letter_page::kPitch;
using letter_page::kWidth;
using letter_page::Page;

constexpr int kForms = 100;
constexpr int kPageForm = 37;
DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// Form i: a title bar, 12 to 30 rules, 2 to 5 boxes and 1 to 3 column rules.
Page form(int i) {
  std::mt19937 rng(1000 + i);
  auto between = [&rng](uint32_t lo, uint32_t hi) { return lo + rng() % (hi - lo); };
  Page p;
  p.fill(150, between(100, 300), 2250, between(20, 40));
  for (uint32_t n = between(12, 31); n > 0; --n) {
    const uint32_t left = between(150, 900), right = between(1650, 2400);
    p.fill(left, between(400, 3150), right - left, between(4, 9));
  }
  for (uint32_t n = between(2, 6); n > 0; --n) {
    const uint32_t x = between(150, 1800), y = between(400, 2900), w = between(200, 600), h = between(80, 250);
    p.fill(x, y, w, 5);
    p.fill(x, y + h, w, 5);
    p.fill(x, y, 5, h);
    p.fill(x + w, y, 5, h + 5);
  }
  for (uint32_t n = between(1, 4); n > 0; --n) p.fill(between(300, 2200), between(400, 1500), 5, between(600, 1500));
  return p;
}

// The form filled with lines of text (every sixth line of the text page),
// moved right and down.
Page filled_page(int i, uint32_t right, uint32_t down) {
  const Page blank = form(i), text = letter_page::text_page();
  Page page;
  for (uint32_t y = down; y < kHeight; ++y) {
    const uint32_t from = y - down;
    const bool written = (from / 50) % 6 == 0;
    for (uint32_t x = right; x < kWidth; ++x) {
      const uint32_t sx = x - right;
      const uint8_t bit = uint8_t(0x80 >> (sx % 8));
      const bool black = (blank.raw[from * kPitch + sx / 8] & bit) || (written && (text.raw[from * kPitch + sx / 8] & bit));
      if (black) page.line(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return page;
}

std::string form_path(int i) { return zbench::temp_root() + "/form" + std::to_string(i) + ".tif"; }

bool write_g4(const Page& page, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  bool ok = true;
  for (uint32_t y = 0; y < kHeight && ok; ++y) ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(page.raw.data() + y * kPitch), y, 0) == 1;
  TIFFClose(tif);
  return ok;
}

// The library, the INI file of the filters and the forms' files, once.
bool setup() {
  static const bool done = [] {
    zbench::temp_root();
    std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
        << "[Defaults]\nFilterPath=" << zwin::module_directory_native()
        << "\n\n[WIN32 Storage Filters]\nStgFlt1=TIFF,ZTIFF32.FLT\n\n[WIN32 Document Filters]\n"
           "DocFlt1=MTIFF,ZTIFD32.FLT,ZTIFF32.FLT\n";
    LONG count = 0;
    if (IPLOpen(&count, nullptr) != 0) return false;
    for (int i = 0; i < kForms; ++i) {
      if (!write_g4(form(i), form_path(i))) return false;
    }
    return true;
  }();
  return done;
}

struct PageImage {
  HIPLIMAGE image = letter_page::ree_image(filled_page(kPageForm, 12, 25));
  ImageDesc descriptor = 0;
  PageImage() {
    IPLStorageCreateDescrip(0, 14, &descriptor, IPL_STG_BY_ID);
    IPLStoragePutImage(descriptor, image);
    ZERR s = 0;
    for (auto [id, v] : {std::pair<DWORD, DWORD>{IMGATTR_WIDTH, kWidth}, {IMGATTR_HEIGHT, kHeight},
                         {IMGATTR_SAMPLESPERPIXEL, 1}, {IMGATTR_BITSPERSAMPLE, 1}}) {
      SetImageAttr(descriptor, id, v, &s);
    }
  }
};

const PageImage& page_image() {
  static const PageImage page;
  return page;
}

ZERR set_name(ZPMHandle m, DWORD slot, const std::string& name) {
  char block[frm::kNameSize] = {};
  std::strncpy(block, name.c_str(), sizeof block - 1);
  return ZPM_CallProcessProc(m, ZPM_MSG_SET, frm::kFormFileName, LONG(slot), ptr(block), sizeof block);
}

// A module with n trained forms: form 37 and the forms around it.
ZPMHandle module(int n, bool scale) {
  if (!setup()) return 0;
  ZPMHandle m = 0;
  if (ZPM_ProcessCreate((zwin::module_directory_native() + "/formmod.zpm").c_str(), nullptr, &m) != 0) return 0;
  const int first = n >= kForms ? 0 : kPageForm - n / 2;
  ZERR s = 0;
  for (int k = 0; k < n && s == 0; ++k) {
    s = ZPM_CallProcessProc(m, ZPM_MSG_SET, frm::kFormListMod, k + 1, 0, 4);
    if (s == 0) s = set_name(m, DWORD(k), form_path(first + k));
  }
  for (auto [id, v] : {std::pair<DWORD, DWORD>{frm::kEnable, 1}, {frm::kScaleCompensate, scale ? 1u : 0u},
                       {frm::kCalcHorzRegister, scale ? 0u : 1u}, {ZPM_SET_IMAGE, page_image().descriptor}}) {
    if (s == 0) s = ZPM_CallProcessProc(m, ZPM_MSG_SET, id, 0, v, 4);
  }
  if (s == 0) s = ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, frm::kTrainMissing, 0, 0, 0);
  if (s != 0) {
    ZPM_ProcessDestroy(m);
    return 0;
  }
  return m;
}

// What the page must be matched as, checked once per module.
bool recognised(ZPMHandle m, int n, bool scale) {
  DWORD best = 99;
  ZPM_CallProcessProc(m, ZPM_MSG_GET, frm::kResultIndeces, 0, ptr(&best), 4);
  const int first = n >= kForms ? 0 : kPageForm - n / 2;
  if (int(best) + first != kPageForm) return false;
  LONG vert = 0, horz = 0;
  ZPM_CallProcessProc(m, ZPM_MSG_GET, frm::kVertRegister, LONG(best), ptr(&vert), 4);
  ZPM_CallProcessProc(m, ZPM_MSG_GET, frm::kHorzRegister, LONG(best), ptr(&horz), 4);
  return scale || (vert == 25 && horz == 12);
}

// ---- Figures, each a function run once per iteration -------------------------

struct Recognition {
  ZPMHandle m;
  ZERR run() const { return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0); }
};

// ---- The floor's plain comparison -----------------------------------------

constexpr int64_t kRange = 150;  // offsets and ratios (thousandths less 1000) within ±150
constexpr int64_t kBins = 2 * kRange + 1;

void vote(std::vector<uint32_t>& bins, int64_t value) {
  if (value <= -kRange || value >= kRange) return;
  for (int64_t b = value + kRange - 1; b <= value + kRange + 1; ++b) bins[size_t(b)] += 10;
}

// The height of the highest bin of one form's comparison with the page. It
// takes the shortcuts the module's comparison takes, so that the figures
// differ only by what the module adds: columns either side leaves unmarked
// are skipped, so are the form's empty segments, and since a column's
// segments come in order from the top, each walk over the page's segments
// ends where the difference has passed the range.
uint32_t plain_compare(const frm::FrmProfile& page, const frm::FrmProfile& form, bool scale) {
  std::vector<uint32_t> bins(kBins + 1, 0);
  for (uint32_t k = 0; k < frm::kColumns; ++k) {
    const frm::FrmColumn &p = page.columns[k], &f = form.columns[k];
    if (p.mark == 0 || f.mark == 0) continue;
    if (!scale) {
      for (uint32_t i = 0; i < f.count; ++i) {
        if (f.entries[i].length == 0) continue;
        for (uint32_t j = 0; j < p.count; ++j) {
          const int64_t value = int64_t{f.entries[i].start} - p.entries[j].start;
          if (value <= -kRange) break;
          vote(bins, value);
        }
      }
      continue;
    }
    // Each form segment paired with the next ten, each page segment with the
    // next twenty: the page's distance over the form's, in thousandths.
    for (int64_t i = 0; i + 2 < f.count; ++i) {
      for (int64_t g = i + 1; g <= std::min<int64_t>(i + 10, f.count - 2); ++g) {
        const int64_t dF = int64_t{f.entries[g].start} - f.entries[i].start;
        if (dF <= 0) continue;
        for (int64_t q = i; q + 2 <= p.count; ++q) {
          for (int64_t r = q + 1; r <= std::min<int64_t>(q + 20, p.count - 2); ++r) {
            const int64_t value = (int64_t{p.entries[r].start} - p.entries[q].start) * 1000 / dF - 1000;
            if (value >= kRange) break;
            vote(bins, value);
          }
        }
      }
    }
  }
  return *std::max_element(bins.begin(), bins.end());
}

// The profiles of form 37 and the forms around it, as module(n) trains them.
const std::vector<frm::FrmProfile>& form_profiles(int n) {
  static std::map<int, std::vector<frm::FrmProfile>> made;
  auto at = made.find(n);
  if (at != made.end()) return at->second;
  std::vector<frm::FrmProfile>& profiles = made[n];
  const int first = n >= kForms ? 0 : kPageForm - n / 2;
  for (int k = 0; k < n; ++k) {
    HIPLIMAGE image = letter_page::ree_image(form(first + k));
    frm::RunLines lines;
    profiles.emplace_back();
    if (frm::run_lines_of(image, lines) != 0 || frm::FrmPageProfile(lines, 3, profiles.back()) != 0) profiles.clear();
    IPLImageClose(image);
    if (profiles.empty()) break;
  }
  return profiles;
}

// The floor of a recognition among n forms: the page's walk and the plain
// comparison with every form; `best` is the form whose peak is highest.
ZERR plain_recognition(int n, bool scale, int* best = nullptr) {
  const std::vector<frm::FrmProfile>& forms = form_profiles(n);
  if (forms.size() != size_t(n)) return ZERR_GENERAL;
  HIPLIMAGE image = page_image().image;
  frm::RunLines lines;
  if (ZERR s = frm::run_lines_of(image, lines)) return s;
  frm::FrmProfile profile;
  if (ZERR s = frm::FrmPageProfile(lines, 3, profile)) return s;
  uint32_t highest = 0;
  int at = -1;
  for (size_t k = 0; k < forms.size(); ++k) {
    const uint32_t peak = plain_compare(profile, forms[k], scale);
    if (peak > highest) {
      highest = peak;
      at = int(k);
    }
  }
  benchmark::DoNotOptimize(at);
  if (best != nullptr) *best = at;
  return 0;
}

ZVStorageHandle session() {
  static const ZVStorageHandle s = [] {
    ZVStorageHandle h = 0;
    STG_Open(&h);
    for (auto [id, text] : {std::pair<DWORD, const char*>{STG_SET_szIniFilename, "Zivra200.ini"},
                            {STG_SET_szStgSection, "WIN32 Storage Filters"},
                            {STG_SET_szDocSection, "WIN32 Document Filters"}}) {
      STG_SetSetting(h, id, 0, DWORD(std::strlen(text) + 1), ptr(text));
    }
    STG_Refresh(h);
    return h;
  }();
  return s;
}

ZERR open_form() {
  DWORD pages = 0;
  DocDesc doc = 0;
  ImageDesc file = 0, memory = 0;
  HIPLIMAGE image = 0;
  const std::string name = form_path(kPageForm);
  if (ZERR s = STG_DocAsImageOpen(session(), name.c_str(), 1, &pages, &doc, &file)) return s;
  const ZERR s = IPLStorageGetImage(file, &memory, &image, ZGCOMPREE, 0);
  if (s == 0 && memory != file) STG_ImageClose(session(), memory);
  STG_DocAsImageClose(session(), doc, file);
  return s;
}

ZERR train(ZPMHandle m) {
  if (ZERR s = set_name(m, 0, form_path(kPageForm))) return s;
  return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, frm::kTrainMissing, 0, 0, 0);
}

void timed(benchmark::State& state, const std::function<ZERR()>& work) {
  for (auto _ : state) {
    if (work() != 0) {
      state.SkipWithError("failed");
      return;
    }
  }
}

void recognition(benchmark::State& state, int n, bool scale) {
  const ZPMHandle m = module(n, scale);
  if (m == 0) {
    state.SkipWithError("no module");
    return;
  }
  const Recognition r{m};
  if (r.run() != 0 || !recognised(m, n, scale)) {
    state.SkipWithError("the page was not recognised as its form");
  } else {
    timed(state, [&r] { return r.run(); });
  }
  ZPM_ProcessDestroy(m);
}

void floor_recognition(benchmark::State& state, int n, bool scale) {
  if (!setup()) {
    state.SkipWithError("no setup");
    return;
  }
  // The plain recognition must find the page's form too.
  int best = -1;
  const int first = n >= kForms ? 0 : kPageForm - n / 2;
  if (plain_recognition(n, scale, &best) != 0 || best + first != kPageForm) {
    state.SkipWithError("the plain recognition did not find the page's form");
    return;
  }
  timed(state, [n, scale] { return plain_recognition(n, scale); });
}

void training(benchmark::State& state) {
  const ZPMHandle m = module(1, false);
  if (m == 0) {
    state.SkipWithError("no module");
    return;
  }
  timed(state, [m] { return train(m); });
  ZPM_ProcessDestroy(m);
}

void opening(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("no setup");
    return;
  }
  timed(state, open_form);
}

void ms(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); }

// ---- One figure under callgrind -------------------------------------------------

int instructions(const std::string& figure) {
  if (!setup()) return 1;
  std::function<ZERR()> work;
  ZPMHandle m = 0;
  if (figure.rfind("floor_", 0) == 0) {
    const bool scale = figure.rfind("floor_scale_", 0) == 0;
    const int n = std::atoi(figure.c_str() + (scale ? 12 : 13));
    work = [n, scale] { return plain_recognition(n, scale); };
  } else if (figure == "open") {
    work = open_form;
  } else if (figure == "train") {
    m = module(1, false);
    work = [m] { return train(m); };
  } else {
    const bool scale = figure.rfind("scale_", 0) == 0;
    const int n = std::atoi(figure.c_str() + (scale ? 6 : 7));
    m = module(n, scale);
    work = [m] { return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0); };
  }
  page_image();
  if (work() != 0) return 1;  // once untimed: the page's lines are ready
  CALLGRIND_START_INSTRUMENTATION;
  const ZERR s = work();
  CALLGRIND_STOP_INSTRUMENTATION;
  if (m != 0) ZPM_ProcessDestroy(m);
  return s == 0 ? 0 : 1;
}

}  // namespace

BENCHMARK_CAPTURE(recognition, offset_1, 1, false)->Name("offset_1/ours")->Apply(ms);
BENCHMARK_CAPTURE(recognition, offset_10, 10, false)->Name("offset_10/ours")->Apply(ms);
BENCHMARK_CAPTURE(recognition, offset_100, 100, false)->Name("offset_100/ours")->Apply(ms);
BENCHMARK_CAPTURE(recognition, scale_1, 1, true)->Name("scale_1/ours")->Apply(ms);
BENCHMARK_CAPTURE(recognition, scale_10, 10, true)->Name("scale_10/ours")->Apply(ms);
BENCHMARK_CAPTURE(recognition, scale_100, 100, true)->Name("scale_100/ours")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, offset_1, 1, false)->Name("offset_1/floor")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, offset_10, 10, false)->Name("offset_10/floor")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, offset_100, 100, false)->Name("offset_100/floor")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, scale_1, 1, true)->Name("scale_1/floor")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, scale_10, 10, true)->Name("scale_10/floor")->Apply(ms);
BENCHMARK_CAPTURE(floor_recognition, scale_100, 100, true)->Name("scale_100/floor")->Apply(ms);
BENCHMARK(training)->Name("train/ours")->Apply(ms);
BENCHMARK(opening)->Name("train/floor")->Apply(ms);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--instructions") == 0) return instructions(argv[2]);
  return zbench::run_with_ratios(argc, argv, "floor");
}
