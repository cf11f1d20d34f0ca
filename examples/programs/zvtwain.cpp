// zvtwain: the TWAIN test program, an application of the source manager.
//
//   zvtwain --list                       lists every source the manager finds:
//                                        product name, manufacturer, family,
//                                        version, protocol and groups
//   zvtwain --source NAME|PATH --identity
//                                        opens the source named by its
//                                        product name or by the path of its
//                                        file, prints its identity as the
//                                        open source answers it, closes it
//   zvtwain --source NAME|PATH [--set CAP=VALUE]... [--caps]
//                                        opens the source without scanning,
//                                        sets each capability (VALUE a
//                                        number, or enum:A,B,... for an
//                                        enumeration) printing its answer,
//                                        prints the three gets of the 21
//                                        capabilities, closes it
//   zvtwain --source NAME|PATH [--ui] [--native|--memory] [--flavor 0|1]
//           [--count N] [--set CAP=VALUE]... [--file] OUTDIR
//                                        scans: enables the source (its
//                                        server's window shown with --ui,
//                                        then "window shown" is printed),
//                                        transfers every page and saves it
//                                        as OUTDIR/page-NNN.pbm, one line a
//                                        page and a summary; --file asks for
//                                        file transfers, which are refused;
//                                        OUTDIR is mapped as every program
//                                        maps a name (zvcli::named_path)
//
// Sources are the "*.ds" files in C:\WINDOWS\TWAIN_32 and the folders one
// level below it ($ZIVRA_ROOT/c/WINDOWS/TWAIN_32), and a file named by path.
// Exits with 0, 1 when the manager or the source fails (what failed and its
// condition code are printed), 2 for a wrong command line.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "command_line.h"
#include "twain/source_manager.h"
#include "twain_caps.h"
#include "twain_scan.h"
#include "win/path.h"
#include "windows.h"

namespace {

constexpr const char* kUsage =
    "usage: zvtwain --list\n"
    "       zvtwain --source NAME|PATH --identity\n"
    "       zvtwain --source NAME|PATH [--set CAP=VALUE]... [--caps]\n"
    "       zvtwain --source NAME|PATH [--ui] [--native|--memory] [--flavor 0|1] [--count N]\n"
    "               [--set CAP=VALUE]... [--file] OUTDIR|--discard\n"
    "  --list                 list every source: product name, manufacturer, family,\n"
    "                         version, protocol and groups\n"
    "  --source NAME|PATH     the source, by its product name or by the path of its file\n"
    "  --identity             open the source, print its identity and close it\n"
    "  --set CAP=VALUE        set a capability (ICAP_XRESOLUTION=300, ICAP_UNITS=1,\n"
    "                         ICAP_XRESOLUTION=enum:200,300) and print the answer\n"
    "  --caps                 print MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT of the\n"
    "                         21 capabilities\n"
    "  --ui                   scan from the server's window (else it scans without it)\n"
    "  --native, --memory     the transfer mechanism (native by default)\n"
    "  --flavor 0|1           the pixel flavor: 0 chocolate, 1 vanilla\n"
    "  --count N              pages to transfer (CAP_XFERCOUNT)\n"
    "  --file                 ask for file transfers\n"
    "  OUTDIR                 where page-001.pbm, page-002.pbm ... are written\n"
    "  --discard              transfer and count the pages, keep none\n"
    "Sources are the *.ds files in C:\\WINDOWS\\TWAIN_32 and one level below it.\n";

std::string condition_name(TW_UINT16 code) { return zvtwain::ConditionName(code); }

// A string field of an identity, which may fill its 34 bytes.
std::string text(const char (&field)[34]) { return std::string(field, ::strnlen(field, sizeof field)); }

std::string groups(TW_UINT32 groups) {
  std::string names;
  if (groups & DG_CONTROL) names += " control";
  if (groups & DG_IMAGE) names += " image";
  if (groups & DG_AUDIO) names += " audio";
  return std::to_string(groups) + (names.empty() ? "" : " (" + names.substr(1) + ")");
}

class Application {
 public:
  ~Application() {
    if (open_) dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
    if (window_ != 0) DestroyWindow(window_);
    if (manager_ != 0) FreeLibrary(manager_);
  }

  // Loads the manager and opens it with a window of the program's own.
  HWND window() const { return window_; }

