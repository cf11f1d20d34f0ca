// zvconvert: converts a batch of page images into TIFF files through the
// image library's copy, bitonal pages as G4 and gray and colour pages as
// JPEG, with a line per page and a summary.
//
//   zvconvert [--clean INI SECTION] OUTPUT_DIR PAGE...
//   zvconvert --document DOCUMENT PAGE...
//
// With --clean, bitonal pages pass through the image library's page clean-up
// (IPLImageProcess) on their way, with the clean-up settings read from that
// section of that INI file (keys named as the settings properties; a
// relative name is taken from the current folder), and the page line tells
// what the clean-up found. A file that cannot be read or a section it lacks
// ends the program before any page, with exit status 1.
//
// Pages are read by the storage filter of their extension (.tif/.tiff the
// TIFF filter, .bmp the BMP filter), loaded from the output folder of the
// build. With --document the pages go one after the other into one
// multi-page G4 TIFF document through a storage session instead
// (document_output.cpp). OUTPUT_DIR and DOCUMENT are mapped as every
// program maps a name (zvcli::named_path), and each PAGE as a file to read
// (zvcli::input_found), which the storage filter reads through its native
// path; a converted page is named after the last part of that path. A page
// that cannot be written is named with the reason on standard error too.
// Exit status 0 when every page converted, 1 otherwise.

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "command_line.h"
#include "document_output.h"
#include "filterhub.h"
#include "imglib.h"
#include "stgfilter.h"
#include "win/module.h"
#include "zcl/status.h"
#include "win/path.h"

namespace {

STORAGEPROC load_filter(const char* name) {
  HMODULE m = LoadLibraryA((zwin::module_directory_native() + "/" + name).c_str());
  if (m == 0) return nullptr;
  return reinterpret_cast<STORAGEPROC>(reinterpret_cast<void*>(GetProcAddress(m, "StorageProc")));
}

std::string lower_extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext;
}

long long file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The name of a page's file without its folder and extension. A backslash
// of a native name ends a folder too, so that the name written, which the
// writer maps as a Windows name, holds none.
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

struct Desc {
  ImageDesc d = 0;
  explicit Desc(STORAGEPROC proc) {
    ZERR s = 0;
    d = CreateImageDesc(proc, &s);
  }
  ~Desc() {
    if (d != 0) DeleteImageDesc(d);
  }
  DWORD get(DWORD id) const {
    ZERR s = 0;
    return GetImageAttr(d, id, &s);
  }
  ZERR set(DWORD id, LPARAM v) const {
    ZERR s = 0;
    SetImageAttr(d, id, v, &s);
    return s;
  }
};

// One page: 0 or the failing status; `what` says what it became.
// What the clean-up of the last page found.
std::string cleanup_results(HIPLSETTINGS settings) {
  auto get = [&](DWORD id) {
    DWORD v = 0;
    IPLSettingsGet(settings, id, 0, &v, sizeof v);
    return std::to_string(v);
  };
  return ", cleaned: specks " + get(IPLS_dwSpecsRemoved) + ", ruled lines " + get(IPLS_uLineHNumLines) + " across and " +
         get(IPLS_uLineVNumLines) + " down, " + get(IPLS_dwElapTime) + " ms";
}

// Whether a page failed with that status where it is written: at its
// create or close, or in the copy with the storage's write failure.
struct Failed {
  ZERR status = 0;
  bool at_output = false;
};

