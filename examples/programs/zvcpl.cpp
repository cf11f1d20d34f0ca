// zvcpl: the Control Panel of this system, for one applet library.
//
//   zvcpl APPLET.cpl
//   zvcpl [--display] [--png FILE] --open [N] APPLET.cpl
//
// Without --open it initialises the library (CPL_INIT), asks how many
// applets it holds (CPL_GETCOUNT) and prints each one's name, description
// and icon id (CPL_NEWINQUIRE). With --open it opens applet N (0 when not
// given) as a double click does (CPL_DBLCLK, with zvcpl's own main window
// as the parent), then stops and ends the library (CPL_STOP, CPL_EXIT) and
// frees it. With --display the windows show on the X display (DISPLAY) and
// wait for the user; headless, nobody can click: each dialog's picture is
// saved (FILE, numbered after the first) and the dialog cancelled; a picture
// that cannot be written is named with the reason and the run ends with 1.
// A library that refuses its initialisation is reported and not used (exit
// 1); one named by a path is checked before it is loaded
// (zvcli::library_found), and so are the registry's files and Zivra200.ini.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <win/ui/automation.h>
#include <win/ui/display.h>
#include <win/ui/picture.h>

#include "command_line.h"
#include "cplhost.h"
#include "win/registry.h"

namespace {

struct Options {
  bool open = false;
  int applet = 0;
  bool display = false;
  const char* png = nullptr;
  const char* library = nullptr;
};

constexpr zvcli::Usage kUsage{"zvcpl",
                              "zvcpl APPLET.cpl\n"
                              "       zvcpl [--display] [--png FILE] --open [N] APPLET.cpl\n"
                              "  APPLET.cpl    the applet library (a path, or a name in the module folder)\n"
                              "  --open [N]    open applet N of the library (0 when not given)\n"
                              "  --display     show the windows on the X display and wait for the user\n"
                              "  --png FILE    where the pictures of the dialogs go (headless)\n"};

int usage(FILE* out, int code) {
  std::fprintf(out, "usage: %s", kUsage.text);
  return code;
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--open") {
      o->open = true;
      if (i + 2 < argc && std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1]))
        o->applet = std::atoi(argv[++i]);
    } else if (arg == "--display") {
      o->display = true;
    } else if (arg == "--png" && i + 1 < argc) {
      o->png = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && o->library == nullptr) {
      o->library = argv[i];
    } else {
      return false;
    }
  }
  return o->library != nullptr;
}

// The first picture that could not be written: its name and why.
std::string unwritten;

// Headless: every dialog is pictured and cancelled, so the run ends.
void picture_and_cancel(const char* png) {
  static int count = 0;
  static std::string base;
  base = png != nullptr ? png : "";
  zwin::automation::set_unattended(zwin::automation::Unattended::kCancel);
  for (int i = 0; i < 16; ++i) {
    zwin::automation::on_dialog([](HWND dialog) {
      if (!base.empty()) {
        std::string path = count == 0 ? base : base + "." + std::to_string(count);
        if (zwin::ui::save_window_png(dialog, path)) {
          std::printf("picture: %s\n", path.c_str());
        } else if (unwritten.empty()) {
          unwritten = zvcli::unwritten(path);
        }
        ++count;
      }
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }
}

// The machine's files the applets read by their own names: the registry's
// and the system's settings. One that is there but cannot be read is named
// at once (the registry would refuse every call on it, the profile calls
// would give the defaults).
constexpr zvcli::InputKind kRegistryFile{"a registry file", zwin::kMostRegistryFileBytes};

bool machine_files_sound(const zvcli::Usage& manners) {
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
    const std::string file = std::string("C:\\WINDOWS\\SYSTEM32\\CONFIG\\") + root + ".reg";
    if (!zvcli::input_sound_if_there(manners, file.c_str(), kRegistryFile)) return false;
  }
  return zvcli::input_sound_if_there(manners, "C:\\WINDOWS\\Zivra200.ini", zvcli::kSettingsFile);
}

HWND make_main_window() {
  WNDCLASSA cls{};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.lpszClassName = "ZvControlPanel";
  cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassA(&cls);
  return CreateWindowExA(0, "ZvControlPanel", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 480, 320, 0,
                         0, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, 0);
  Options options;
  if (!parse(argc, argv, &options)) return usage(stderr, 2);
  if (options.display && !zwin_display_open(nullptr)) {
    std::fprintf(stderr, "zvcpl: cannot open the X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  const zvcli::Usage manners{"zvcpl", ""};
  std::string file;
  if (!zvcli::library_found(manners, options.library, &file) || !machine_files_sound(manners)) return 1;
  cplhost::PrepareMachine();
  std::string error;
  auto library = cplhost::AppletLibrary::Load(file, &error);
  if (library == nullptr) {
    std::fprintf(stderr, "zvcpl: %s\n", error.c_str());
    return 1;
  }
  if (!library->Init()) {
    std::fprintf(stderr, "zvcpl: %s refused its initialisation (CPL_INIT); not used\n", options.library);
    return 1;
  }
  int count = library->Count();
  if (!options.open) {
    for (int i = 0; i < count; ++i) {
      cplhost::AppletInfo info = library->Inquire(i);
      std::printf("%d: %s | %s | icon %u\n", i, info.name.c_str(), info.description.c_str(), info.icon_id);
    }
    std::printf("%d applet%s\n", count, count == 1 ? "" : "s");
    library->Close();
    return 0;
  }
  if (options.applet < 0 || options.applet >= count) {
    std::fprintf(stderr, "zvcpl: %s holds %d applet(s); there is no applet %d\n", options.library, count,
                 options.applet);
    library->Close();
    return 1;
  }
  HWND main_window = make_main_window();
  if (options.display)
    zwin::automation::set_unattended(zwin::automation::Unattended::kWait);
  else
    picture_and_cancel(options.png);
  cplhost::AppletInfo info = library->Inquire(options.applet);
  LONG result = library->Open(main_window, options.applet, info.data);
  std::printf("%s: opened, answer %ld\n", info.name.c_str(), static_cast<long>(result));
  library->Close();
  DestroyWindow(main_window);
  std::fflush(stdout);
  return unwritten.empty() ? 0 : zvcli::fail(kUsage, unwritten);
}