  bool open() {
    manager_ = LoadLibraryA("TWAIN_32");
    if (manager_ == 0) {
      std::fprintf(stderr, "zvtwain: cannot load the source manager TWAIN_32.DLL from %s (error %lu)\n",
                   zwin::module_directory_native().c_str(), static_cast<unsigned long>(GetLastError()));
      return false;
    }
    entry_ = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager_, "DSM_Entry")));
    add_source_ = reinterpret_cast<ZwinTwainAddSourceProc>(
        reinterpret_cast<void*>(GetProcAddress(manager_, "zwin_twain_add_source")));
    if (entry_ == nullptr || add_source_ == nullptr) {
      std::fprintf(stderr, "zvtwain: TWAIN_32.DLL has no DSM_Entry\n");
      return false;
    }
    window_ = CreateWindowExA(0, "Static", "zvtwain", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    identity_.Version.MajorNum = 1;
    identity_.Version.Language = TWLG_USA;
    identity_.Version.Country = TWCY_USA;
    std::strcpy(identity_.Version.Info, "zvtwain");
    identity_.ProtocolMajor = 1;
    identity_.ProtocolMinor = 7;
    identity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(identity_.Manufacturer, "Zivra Image Products");
    std::strcpy(identity_.ProductFamily, "Examples");
    std::strcpy(identity_.ProductName, "zvtwain");
    if (dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_) != TWRC_SUCCESS) {
      return failed("the source manager does not open");
    }
    open_ = true;
    return true;
  }

  TW_UINT16 dsm(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return entry_(&identity_, dest, dg, dat, msg, data);
  }

  // Prints what failed with the manager's condition code.
  bool failed(const std::string& what) {
    TW_STATUS status{TWCC_BUMMER, 0};
    dsm(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    std::fprintf(stderr, "zvtwain: %s: condition code %u (%s)\n", what.c_str(), status.ConditionCode,
                 condition_name(status.ConditionCode).c_str());
    return false;
  }

  TW_UINT32 add_source(const char* path) { return add_source_(path); }

 private:
  HMODULE manager_ = 0;
  DSMENTRYPROC entry_ = nullptr;
  ZwinTwainAddSourceProc add_source_ = nullptr;
  HWND window_ = 0;
  TW_IDENTITY identity_{};
  bool open_ = false;
};

void print_line(const TW_IDENTITY& s) {
  std::printf("%s; %s; %s; version %u.%u; protocol %u.%u; groups %u\n", text(s.ProductName).c_str(),
              text(s.Manufacturer).c_str(), text(s.ProductFamily).c_str(), s.Version.MajorNum, s.Version.MinorNum,
              s.ProtocolMajor, s.ProtocolMinor, s.SupportedGroups);
}

int list() {
  Application app;
  if (!app.open()) return 1;
  TW_IDENTITY source{};
  int count = 0;
  TW_UINT16 rc = app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
  for (; rc == TWRC_SUCCESS; rc = app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) {
    print_line(source);
    ++count;
  }
  if (rc != TWRC_ENDOFLIST) return app.failed("listing the sources failed"), 1;
  if (count == 0) {
    std::printf("no sources: none in C:\\WINDOWS\\TWAIN_32 (%s/TWAIN_32)\n", zwin::windows_directory_native().c_str());
  } else {
    std::printf("%d source%s\n", count, count == 1 ? "" : "s");
  }
  return 0;
}

void print_identity(const TW_IDENTITY& s) {
  std::printf("product:      %s\n", text(s.ProductName).c_str());
  std::printf("manufacturer: %s\n", text(s.Manufacturer).c_str());
  std::printf("family:       %s\n", text(s.ProductFamily).c_str());
  std::printf("version:      %u.%u \"%s\", language %u, country %u\n", s.Version.MajorNum, s.Version.MinorNum,
              text(s.Version.Info).c_str(), s.Version.Language, s.Version.Country);
  std::printf("protocol:     %u.%u\n", s.ProtocolMajor, s.ProtocolMinor);
  std::printf("groups:       %s\n", groups(s.SupportedGroups).c_str());
  std::printf("id:           %u\n", s.Id);
}

bool is_path(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         (name.size() > 3 && ::strcasecmp(name.c_str() + name.size() - 3, ".ds") == 0);
}

// Opens the source by path or product name; false (reported) when it does
// not open.
bool open_source(Application& app, const std::string& name, TW_IDENTITY& source) {
  source = TW_IDENTITY{};
  if (is_path(name)) {
    source.Id = app.add_source(name.c_str());
    if (source.Id == 0) {
      std::fprintf(stderr, "zvtwain: no file %s\n", name.c_str());
      return false;
    }
  } else {
    std::strncpy(source.ProductName, name.c_str(), sizeof source.ProductName - 1);
  }
  if (app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) {
    return app.failed("the source \"" + name + "\" does not open");
  }
  return true;
}

int identity(const std::string& name) {
  Application app;
  TW_IDENTITY source{};
  if (!app.open() || !open_source(app, name, source)) return 1;
  TW_IDENTITY answered{};
  answered.Id = source.Id;
  const bool asked = app.dsm(&source, DG_CONTROL, DAT_IDENTITY, MSG_GET, &answered) == TWRC_SUCCESS;
  if (asked) print_identity(answered);
  const bool closed = app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) == TWRC_SUCCESS;
  if (!asked) return app.failed("the source does not give its identity"), 1;
  if (!closed) return app.failed("the source does not close"), 1;
  return 0;
}

