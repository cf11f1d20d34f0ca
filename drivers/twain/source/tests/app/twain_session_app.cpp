// A TWAIN application in a process of its own, for the tests that need a
// second application or one that dies in the middle of a session. It loads
// zivra.ds by name as the source manager does, opens the source, brings it
// to the TWAIN state asked for and says so on its standard output, then
// serves its messages as an application does until it is killed.
//
//   twain_session_app 4|5|6|7
//     4  the source open
//     5  enabled, the server's window shown
//     6  enabled without the window, once the first page is queued (said
//        while the batch may still run)
//     7  the first strip of a memory transfer taken
//
// Lines: "state N" when the state is reached; "refused C" (C the condition
// code) when a triplet on the way fails, and the program ends with 1;
// "box CAPTION: TEXT" for every message box, answered by its default (line
// breaks of the text as "|").

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process/test_hooks.h"
#include "twain/protocol.h"
#include "win/testing.h"
#include "windows.h"

namespace {

DSENTRYPROC g_entry = nullptr;
zivrads::TestHooks* g_hooks = nullptr;
TW_IDENTITY g_app{};
TW_UINT16 g_target = 0;
bool g_said = false;

void say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

int box(const char* text, const char* caption, UINT, void*) {
  std::string flat = text;
  for (char& c : flat) {
    if (c == '\r' || c == '\n') c = '|';
  }
  say(std::string("box ") + caption + ": " + flat);
  return IDOK;
}

TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return g_entry(&g_app, dg, dat, msg, data);
}

[[noreturn]] void refused() {
  TW_STATUS status{TWCC_BUMMER, 0};
  call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  say("refused " + std::to_string(status.ConditionCode));
  std::exit(1);
}

void require(TW_UINT16 rc, TW_UINT16 wanted = TWRC_SUCCESS) {
  if (rc != wanted) refused();
}

void reached() {
  if (g_said) return;
  g_said = true;
  say("state " + std::to_string(g_target));
}

// Says the state once the source reaches it, also from inside a triplet
// that waits (the batch's pages come while MSG_ENABLEDS may still run).
void CALLBACK watch(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_hooks->State() < g_target) return;
  KillTimer(0, id);
  reached();
}

// Serves the thread's messages (the server's calls among them) until the
// source is in `state`.
void serve_until(TW_UINT16 state) {
  MSG msg;
  while (g_hooks->State() < state && GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void take_first_strip() {
  serve_until(6);
  TW_SETUPMEMXFER setup{};
  require(call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
  std::vector<unsigned char> buffer(setup.Preferred);
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
  xfer.Memory.TheMem = buffer.data();
  require(call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer));
  reached();
}

}  // namespace

int main(int argc, char** argv) {
  g_target = argc == 2 ? static_cast<TW_UINT16>(std::atoi(argv[1])) : 0;
  if (g_target < 4 || g_target > 7) {
    std::fprintf(stderr, "usage: twain_session_app 4|5|6|7\n");
    return 2;
  }
  zwin_test_message_box_policy(box, nullptr);
  const HMODULE source = LoadLibraryA("zivra.ds");
  if (source == 0) {
    std::fprintf(stderr, "twain_session_app: zivra.ds does not load (%lu)\n", static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  g_entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(source, "DS_Entry")));
  const auto hooks = reinterpret_cast<ZivraDsTestHooksProc>(
      reinterpret_cast<void*>(GetProcAddress(source, "ZivraDsTestHooks")));
  if (g_entry == nullptr || hooks == nullptr) {
    std::fprintf(stderr, "twain_session_app: zivra.ds lacks DS_Entry or its test hooks\n");
    return 2;
  }
  g_hooks = hooks();
  g_app.Id = 1;
  g_app.ProtocolMajor = 1;
  g_app.ProtocolMinor = 7;
  g_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(g_app.ProductName, "twain_session_app");

  TW_IDENTITY identity{};
  identity.Id = 2;
  require(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity));
  SetTimer(0, 0, 20, watch);
  if (g_target >= 5) {
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(g_target == 5), 0, 0};
    require(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  }
  if (g_target == 7) take_first_strip();
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