Failed convert(STORAGEPROC in_proc, STORAGEPROC tiff, const std::string& in, const std::string& out,
               HIPLSETTINGS settings, bool clean, std::string& what) {
  Desc src(in_proc), dst(tiff);
  if (src.d == 0 || dst.d == 0) return {ZERR_NO_MEMORY};
  if (ZERR s = src.set(IMGATTR_FILENAME, reinterpret_cast<LPARAM>(in.c_str())); s != 0) return {s};
  if (ZERR s = OpenImage(src.d); s != 0) return {s};
  const bool bitonal = src.get(IMGATTR_BITSPERSAMPLE) == 1 && src.get(IMGATTR_SAMPLESPERPIXEL) == 1;
  const bool colour = src.get(IMGATTR_SAMPLESPERPIXEL) == 3;
  // JPEG holds no palette: the copy stores a palette page as the colour of
  // its map, or gray when the map is gray.
  const bool palette = !bitonal && !colour && src.get(IMGATTR_PALETTECOUNT) != 0;
  IPLSettingsSet(settings, IPLS_dwCopyOptions, 0, 0x4, sizeof(DWORD));
  what = bitonal ? "G4" : colour ? "JPEG colour" : palette ? "JPEG of palette" : "JPEG gray";
  dst.set(IMGATTR_FILENAME, reinterpret_cast<LPARAM>(out.c_str()));
  dst.set(IMGATTR_COMPFORMAT, bitonal ? ZGCOMPG4 : ZGCOMPJPEG);
  dst.set(IMGATTR_FORMATFLAGS, ZGFMT_CODED_MSB_FIRST);
  dst.set(IMGATTR_QUALITY, 75);
  // An older page file of the name stays until the new one is whole.
  Failed failed{CreateImageReplacing(dst.d), true};
  if (failed.status == 0) {
    failed.status = clean && bitonal ? IPLImageProcess(settings, src.d, dst.d) : IPLImageCopy(src.d, dst.d, settings);
    failed.at_output = failed.status == ZERR_WRITE;
    if (clean && bitonal) what += cleanup_results(settings);
    // A failed page is not written: an older page of the name stays.
    if (failed.status != 0) DiscardImageReplacement(dst.d);
    const ZERR closed = CloseImage(dst.d);
    if (failed.status == 0) failed = {closed, true};
  }
  CloseImage(src.d);
  return failed;
}

// " FAILED status N (text)", or nothing for 0.
std::string failure_text(ZERR status) {
  if (status == 0) return {};
  char text[160] = {};
  ZCLGetZERRStatusText(status, text, sizeof text, nullptr);
  return " FAILED status " + std::to_string(status) + " (" + text + ")";
}

constexpr zvcli::Usage kUsage{
    "zvconvert",
    "zvconvert [--clean INI SECTION] OUTPUT_DIR PAGE...\n"
    "       zvconvert --document DOCUMENT PAGE...\n"
    "Converts page images (.tif, .tiff, .bmp) into TIFF files: bitonal pages as G4,\n"
    "gray and colour pages as JPEG; prints a line per page and a summary.\n"
    "  OUTPUT_DIR           folder the converted pages are written to, one file each\n"
    "  PAGE                 a page image to convert\n"
    "  --clean INI SECTION  clean bitonal pages on the way with the clean-up settings\n"
    "                       of that section of that INI file (a relative name is\n"
    "                       taken from the current folder); a file that cannot be\n"
    "                       read or a missing section is an error\n"
    "  --document DOCUMENT  append every page to one multi-page G4 TIFF document\n"
    "                       through a storage session instead\n"
    "Exit status 0 when every page converted, 1 otherwise, 2 for a wrong argument."};

