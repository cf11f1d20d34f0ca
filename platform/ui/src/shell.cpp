// The notification area of the process and the start of programs.

#include "win/ui/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "win/ui/window.h"

// Keeps the process's notification icons in one list behind a mutex and starts programs as child
// processes. Shell_NotifyIconA adds, changes and removes entries, each identified by its window
// and id together; notify_icons hands out a copy of the list, and notify_icon_event plays a mouse
// event back to the window that owns an icon. ShellExecuteA shares none of that state: it checks
// the file, spawns it with this environment and leaves a detached thread to collect its exit.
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

// The caller must hold the mutex, and for as long as it uses the iterator: an add or delete can
// invalidate it.
std::vector<zwin::automation::NotifyIcon>::iterator find_icon(Area& a, HWND window, UINT id) {
  auto it = a.icons.begin();
  while (it != a.icons.end() && !(it->window == window && it->id == id)) ++it;
  return it;
}

void apply(zwin::automation::NotifyIcon& icon, const NOTIFYICONDATAA& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) icon.callback = data.uCallbackMessage;
  if ((data.uFlags & NIF_ICON) != 0) icon.icon = data.hIcon;
  // The length is bounded by the array, so a tip that fills szTip without a terminator is still
  // read correctly.
  if ((data.uFlags & NIF_TIP) != 0) icon.tip.assign(data.szTip, ::strnlen(data.szTip, sizeof data.szTip));
}

HINSTANCE shell_error(int code) { return static_cast<HINSTANCE>(code); }

std::vector<std::string> arguments(const std::string& program, LPCSTR parameters) {
  std::vector<std::string> args{program};
  if (parameters == nullptr) return args;
  std::istringstream in(parameters);
  // Runs of whitespace count as one break: "-n  5 a.txt" gives the program, "-n", "5" and "a.txt".
  for (std::string word; in >> word;) args.push_back(word);
  return args;
}

}  // namespace

namespace zwin::automation {

std::vector<NotifyIcon> notify_icons() {
  std::lock_guard hold(area().mutex);
  return area().icons;
}

bool notify_icon_event(HWND window, UINT id, UINT mouse_message) {
  UINT callback = 0;
  {
    std::lock_guard hold(area().mutex);
    auto it = find_icon(area(), window, id);
    if (it == area().icons.end() || it->callback == 0) return false;
    callback = it->callback;
  }
  // Sent after the mutex is released: the window's procedure may call Shell_NotifyIconA, which
  // would otherwise block on the same mutex.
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
      // Fields whose flag is not set in uFlags keep their earlier values.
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

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  if (file == nullptr || file[0] == '\0') return shell_error(SE_ERR_FNF);
  if (verb != nullptr && ::strcasecmp(verb, "open") != 0) return shell_error(SE_ERR_NOASSOC);
  const std::string program = zwin::native_path(file);
  struct stat st{};
  if (::stat(program.c_str(), &st) != 0) return shell_error(SE_ERR_FNF);
  if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) return shell_error(SE_ERR_NOASSOC);
  std::vector<std::string> args = arguments(program, parameters);
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must stay unchanged until the spawn
  // returns.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory != nullptr && directory[0] != '\0') {
    posix_spawn_file_actions_addchdir_np(&actions, zwin::native_path(directory).c_str());
  }
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so zero means success.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return shell_error(SE_ERR_ACCESSDENIED);
  // The started program is nobody's child to wait for: reap it when it ends.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  // Callers of ShellExecute take a value above 32 as success; the SE_ERR codes lie below that.
  return static_cast<HINSTANCE>(42);
}

}  // extern "C"
