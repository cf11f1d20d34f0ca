// zvchain: runs a chain of process modules over page files, as the scanning
// API's scheduler runs it over scanned pages.
//
//   zvchain INI SECTION OUTPUT_DIR PAGE...
//
// Creates the scheduler module SCHEDMOD.ZPM on that section of that INI
// file (named as zvcli::settings_file takes a file to read: a relative
// name is the current folder's, as a page's is, not the Windows folder's
// where the profile calls look for a bare name; a Windows name is mapped;
// a native file spelt so is read, backslashes and all), which
// loads its chain from there (command 5: "ProcessCount" and a
// "Process<n>" key per module; each module reads its own settings from its
// own section of the same file; a section without modules is refused).
// Each page file (the first page of a file a storage filter of
// "Zivra200.ini" reads; named as zvcli::input_found takes a file to read)
// is opened through a storage session into an
// in-memory descriptor, run through the chain (command 1),
// and written to OUTPUT_DIR (named as zvcli::named_path takes it too) as a
// G4 TIFF file of the same name. A line per
// page gives the time and what each chained module reports; a summary
// follows. A page that cannot be written is named with the reason on
// standard error too. Exit status 0 when every page went through, 1
// otherwise.
//
// A form recognition module of the chain gets its forms from the [Forms]
// section of the same INI file: "Form1", "Form2" ... (up to the first
// missing key), each "FILE" or "FILE,PAGE", a FILE without a folder being
// looked for beside the INI file; they are trained before the first page,
// and each page's line names its best forms with their confidences and
// registrations (lines down and columns right).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <functional>
#include <string>
#include <utility>

#include "command_line.h"
#include "filterhub.h"
#include "imglib.h"
#include "stgfilter.h"
#include "zcl/profile.h"
#include "zcl/status.h"
#include "zpm310.h"
#include "zvstg310.h"

namespace {

constexpr DWORD kChainModule = 10;  // the scheduler's hProcess, by chain place
constexpr DWORD kChainCount = 11;   // its uProcessCount
constexpr const char* kFormModule = "Form Recognition Zivra Process Module DLL";
// Settings of the form recognition module.
enum : DWORD {
  kFormEnable = 1,
  kFormListCount = 6,
  kFormListMod = 7,
  kFormFileName = 8,
  kFormPageNumber = 9,
  kFormPageCount = 28,
  kFormResults = 19,
  kFormOrder = 20,
  kFormConfidence = 21,
  kFormHorz = 22,
  kFormVert = 23,
  kFormTrain = 51,
};
constexpr size_t kFormNameSize = 128;

DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

DWORD setting(ZPMHandle module, DWORD id, LONG index = 0) {
  DWORD v = 0;
  ZPM_CallProcessProc(module, ZPM_MSG_GET, id, index, ptr(&v), sizeof v);
  return v;
}

std::string base_name(const std::string& path);

// The best forms of the last page, as "<form> <confidence> (v <lines>, h
// <columns>)", a form being its file's name and, in a file of several pages,
// ":" and its page.
std::string form_report(ZPMHandle m) {
  if (setting(m, kFormEnable) == 0) return "forms: off";
  const DWORD results = setting(m, kFormResults);
  if (results == 0) return "forms: none";
  std::string out = "forms:";
  for (DWORD k = 0; k < results && k < 100; ++k) {
    const auto slot = static_cast<LONG>(setting(m, kFormOrder, static_cast<LONG>(k)));
    char name[kFormNameSize + 1] = {};
    ZPM_CallProcessProc(m, ZPM_MSG_GET, kFormFileName, slot, ptr(name), kFormNameSize);
    // (Appended piece by piece: GCC 12 warns of a text put before a number.)
    out += k == 0 ? " " : ", ";
    out += base_name(name);
    if (setting(m, kFormPageCount, slot) > 1) {
      out += ':';
      out += std::to_string(setting(m, kFormPageNumber, slot));
    }
    out += ' ';
    out += std::to_string(setting(m, kFormConfidence, slot));
    out += " (v ";
    out += std::to_string(static_cast<LONG>(setting(m, kFormVert, slot)));
    out += ", h ";
    out += std::to_string(static_cast<LONG>(setting(m, kFormHorz, slot)));
    out += ')';
  }
  return out;
}

std::string text_setting(ZPMHandle module, DWORD id) {
  char text[256] = "";
  ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, ptr(text), sizeof text);
  return text;
}

