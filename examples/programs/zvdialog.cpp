// zvdialog: presents a dialog of the dialog library on a session, as a
// control or an applet does, and shows what came of it.
//
//   zvdialog [--display] [--load SCRIPT] [--source S] [--units U] [--caller N] [--ok] [--png FILE] NUMBER
//   zvdialog [--display] [--load SCRIPT] [--source S] [--ok] [--png FILE] [--selection D] --module FILE.ZPM
//   zvdialog [--load SCRIPT] [--source S] --list
//
// The session is set up as zvscanner sets it up: the source S (else the
// default source), the board loaded with SCRIPT (a file of this machine)
// when given, the board and the scanner opened where they open. The dialog
// NUMBER is presented with the caller value N and the units U (1 inches, 2
// centimetres, 4 pixels); the Reset dialog (12) gets SCRIPT, or the
// source's default script, with the close delay N (-1 when not given: it
// waits). With --module the module file's own dialog is shown instead: the
// one its uActiveDialog D selects (1, the settings page, when not given);
// a bare name is the module folder's ([Defaults] ZPMPath), a name with a
// folder the file it names. SCRIPT and a module's file are checked before
// anything else (zvcli::read_input, zvcli::library_found).
// With --display the dialog shows on the X display (DISPLAY) and waits for
// the user; its picture is saved when --png names a file. Headless, nothing
// can be clicked: the dialog's picture is saved (FILE, else
// dialog-NUMBER.png) and Cancel pressed (OK with --ok). Then the result, its
// status text and every session setting that changed are printed. A result
// other than OK or Cancel is a failure: it is said on standard error too and
// the program ends with 1; so is a picture that cannot be written, which
// is named with the reason. --list presents every number the library knows
// and prints those that came up.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <win/ui/display.h>
#include <win/ui/picture.h>

#include "command_line.h"
#include "present.h"
#include "snapshot.h"
#include "win/path.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zrq/display.h"
#include "zrq/print.h"
#include "zrq/storage.h"
#include "zrq310.h"
#include "zvdlg310.h"

namespace {

namespace ui = zwin::automation;

// What a dialog ends with after Cancel: an answer of the person, no failure.
constexpr ZERR kCancelled = -52;

struct Options {
  const char* load = nullptr;
  std::string script;  // the bytes of the load's script, read at once
  const char* source = nullptr;
  const char* module = nullptr;
  std::string module_path;  // where it is loaded from: its native path, or a bare name
  const char* png = nullptr;
  DWORD units = 1;
  DWORD selection = 1;
  std::optional<long> caller;
  bool ok = false;
  bool list = false;
  bool display = false;
  LONG number = 0;
};

constexpr zvcli::Usage kUsage{
    "zvdialog",
    "zvdialog [--display] [--load SCRIPT] [--source S] [--units U] [--caller N] [--ok] [--png FILE] NUMBER\n"
    "       zvdialog [--display] [--load SCRIPT] [--source S] [--ok] [--png FILE] [--selection D] --module FILE.ZPM\n"
    "       zvdialog [--load SCRIPT] [--source S] --list\n"
    "Presents a dialog of the dialog library on a session, as a control or an applet\n"
    "does, and prints its result, its status text and every session setting it changed.\n"
    "  NUMBER            the dialog's number\n"
    "  --module FILE.ZPM show that process module's own dialog instead (a bare name is\n"
    "                    looked for in [Defaults] ZPMPath, a path loads that file)\n"
    "  --list            present every number the library knows, print those that came up\n"
    "  --display         show the dialog on the X display ($DISPLAY) and wait for a person\n"
    "  --load SCRIPT     load the board with the board command script SCRIPT (a path of\n"
    "                    the machine root) first\n"
    "  --source S        the session's source (else the default source)\n"
    "  --units U         1 inches, 2 centimetres, 4 pixels (default 1)\n"
    "  --caller N        the caller value (the Reset dialog's close delay; -1: it waits)\n"
    "  --selection D     the module dialog its uActiveDialog D selects (default 1)\n"
    "  --ok              headless: press OK, not Cancel\n"
    "  --png FILE        the dialog's picture (headless default: dialog-NUMBER.png)\n"
    "The machine root is $ZIVRA_ROOT (examples/simulated_board.sh makes one).\n"
    "Exit status 0 after OK or Cancel, 1 on a failure (the dialog's own too),\n"
    "2 for a wrong argument."};

// An empty text, or what is wrong with the arguments.
std::string parse(int argc, char** argv, Options* o) {
  bool haveNumber = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const bool takesValue = arg == "--load" || arg == "--source" || arg == "--module" || arg == "--png" ||
                            arg == "--selection" || arg == "--units" || arg == "--caller";
    if (takesValue && !hasValue) return arg + " needs a value";
    if (arg == "--ok") {
      o->ok = true;
    } else if (arg == "--display") {
      o->display = true;
    } else if (arg == "--list") {
      o->list = true;
    } else if (arg == "--load" && hasValue) {
      o->load = argv[++i];
    } else if (arg == "--source" && hasValue) {
      o->source = argv[++i];
    } else if (arg == "--module" && hasValue) {
      o->module = argv[++i];
    } else if (arg == "--png" && hasValue) {
      o->png = argv[++i];
    } else if (arg == "--selection" && hasValue) {
      o->selection = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--units" && hasValue) {
      o->units = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--caller" && hasValue) {
      o->caller = std::strtol(argv[++i], nullptr, 10);
    } else if (!haveNumber && !arg.empty() && (arg[0] != '-' || (arg.size() > 1 && std::isdigit(arg[1])))) {
      char* end = nullptr;
      o->number = static_cast<LONG>(std::strtol(arg.c_str(), &end, 10));
      if (*end != '\0') return "\"" + arg + "\" is no dialog number";
      haveNumber = true;
    } else {
      return "unknown argument " + arg;
    }
  }
  if (haveNumber + (o->module != nullptr) + o->list != 1) return "one of NUMBER, --module and --list is needed";
  if (o->display && o->list) return "--list cannot be shown on a display";
  return {};
}