// DAT_CAPABILITY triplets to the open source, and its condition code.
zvtwain::CapabilitySender capability_sender(Application& app, TW_IDENTITY& source) {
  return [&app, &source](TW_UINT16 msg, TW_CAPABILITY& cap) {
    return app.dsm(&source, DG_CONTROL, DAT_CAPABILITY, msg, &cap);
  };
}
zvtwain::ConditionReader condition_reader(Application& app, TW_IDENTITY& source) {
  return [&app, &source] {
    TW_STATUS status{TWCC_BUMMER, 0};
    app.dsm(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  };
}

// Opens the source (state 4), sets the capabilities, prints them when asked
// and closes it.
int capabilities(const std::string& name, const std::vector<std::string>& settings, bool print) {
  Application app;
  TW_IDENTITY source{};
  if (!app.open() || !open_source(app, name, source)) return 1;
  const zvtwain::CapabilitySender send = capability_sender(app, source);
  const zvtwain::ConditionReader condition = condition_reader(app, source);
  bool readable = true;
  for (const std::string& setting : settings) readable = zvtwain::SetCapability(setting, send, condition) && readable;
  if (print) zvtwain::PrintCapabilities(send, condition);
  if (app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) != TWRC_SUCCESS) {
    return app.failed("the source does not close"), 1;
  }
  return readable ? 0 : 2;
}

// Opens the source (state 4), sets the capabilities, scans and closes it.
int scan(const std::string& name, const std::vector<std::string>& settings, const zvtwain::ScanOptions& options) {
  Application app;
  TW_IDENTITY source{};
  if (!app.open() || !open_source(app, name, source)) return 1;
  const zvtwain::CapabilitySender send = capability_sender(app, source);
  const zvtwain::ConditionReader condition = condition_reader(app, source);
  for (const std::string& setting : settings) zvtwain::SetCapability(setting, send, condition);
  const int status = zvtwain::Scan(options, app.window(), [&](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                               TW_MEMREF data) {
    return app.dsm(&source, dg, dat, msg, data);
  });
  if (app.dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) != TWRC_SUCCESS) {
    return app.failed("the source does not close"), 1;
  }
  return status;
}

// A whole number of the command line.
bool number(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// OUTDIR as the folder every program writes into for that name
// (zvcli::named_path); true for none.
bool output_folder(std::string* out_dir) {
  if (out_dir->empty()) return true;
  std::string native;
  if (!zvcli::named_path({"zvtwain", kUsage}, out_dir->c_str(), &native)) return false;
  *out_dir = native;
  return true;
}

int usage(FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, 0);
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return list();
  std::string source;
  std::vector<std::string> settings;
  bool want_identity = false, want_caps = false, scan_option = false;
  zvtwain::ScanOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--ui" || arg == "--memory" || arg == "--native" || arg == "--file") {
      options.show_ui = options.show_ui || arg == "--ui";
      options.memory = arg == "--memory" || (options.memory && arg != "--native");
      options.file = options.file || arg == "--file";
      scan_option = true;
      continue;
    }
    if (arg == "--flavor" && has_value && number(argv[i + 1], 0, 1, &options.flavor)) {
      ++i;
      scan_option = true;
      continue;
    }
    if (arg == "--count" && has_value && number(argv[i + 1], -1, 32767, &options.count)) {
      ++i;
      scan_option = true;
      continue;
    }
    if (arg == "--discard") {
      options.discard = true;
      continue;
    }
    if (arg[0] != '-' && options.out_dir.empty() && !source.empty()) {
      options.out_dir = arg;
      continue;
    }
    if (arg == "--source" && i + 1 < argc && argv[i + 1][0] != '\0' && source.empty()) {
      source = argv[++i];
    } else if (arg == "--set" && i + 1 < argc) {
      settings.push_back(argv[++i]);
    } else if (arg == "--identity") {
      want_identity = true;
    } else if (arg == "--caps") {
      want_caps = true;
    } else {
      return usage(stderr, 2);
    }
  }
  if (source.empty()) return usage(stderr, 2);
  // A source named by its file is checked before the manager loads it.
  if (std::string native; is_path(source)) {
    if (!zvcli::input_found({"zvtwain", kUsage}, source.c_str(), zvcli::kLibrary, &native)) return 1;
    source = native;
  }
  if (options.discard && !options.out_dir.empty()) return usage(stderr, 2);
  if (!options.out_dir.empty() || options.discard) {
    if (want_identity || want_caps) return usage(stderr, 2);
    return output_folder(&options.out_dir) ? scan(source, settings, options) : 1;
  }
  if (scan_option) return usage(stderr, 2);
  if (want_identity) return settings.empty() && !want_caps ? identity(source) : usage(stderr, 2);
  if (want_caps || !settings.empty()) return capabilities(source, settings, want_caps);
  return usage(stderr, 2);
}
