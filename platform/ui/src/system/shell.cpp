// The notification area of the process, the start of programs and the
// opening of links.

#include "win/ui/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/error.h"
#include "win/path.h"
#include "win/ui/automation.h"
#include "win/ui/queue.h"
#include "win/ui/testing.h"
#include "win/ui/window.h"

// Keeps the process's notification icons in a list, starts programs directly with posix_spawn and
// hands links to an opener. Shell_NotifyIconA edits the list, and the automation functions read it
// or play a mouse event back to the icon's window. ShellExecuteA sorts its target into link or
// program: a link goes to an installed opener if there is one, else to one found on the PATH. The
// icon list and the installed opener each have their own mutex, and both are released before
// foreign code is called.
extern char** environ;

namespace {

struct Area {
  std::mutex mutex;
  std::vector<zwin::automation::NotifyIcon> icons;
};

Area& area() {
  static Area* a = new Area;
  return *a;
}

// An icon is identified by its window and id together, so two windows may use the same id. The
// caller holds the area's lock and must keep it as long as it uses the iterator.
std::vector<zwin::automation::NotifyIcon>::iterator find_icon(Area& a, HWND window, UINT id) {
  auto it = a.icons.begin();
  while (it != a.icons.end() && !(it->window == window && it->id == id)) ++it;
  return it;
}

// Copies only the fields whose flag is set, so NIM_MODIFY with NIF_TIP alone leaves the callback
// and the icon as they were.
void apply(zwin::automation::NotifyIcon& icon, const NOTIFYICONDATAA& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) icon.callback = data.uCallbackMessage;
  if ((data.uFlags & NIF_ICON) != 0) icon.icon = data.hIcon;
  // The length is bounded by the array, since a tip that fills it may have no terminating zero.
  if ((data.uFlags & NIF_TIP) != 0) icon.tip.assign(data.szTip, ::strnlen(data.szTip, sizeof data.szTip));
}

// ShellExecute reports through a fake instance handle: values up to 32 are errors, larger ones
// mean success, which is why the successful paths return 42.
HINSTANCE shell_error(int code) { return static_cast<HINSTANCE>(code); }

// The program comes first, as argv[0]. The parameters are split at whitespace, and runs of it
// count as one gap: "-v   out.txt" adds the two words "-v" and "out.txt".
std::vector<std::string> arguments(const std::string& program, LPCSTR parameters) {
  std::vector<std::string> args{program};
  if (parameters == nullptr) return args;
  std::istringstream in(parameters);
  for (std::string word; in >> word;) args.push_back(word);
  return args;
}

// Starts a program with its arguments, no shell between; false when it
// cannot be started. Nobody waits for it: a thread reaps it when it ends.
bool spawn(const std::string& program, std::vector<std::string> args, LPCSTR directory) {
  std::vector<char*> argv;
  // argv points into the strings of `args`, so that vector must not change until posix_spawn has
  // returned.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory != nullptr && directory[0] != '\0') {
    // The change of directory happens in the child alone; calling chdir here would move the whole
    // process.
    posix_spawn_file_actions_addchdir_np(&actions, zwin::native_path(directory).c_str());
  }
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so zero is success.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // Without a wait the ended child would remain as a zombie. The pid is captured by value because
  // the thread outlives this call.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool is_link(const char* target) {
  for (const char* scheme : {"http:", "https:", "mailto:"}) {
    if (::strncasecmp(target, scheme, std::strlen(scheme)) == 0) return true;
  }
  return false;
}

// The desktop's opener of links, found on the PATH; empty when there is none.
std::string find_opener() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry in PATH stands for the current directory, which is not searched.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/xdg-open";
    struct stat st{};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

struct LinkOpener {
  std::mutex mutex;
  ZWIN_LINK_OPENER opener = nullptr;
  void* context = nullptr;
};

// Never deleted, like the area above, so it outlives static destruction.
LinkOpener& link_opener() {
  static auto* o = new LinkOpener;
  return *o;
}