std::string status_text(ZERR status) {
  char text[256] = "";
  ZCLGetZERRStatusText(status, text, sizeof text, nullptr);
  return text;
}

int failed(const char* what, ZERR status) {
  std::printf("%s: %s (%d)\n", what, status_text(status).c_str(), status);
  return 1;
}

// The session as zvscanner sets it up, the board loaded with the script
// (read at once) when one was named; the board and the scanner only where
// they open.
int set_up(HANDLE s, const Options& o, const std::string& script) {
  if (o.source != nullptr) {
    if (ZERR status = ZVSetSetting(s, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(o.source),
                                   static_cast<DWORD>(std::strlen(o.source) + 1))) {
      return failed("source", status);
    }
  }
  if (o.load != nullptr) {
    char failedLine[80] = "";
    if (ZERR status = ZVBoardLoad(s, nullptr, 0, script.c_str(), static_cast<DWORD>(script.size() + 1),
                                  failedLine, sizeof failedLine)) {
      std::printf("load: the line \"%s\" failed\n", failedLine);
      return failed("load", status);
    }
  }
  const bool sourceDialog = o.number >= 33 && o.number <= 35;
  if (ZVBoardOpen(s) == ZERR_OK && !sourceDialog) ZVScannerOpen(s);
  return 0;
}

// The handle a dialog is presented on: the session, or for 9, 11 and 28 a
// display handle, a storage session and a print handle on the default
// printer of its own. For the source dialogs 33 to 35 the scanner stays
// closed, since the active source changes only while it is.
class DialogHandle {
 public:
  DialogHandle(LONG number, HANDLE session) : number_(number), handle_(session) {}
  ~DialogHandle() {
    if (own_ == 0) return;
    if (number_ == 9) ZVDisplayClose(own_);
    if (number_ == 11) ZVStorageClose(own_);
    if (number_ == 28) ZVPrintClose(own_);
  }
  DialogHandle(const DialogHandle&) = delete;
  DialogHandle& operator=(const DialogHandle&) = delete;
  ZERR open() {
    ZERR status = ZERR_OK;
    if (number_ == 9) status = ZVDisplayOpen(&own_);
    if (number_ == 11) status = ZVStorageOpen(&own_);
    if (number_ == 28) status = open_printer();
    if (own_ != 0) handle_ = own_;
    return status;
  }
  HANDLE handle() const { return handle_; }

 private:
  ZERR open_printer() {
    if (ZERR status = ZVPrintOpen(&own_)) return status;
    char printer[128] = "";
    if (ZERR status = ZVGetSetting(own_, ZVP_szDefaultPrinter, printer, sizeof printer)) return status;
    std::printf("printer: %s\n", printer[0] != '\0' ? printer : "(none)");
    if (ZERR status = ZVSetSetting(own_, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(printer), sizeof printer)) {
      return status;
    }
    return ZVPrinterReserve(own_);
  }
  LONG number_;
  HANDLE handle_;
  HANDLE own_ = 0;
};