// True when every page named can be read, with their native paths in
// *natives; says which cannot.
bool pages_found(char** first, char** last, std::vector<std::string>* natives) {
  bool found = true;
  for (char** page = first; page != last; ++page) {
    found = zvcli::input_found(kUsage, *page, zvcli::kPageFile, &natives->emplace_back()) && found;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc > 1 && std::string(argv[1]) == "--document") {
    if (argc < 4) return zvcli::bad_usage(kUsage, "--document needs a DOCUMENT and at least one PAGE");
    std::string document;
    std::vector<std::string> natives;
    if (!zvcli::named_path(kUsage, argv[2], &document) || !pages_found(argv + 3, argv + argc, &natives)) return 1;
    return write_document(document, {argv + 3, argv + argc}, natives);
  }
  int first = 1;
  const char* clean_ini = nullptr;
  const char* clean_section = nullptr;
  if (argc > 1 && std::string(argv[1]) == "--clean") {
    if (argc < 4) return zvcli::bad_usage(kUsage, "--clean needs an INI file and a SECTION");
    clean_ini = argv[2];
    clean_section = argv[3];
    first = 4;
  }
  if (argc > first && argv[first][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[first]);
  if (argc - first < 2) return zvcli::bad_usage(kUsage, "an OUTPUT_DIR and at least one PAGE are needed");
  std::string clean_file;
  if (clean_ini != nullptr && !zvcli::settings_file(kUsage, clean_ini, clean_section, &clean_file)) return 1;
  std::string out_dir;
  if (!zvcli::named_path(kUsage, argv[first], &out_dir)) return 1;
  STORAGEPROC tiff = load_filter("ZTIFF32.FLT");
  // The BMP filter is loaded with the first BMP page: a batch of TIFF pages
  // never pays for it.
  STORAGEPROC bmp = nullptr;
  bool bmp_tried = false;
  if (tiff == nullptr) return zvcli::fail(kUsage, "the TIFF filter ZTIFF32.FLT cannot be loaded from the program's folder");
  LONG count = 0;
  HIPLSETTINGS settings = 0;
  if (IPLOpen(&count, nullptr) != 0 || IPLSettingsOpen(&settings) != 0) {
    std::fprintf(stderr, "zvconvert: the image library cannot be opened\n");
    return 1;
  }
  if (ZERR read = clean_ini != nullptr ? IPLSettingsIniRead(settings, clean_file.c_str(), clean_section) : ZERR_OK) {
    std::fprintf(stderr, "zvconvert: the clean-up settings cannot be read from %s [%s]:%s\n", clean_ini, clean_section,
                 failure_text(read).c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  long long bytes_in = 0, bytes_out = 0;
  int pages = 0, failed = 0;
  for (int i = first + 1; i < argc; ++i) {
    const std::string name = argv[i];
    std::string in;
    const bool found = zvcli::input_found(kUsage, name.c_str(), zvcli::kPageFile, &in);
    const std::string ext = lower_extension(in);
    if (ext == "bmp" && !bmp_tried) {
      bmp = load_filter("ZBMP32.FLT");
      bmp_tried = true;
    }
    STORAGEPROC proc = ext == "bmp" ? bmp : (ext == "tif" || ext == "tiff") ? tiff : nullptr;
    const std::string out = out_dir + "/" + base_name(in) + (ext == "bmp" ? "-bmp" : "") + ".tif";
    std::string what = "?";
    const auto t0 = std::chrono::steady_clock::now();
    Failed result{-136};  // no filter for the extension
    if (!found) {
      result.status = ZERR_FILE_NOT_FOUND;
    } else if (proc != nullptr) {
      result = convert(proc, tiff, in, out, settings, clean_ini != nullptr, what);
    }
    const ZERR s = result.status;
    const std::string unwritten = s != 0 && result.at_output ? zvcli::unwritten(out, out) : "";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++pages;
    const long long in_size = file_size(in), out_size = s == 0 ? file_size(out) : 0;
    bytes_in += in_size;
    bytes_out += out_size;
    if (s != 0) ++failed;
    std::printf("page %d/%d %s -> %s [%s] %lld -> %lld bytes, %.1f ms%s\n", pages, argc - first - 1, name.c_str(),
                out.c_str(), what.c_str(), in_size, out_size, ms, failure_text(s).c_str());
    if (!unwritten.empty()) {
      std::fflush(stdout);
      zvcli::fail(kUsage, unwritten);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("summary: pages=%d failed=%d seconds=%.3f pages_per_second=%.1f bytes_in=%lld bytes_out=%lld\n", pages,
              failed, seconds, seconds > 0 ? pages / seconds : 0.0, bytes_in, bytes_out);
  IPLSettingsClose(settings);
  IPLClose(nullptr, nullptr);
  return failed == 0 ? 0 : 1;
}
