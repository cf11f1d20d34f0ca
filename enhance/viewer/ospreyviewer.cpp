// OspreyViewer: the hub's viewer plug-in as a local COM server. The program
// does nothing of its own: "-Embedding" serves the class until its last
// object goes, "-RegServer" and "-UnregServer" write and remove its
// registration and its type library's (OspreyViewerTypes.dll beside it).

#include <string>

#include "local_server.h"
#include "viewer_plugin.h"
#include "win/codepage.h"

namespace {

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{osprey::CLSID_clsOspreyViewer, "OspreyViewer.clsOspreyViewer", kOspreyViewerProgId,
                                 "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  r.typelib = &osprey::LIBID_OspreyViewer;
  return r;
}

// The type library, from the file beside the program.
HRESULT register_types() {
  std::string path = registration().server;
  path = path.substr(0, path.rfind('/') + 1) + osprey::kViewerTypesFile;
  const std::u16string wide = zwin::ansi_to_wide(path);
  ITypeLib* lib = nullptr;
  if (HRESULT hr = LoadTypeLib(wide.c_str(), &lib); FAILED(hr)) return hr;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  lib->Release();
  return hr;
}

void unregister_types() { UnRegisterTypeLib(osprey::LIBID_OspreyViewer, 1, 0, 0, SYS_WIN32); }

constexpr const char* kUsage =
    "usage: OspreyViewer -RegServer | -UnregServer | -Embedding\n"
    "  -RegServer    register the class OspreyViewer.clsOspreyViewer (this program as its local server)\n"
    "  -UnregServer  remove that registration\n"
    "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  return osprey::local_server_main<osprey::ClsOspreyViewer>(mode, registration(), "OspreyViewer", kUsage,
                                                            {&register_types, &unregister_types});
}