// What a person would do with the dialog: look at it, then press a button.
// On a display the person presses it. A picture that cannot be written is
// said in *unwritten.
std::function<void(HWND)> press(const Options& o, const std::string& picture, std::string* caption,
                                std::string* unwritten) {
  return [&o, picture, caption, unwritten](HWND dialog) {
    *caption = ui::text(dialog);
    if (!o.display || o.png != nullptr) {
      if (zwin::ui::save_window_png(dialog, picture)) {
        std::printf("picture: %s\n", picture.c_str());
        std::fflush(stdout);
      } else if (unwritten->empty()) {
        *unwritten = zvcli::unwritten(picture);
      }
    }
    if (o.display) return;
    const HWND button = ui::find_control(dialog, o.ok ? IDOK : IDCANCEL);
    if (button != 0) ui::click(button);
  };
}

// A module named by a path is loaded from there; a bare name from the
// session's module folder ([Defaults] ZPMPath).
ZERR module_dialog(const Options& o, std::function<void(HWND)> script) {
  ZPMHandle module = 0;
  const ZERR created = zwin::has_directory(o.module) ? ZPM_ProcessCreate(o.module_path.c_str(), nullptr, &module)
                                                 : ZRQ_ZPMProcessCreate(o.module, nullptr, &module);
  if (created != ZERR_OK) return created;
  ui::on_dialog(std::move(script));
  ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, o.selection, sizeof(DWORD));
  if (status == ZERR_OK) status = ZPM_CallProcessProc(module, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  ui::clear_scripts();
  ZPM_ProcessDestroy(module);
  return status;
}

int list(HANDLE s) {
  for (LONG number = 1; number <= 40; ++number) {
    const zdtest::Presentation p = zdtest::present(s, number);
    if (p.shown) std::printf("%d %s\n", number, p.caption.c_str());
  }
  return 0;
}

int run(HANDLE s, const Options& o) {
  std::string script = o.script;
  if (int failure = set_up(s, o, script)) return failure;
  if (o.list) return list(s);
  const zdtest::Snapshot before = zdtest::snapshot(s);
  const std::string picture =
      o.png != nullptr ? o.png : o.module != nullptr ? "dialog-module.png" : "dialog-" + std::to_string(o.number) + ".png";
  std::string caption, unwritten;
  ZERR result = 0;
  bool shown = false;
  if (o.module != nullptr) {
    result = module_dialog(o, press(o, picture, &caption, &unwritten));
    shown = !caption.empty();
  } else {
    ZDResetRequest reset{ZD_RESET_LEADING, nullptr, 0, static_cast<LONG>(o.caller.value_or(-1))};
    zdtest::PresentOptions options;
    options.units = o.units;
    options.callerValue = static_cast<LPARAM>(o.caller.value_or(0));
    if (o.number == ZD_DLG_RESET) {
      if (script.empty()) {
        char text[4000] = "";
        DWORD length = 0;
        ZVScriptDefault(s, 1, 5, text, sizeof text, &length);
        script.assign(text, length);
      }
      reset.script = script.c_str();
      reset.length = static_cast<DWORD>(script.size() + 1);
      options.callerValue = reinterpret_cast<LPARAM>(&reset);
    }
    DialogHandle handle(o.number, s);
    if (ZERR status = handle.open()) return failed("handle", status);
    const zdtest::Presentation p =
        zdtest::present(handle.handle(), o.number, press(o, picture, &caption, &unwritten), options);
    result = p.result;
    shown = p.shown;
  }
  std::printf("dialog: %s\n", shown ? caption.c_str() : "(none shown)");
  std::printf("result: %d %s\n", result, status_text(result).c_str());
  for (const zdtest::Change& c : zdtest::changes(before, zdtest::snapshot(s))) {
    std::printf("changed: %s %s -> %s\n", c.name.c_str(), c.before.c_str(), c.after.c_str());
  }
  std::fflush(stdout);
  const int written = unwritten.empty() ? 0 : zvcli::fail(kUsage, unwritten);
  if (result == ZERR_OK || result == kCancelled) return written;
  std::string what = o.module != nullptr ? o.module : "dialog ";
  if (o.module == nullptr) what += std::to_string(o.number);
  return zvcli::fail(kUsage, what + " failed: " + status_text(result) + " (" + std::to_string(result) + ")");
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Options options;
  if (std::string wrong = parse(argc, argv, &options); !wrong.empty()) return zvcli::bad_usage(kUsage, wrong);
  if (options.load != nullptr && !zvcli::read_input(kUsage, options.load, zvcli::kBoardScript, &options.script)) return 1;
  if (options.module != nullptr && !zvcli::library_found(kUsage, options.module, &options.module_path)) return 1;
  if (!zvcli::machine_root_ready(kUsage)) return 1;
  if (options.display && !zwin_display_open(nullptr)) return 1;  // the display layer has said why, in one line
  HANDLE session = 0;
  if (ZERR status = ZVOpen(&session)) return failed("session", status);
  const int result = run(session, options);
  ZVClose(session);
  return result;
}