ZERR set_text(ZPMHandle module, DWORD id, const std::string& text) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, ptr(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

// The barcodes barmod read on the page: symbology, orientation, position
// and text of each.
std::string barcode_report(ZPMHandle m) {
  if (setting(m, 1) == 0 && setting(m, 2) == 0) return "barcode: off";
  static constexpr std::pair<DWORD, const char*> kNames[] = {
      {0x001, "Code 39"}, {0x002, "Interleaved 2 of 5"}, {0x004, "Code 128"}, {0x008, "EAN-13"},
      {0x010, "UPC-A"},   {0x020, "UPC-E"},              {0x040, "Codabar"},  {0x080, "Code 93"},
      {0x100, "POSTNET"}, {0x200, "Linear 2 of 5"}};
  const DWORD found = std::min<DWORD>(setting(m, 11), 64);
  std::string out = "barcode: " + std::to_string(found) + " found";
  for (DWORD i = 0; i < found; ++i) {
    const auto slot = static_cast<LONG>(i);
    const DWORD type = setting(m, 17, slot);
    std::string name = "symbology " + std::to_string(type);
    for (const auto& [bit, text] : kNames) {
      if (bit == type) name = text;
    }
    char text[258] = "";
    ZPM_CallProcessProc(m, ZPM_MSG_GET, 19, slot, ptr(text), sizeof text);
    out += ", " + name + " orientation " + std::to_string(setting(m, 18, slot)) + " at (" +
           std::to_string(setting(m, 15, slot)) + ", " + std::to_string(setting(m, 16, slot)) + ") \"" + text + "\"";
  }
  return out;
}

// What a module of a kind says after a page, from its settings; the modules
// are told apart by their descriptions.
struct Report {
  const char* description;
  std::function<std::string(ZPMHandle)> say;
};
const Report kReports[] = {
    {"Border Removal Zivra Process Module DLL",
     [](ZPMHandle m) {
       if (setting(m, 1) == 0) return std::string("border: off");
       return "border: quality " + std::to_string(setting(m, 5)) + ", gap " + std::to_string(setting(m, 2)) +
              (setting(m, 3) != 0 ? ", cropped" : "");
     }},
    {"Deskew Zivra Process Module DLL",
     [](ZPMHandle m) {
       if (setting(m, 1) == 0) return std::string("deskew: off");
       if (setting(m, 5) == 0) return std::string("deskew: no skew found");
       const auto pitch = static_cast<LONG>(setting(m, 7));
       const double degrees = pitch == 0 ? 0.0 : std::atan(10.0 / pitch) * 180.0 / std::numbers::pi;
       char angle[32];
       std::snprintf(angle, sizeof angle, "%.2f", degrees);
       return "deskew: P " + std::to_string(pitch) + " (" + angle + " degrees)" +
              (setting(m, 8) != 0 ? ", landscape" : "") + (setting(m, 6) != 0 ? ", corrected" : ", left") +
              ", " + std::to_string(setting(m, 11)) + " + " + std::to_string(setting(m, 12)) + " ms";
     }},
    {kFormModule, form_report},
    {"Patchcode Zivra Process Module DLL",
     [](ZPMHandle m) {
       if (setting(m, 1) == 0) return std::string("patch: off");
       if (setting(m, 2) == 0) return std::string("patch: none");
       return "patch: found, code " + std::to_string(setting(m, 4));
     }},
    {"Barcode Zivra Process Module DLL", barcode_report},
    {"Image Filter Zivra Process Module DLL",
     [](ZPMHandle m) {
       if (setting(m, 1) == 0 || setting(m, 2) == 0) return std::string("filter: off");
       char algorithms[16];
       std::snprintf(algorithms, sizeof algorithms, "0x%X", static_cast<unsigned>(setting(m, 2)));
       return "filter: " + std::string(algorithms) + ", " + std::to_string(setting(m, 3)) + " ms";
     }},
    {"Zivra Annotation Process Module DLL",
     [](ZPMHandle m) {
       return std::string(setting(m, 1, 0) != 0 || setting(m, 1, 1) != 0 ? "annot: on" : "annot: off");
     }},
};

std::string reports(ZPMHandle scheduler) {
  std::string out;
  const DWORD count = setting(scheduler, kChainCount);
  for (DWORD i = 0; i < count; ++i) {
    const auto module = static_cast<ZPMHandle>(setting(scheduler, kChainModule, static_cast<LONG>(i)));
    const std::string description = text_setting(module, ZPM_SET_DESCRIPTION);
    for (const Report& r : kReports) {
      if (description == r.description) out += "; " + r.say(module);
    }
  }
  return out;
}

ZERR set_session_text(ZVStorageHandle s, DWORD id, const char* text) {
  return STG_SetSetting(s, id, 0, static_cast<DWORD>(std::strlen(text) + 1), ptr(text));
}

ZERR open_session(ZVStorageHandle* out) {
  ZVStorageHandle s = 0;
  if (ZERR status = STG_Open(&s)) return status;
  ZERR status = set_session_text(s, STG_SET_szIniFilename, "Zivra200.ini");
  if (status == 0) status = set_session_text(s, STG_SET_szStgSection, "WIN32 Storage Filters");
  if (status == 0) status = set_session_text(s, STG_SET_szDocSection, "WIN32 Document Filters");
  if (status == 0) status = STG_Refresh(s);
  if (status != 0) {
    STG_Close(s);
    return status;
  }
  *out = s;
  return 0;
}

// The file's first page copied into a new in-memory descriptor, its lines
// uncoded.
ZERR open_page(ZVStorageHandle session, const std::string& path, ImageDesc* memory) {
  *memory = 0;
  DWORD pages = 0;
  DocDesc doc = 0;
  ImageDesc file = 0;
  if (ZERR status = STG_DocAsImageOpen(session, path.c_str(), 1, &pages, &doc, &file)) return status;
  ImageDesc mem = 0;
  ZERR status = IPLStorageCreateDescrip(0, 14, &mem, IPL_STG_BY_ID);
  if (status == 0) SetImageAttr(mem, IMGATTR_COMPFORMAT, ZGCOMPRAW, &status);
  if (status == 0) status = STG_ImageCopy(session, file, mem);
  STG_DocAsImageClose(session, doc, file);
  if (status != 0) {
    if (mem != 0) DeleteImageDesc(mem);
    return status;
  }
  *memory = mem;
  return 0;
}

// The page as a G4 TIFF file (a file that fails is removed).
ZERR write_page(ZVStorageHandle session, ImageDesc page, const std::string& path) {
  ImageDesc out = 0;
  if (ZERR status = STG_ImageCreate(session, path.c_str(), "TIFF", TRUE, &out)) return status;
  ZERR status = 0;
  SetImageAttr(out, IMGATTR_COMPFORMAT, ZGCOMPG4, &status);
  if (status == 0) SetImageAttr(out, IMGATTR_FORMATFLAGS, ZGFMT_CODED_MSB_FIRST, &status);
  if (status == 0) status = STG_ImageCopy(session, page, out);
  if (status != 0) {
    STG_ImageRemove(session, out);
    return status;
  }
  return STG_ImageClose(session, out);
}

// The forms of [Forms] in the INI file, added to the module and trained.
ZERR load_forms(ZPMHandle m, const std::string& ini) {
  const size_t slash = ini.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : ini.substr(0, slash + 1);
  for (int n = 1; n <= 100; ++n) {
    char value[512] = "";
    const std::string key = "Form" + std::to_string(n);
    ZCLGetProfileString("Forms", key.c_str(), "", value, sizeof value, ini.c_str());
    std::string file = value;
    if (file.empty()) break;
    DWORD page = 1;
    if (const size_t comma = file.find(','); comma != std::string::npos) {
      page = static_cast<DWORD>(std::atoi(file.c_str() + comma + 1));
      file.resize(comma);
    }
    if (file.find('/') == std::string::npos) file = folder + file;
    if (file.size() >= kFormNameSize) return ZERR_BAD_FILE_SPEC;
    char block[kFormNameSize] = {};
    std::memcpy(block, file.data(), file.size());
    const DWORD slot = setting(m, kFormListCount);
    ZERR status = ZPM_CallProcessProc(m, ZPM_MSG_SET, kFormListMod, static_cast<LONG>(slot + 1), 0, sizeof(DWORD));
    if (status == 0) {
      status = ZPM_CallProcessProc(m, ZPM_MSG_SET, kFormFileName, static_cast<LONG>(slot), ptr(block), sizeof block);
    }
    if (status == 0) status = ZPM_CallProcessProc(m, ZPM_MSG_SET, kFormPageNumber, static_cast<LONG>(slot), page, 4);
    if (status != 0) return status;
  }
  return ZPM_CallProcessProc(m, ZPM_MSG_COMMAND, kFormTrain, 0, 0, 0);
}

// Every form recognition module of the chain gets the forms.
ZERR prepare_forms(ZPMHandle scheduler, const std::string& ini) {
  const DWORD count = setting(scheduler, kChainCount);
  for (DWORD i = 0; i < count; ++i) {
    const auto module = static_cast<ZPMHandle>(setting(scheduler, kChainModule, static_cast<LONG>(i)));
    if (text_setting(module, ZPM_SET_DESCRIPTION) != kFormModule) continue;
    if (ZERR status = load_forms(module, ini)) return status;
    std::printf("forms: %lu trained\n", static_cast<unsigned long>(setting(module, kFormListCount)));
  }
  return 0;
}

// The name of a file without its folder and extension. A backslash of a
// native name ends a folder too, so that the name of a page written, which
// the writer maps as a Windows name, holds none.
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string failure_text(ZERR status) {
  if (status == 0) return {};
  char text[160] = {};
  ZCLGetZERRStatusText(status, text, sizeof text, nullptr);
  return " FAILED status " + std::to_string(status) + " (" + text + ")";
}

// One page through the chain: 0 or the first failing status; `what` gets
// the page's size afterwards, *unwritten the file and why when the page
// went through and could not be written.
ZERR run_page(ZVStorageHandle session, ZPMHandle scheduler, const std::string& in, const std::string& out,
              std::string& what, std::string* unwritten) {
  ImageDesc page = 0;
  if (ZERR status = open_page(session, in, &page)) return status;
  ZERR status = ZPM_CallProcessProc(scheduler, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, page, sizeof(DWORD));
  if (status == 0) status = ZPM_CallProcessProc(scheduler, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
  // A module may replace the descriptor: the chain's answer is read back.
  const auto after = static_cast<ImageDesc>(setting(scheduler, ZPM_SET_IMAGE));
  if (after != 0) page = after;
  if (status == 0) {
    ZERR s = 0;
    what = std::to_string(GetImageAttr(page, IMGATTR_WIDTH, &s)) + " x " +
           std::to_string(GetImageAttr(page, IMGATTR_HEIGHT, &s));
    status = write_page(session, page, out);
    if (status != 0) *unwritten = zvcli::unwritten(out, out);
  }
  DeleteImageDesc(page);
  return status;
}

constexpr zvcli::Usage kUsage{"zvchain",
                              "zvchain INI SECTION OUTPUT_DIR PAGE...\n"
                              "Runs the process-module chain of an INI section over page files, as the\n"
                              "scheduler runs it over scanned pages, and writes each page as G4 TIFF.\n"
                              "  INI         the INI file that holds the chain (a relative name is taken\n"
                              "              from the current folder; C:\\WINDOWS\\NAME.INI is a Windows\n"
                              "              name, mapped under the machine root)\n"
                              "  SECTION     its section naming the modules, in order\n"
                              "  OUTPUT_DIR  folder the processed pages are written to\n"
                              "  PAGE        a TIFF page image\n"
                              "Prints a line per page with what the modules report, and a summary.\n"
                              "Exit status 0 when every page went through, 1 otherwise, 2 for a wrong argument."};

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc > 1 && argv[1][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  if (argc < 5) return zvcli::bad_usage(kUsage, "INI, SECTION, OUTPUT_DIR and at least one PAGE are needed");
  const char* name = argv[1];
  const std::string section = argv[2];
  std::string ini, out_dir;
  if (!zvcli::settings_file(kUsage, name, nullptr, &ini) || !zvcli::named_path(kUsage, argv[3], &out_dir)) return 1;
  LONG count = 0;
  if (IPLOpen(&count, nullptr) != 0) {
    std::fprintf(stderr, "zvchain: the image library cannot be opened\n");
    return 1;
  }
  ZVStorageHandle session = 0;
  if (ZERR status = open_session(&session)) {
    std::fprintf(stderr, "zvchain: no storage session on Zivra200.ini:%s\n", failure_text(status).c_str());
    return 1;
  }
  ZPMHandle scheduler = 0;
  ZERR status = ZPM_ProcessCreate("SCHEDMOD.ZPM", nullptr, &scheduler);
  if (status == 0) status = set_text(scheduler, ZPM_SET_INI_FILE, ini);
  if (status == 0) status = set_text(scheduler, ZPM_SET_INI_SECTION, section);
  if (status == 0) status = ZPM_CallProcessProc(scheduler, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0);
  // A section that names no module is most likely a typing slip.
  if (status == 0 && setting(scheduler, kChainCount) == 0) status = ZERR_MISSING_ENTRY;
  if (status != 0) {
    std::fprintf(stderr, "zvchain: the chain of [%s] in %s cannot be loaded:%s\n", section.c_str(), name,
                 failure_text(status).c_str());
    if (scheduler != 0) ZPM_ProcessDestroy(scheduler);
    STG_Close(session);
    return 1;
  }
  std::printf("chain: [%s] of %s, %lu modules\n", section.c_str(), name,
              static_cast<unsigned long>(setting(scheduler, kChainCount)));
  if (ZERR s = prepare_forms(scheduler, ini)) {
    std::fprintf(stderr, "zvchain: the forms of [Forms] in %s cannot be trained:%s\n", name, failure_text(s).c_str());
    ZPM_ProcessDestroy(scheduler);
    STG_Close(session);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  int pages = 0, failed = 0;
  for (int i = 4; i < argc; ++i) {
    std::string in;
    const bool found = zvcli::input_found(kUsage, argv[i], zvcli::kPageFile, &in);
    const std::string out = out_dir + "/" + base_name(in) + ".tif";
    std::string what = "?";
    const auto t0 = std::chrono::steady_clock::now();
    std::string unwritten;
    const ZERR s = found ? run_page(session, scheduler, in, out, what, &unwritten) : ZERR_FILE_NOT_FOUND;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++pages;
    if (s != 0) ++failed;
    std::printf("page %d/%d %s -> %s [G4 %s] %.1f ms%s%s\n", pages, argc - 4, argv[i], out.c_str(), what.c_str(), ms,
                reports(scheduler).c_str(), failure_text(s).c_str());
    if (!unwritten.empty()) {
      std::fflush(stdout);
      zvcli::fail(kUsage, unwritten);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("summary: pages=%d failed=%d seconds=%.3f pages_per_second=%.1f\n", pages, failed, seconds,
              seconds > 0 ? pages / seconds : 0.0);
  ZPM_ProcessDestroy(scheduler);
  STG_Close(session);
  IPLClose(nullptr, nullptr);
  return failed == 0 ? 0 : 1;
}
