// Relay_Server: the TWAIN scanning server, a local COM server. COM starts
// it with "-Embedding" when a client creates IRelayServer; it ends when its
// last object goes, also when its client died (its connection closed). "-RegServer" and "-UnregServer" write and remove its
// registration and its type library's.

#include <strings.h>

#include <cstdio>
#include <string>

#include "com/com_object.h"
#include "com/message_filter.h"
#include "shared/module_state.h"
#include "win/com/activation.h"
#include "windows.h"

namespace {

zwin::com::ClassRegistration Registration() {
  zwin::com::ClassRegistration r{CLSID_IRelayServer, "Relay_Server.IRelayServer", kRelayServerProgID, "", {}};
  // r.server becomes the path of the module holding this function, and TypesPath takes it as the
  // program's own path.
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&Registration));
  r.local_server = true;
  r.typelib = &LIBID_Relay_Server;
  return r;
}

// The type library sits beside the program.
std::string TypesPath() {
  const std::string program = Registration().server;
  // Keeps the directory with its slash: "/opt/relay/prog" gives "/opt/relay/" plus the file name.
  // Without a slash, npos + 1 wraps to 0 and only the bare file name is left.
  return program.substr(0, program.rfind('/') + 1) + kRelayServerTypesFile;
}

HRESULT RegisterServer() {
  if (HRESULT hr = zwin::com::register_class(Registration()); FAILED(hr)) return hr;
  const std::u16string path = zwin::ansi_to_wide(TypesPath());
  ITypeLib* lib = nullptr;
  if (HRESULT hr = LoadTypeLib(path.c_str(), &lib); FAILED(hr)) return hr;
  // The result is held so that lib is released whether or not the registration succeeded.
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return hr;
}

HRESULT UnregisterServer() {
  // The result is dropped on purpose of the flow: a type library that was not registered does not
  // stop the class from being unregistered. The 1 and 0 match the version in kLibrary.
  UnRegisterTypeLib(LIBID_Relay_Server, 1, 0, 0, SYS_WIN32);
  return zwin::com::unregister_class(Registration());
}

int Serve() {
  // This makes the thread a single-threaded apartment, so clients' calls arrive through the
  // message loop below.
  if (FAILED(CoInitialize(nullptr))) return 1;
  zwin::forms::App::Title = relay::kProgramTitle;
  relay::RelayMessageFilter filter;
  CoRegisterMessageFilter(&filter, nullptr);
  int status = 0;
  {
    // The inner block ends the factory, then the window slot it was built on, before
    // CoUninitialize closes COM.
    relay::WindowSlot windows([] { return std::make_unique<relay::OleControlHost>(); });
    relay::ServerFactory factory(windows);
    DWORD cookie = 0;
    // REGCLS_MULTIPLEUSE lets one registration serve several clients, so they all share this
    // process and its one WindowSlot.
    if (FAILED(CoRegisterClassObject(CLSID_IRelayServer, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
      std::fprintf(stderr, "Relay_Server: the class could not be offered to its clients\n");
      status = 1;
    } else {
      MSG msg;
      // GetMessageA returns 0 for WM_QUIT and -1 on an error; testing for more than 0 ends the
      // loop on both.
      while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        relay::EndReleasedObjects();
      }
      CoRevokeClassObject(cookie);
    }
  }
  // The filter is taken out while it still exists, since COM would otherwise keep a pointer to a
  // destroyed local.
  CoRegisterMessageFilter(nullptr, nullptr);
  CoUninitialize();
  return status;
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: Relay_Server -RegServer | -UnregServer | -Embedding\n"
               "  -RegServer    register Relay_Server.IRelayServer (this program as its local server) and its\n"
               "                type library Relay_Server.tlb, which lies beside the program\n"
               "  -UnregServer  remove both registrations\n"
               "  -Embedding    serve the class to the TWAIN data source (COM starts the program so)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  auto is = [&](const char* name) {
    // The length test rules out a bare "-" or "/". "/regserver" matches "RegServer", as the text
    // after the first character is compared without regard to case.
    return mode.size() > 1 && (mode[0] == '-' || mode[0] == '/') && strcasecmp(mode.c_str() + 1, name) == 0;
  };
  if (is("Embedding")) return Serve();
  if (is("RegServer") || is("UnregServer")) {
    const HRESULT hr = is("RegServer") ? RegisterServer() : UnregisterServer();
    if (FAILED(hr)) {
      std::fprintf(stderr, "Relay_Server: the registry could not be changed (0x%08X)\n", static_cast<unsigned>(hr));
      return 1;
    }
    return 0;
  }
  if (mode == "--help" || mode == "-h") {
    Usage(stdout);
    return 0;
  }
  Usage(stderr);
  return 2;
}