// A link goes to the opener as one argument: what it holds cannot become a
// command or an option (it begins with its scheme).
HINSTANCE open_link(HWND window, LPCSTR verb, LPCSTR target, LPCSTR parameters, LPCSTR directory, int show) {
  ZWIN_LINK_OPENER opener;
  void* context;
  {
    // Opener and context are copied together, so they always belong to each other, and the lock
    // ends before the call, so an opener may itself install another one.
    LinkOpener& o = link_opener();
    std::lock_guard hold(o.mutex);
    opener = o.opener;
    context = o.context;
  }
  if (opener != nullptr) return opener(window, verb, target, parameters, directory, show, context);
  const std::string program = find_opener();
  if (program.empty()) return shell_error(SE_ERR_NOASSOC);
  // Only the target is passed on; the verb, parameters, directory and show value reach an
  // installed opener but not a spawned one.
  if (!spawn(program, {program, target}, nullptr)) return shell_error(SE_ERR_ACCESSDENIED);
  return static_cast<HINSTANCE>(42);
}

}  // namespace

// A null opener brings back the search on the PATH. The context is only stored and handed back, so
// it must stay valid as long as the opener is in place.
void zwin_test_link_opener(ZWIN_LINK_OPENER opener, void* context) {
  LinkOpener& o = link_opener();
  std::lock_guard hold(o.mutex);
  o.opener = opener;
  o.context = context;
}

namespace zwin::automation {

// Returns a copy, so the caller can go through it without the lock while icons come and go.
std::vector<NotifyIcon> notify_icons() {
  std::lock_guard hold(area().mutex);
  return area().icons;
}

// Sends the icon's callback message with the id as wParam and the mouse message as lParam. False
// means that there is no such icon or that it has no callback; true says only that the message was
// sent.
bool notify_icon_event(HWND window, UINT id, UINT mouse_message) {
  UINT callback = 0;
  {
    std::lock_guard hold(area().mutex);
    auto it = find_icon(area(), window, id);
    if (it == area().icons.end() || it->callback == 0) return false;
    callback = it->callback;
  }
  // Sent after the lock is released: the window may answer by calling Shell_NotifyIconA, which
  // takes the same mutex and would deadlock.
  SendMessageA(window, callback, id, static_cast<LPARAM>(mouse_message));
  return true;
}

}  // namespace zwin::automation

extern "C" {

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (data == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  Area& a = area();
  std::lock_guard hold(a.mutex);
  auto it = find_icon(a, data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      // Refuses a second icon with the same window and id, as well as a window that does not
      // exist. Modify and delete look only at the list, so an icon can still be removed after its
      // window is gone.
      if (it != a.icons.end() || !IsWindow(data->hWnd)) return zwin::fail(ERROR_INVALID_PARAMETER);
      zwin::automation::NotifyIcon icon;
      icon.window = data->hWnd;
      icon.id = data->uID;
      apply(icon, *data);
      a.icons.push_back(std::move(icon));
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == a.icons.end()) return zwin::fail(ERROR_INVALID_PARAMETER);
      apply(*it, *data);
      return TRUE;
    case NIM_DELETE:
      if (it == a.icons.end()) return zwin::fail(ERROR_INVALID_PARAMETER);
      a.icons.erase(it);
      return TRUE;
    default:
      return zwin::fail(ERROR_INVALID_PARAMETER);
  }
}

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
  if (file == nullptr || file[0] == '\0') return shell_error(SE_ERR_FNF);
  // No verb means "open", the only one supported.
  if (verb != nullptr && ::strcasecmp(verb, "open") != 0) return shell_error(SE_ERR_NOASSOC);
  // Links are sorted out before the conversion to a native path, which is meant for file names.
  if (is_link(file)) return open_link(window, verb, file, parameters, directory, show);
  const std::string program = zwin::native_path(file);
  struct stat st{};
  if (::stat(program.c_str(), &st) != 0) return shell_error(SE_ERR_FNF);
  // The file exists but cannot be run, and there is no table of programs for documents, so the
  // answer is a missing association rather than a missing file.
  if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) return shell_error(SE_ERR_NOASSOC);
  if (!spawn(program, arguments(program, parameters), directory)) return shell_error(SE_ERR_ACCESSDENIED);
  return static_cast<HINSTANCE>(42);
}

}  // extern "C"
