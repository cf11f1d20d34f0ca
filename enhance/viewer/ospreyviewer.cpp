// OspreyViewer: the hub's viewer plug-in as a local COM server. The program
// does nothing of its own: "-Embedding" serves the class until its last
// object goes, "-RegServer" and "-UnregServer" write and remove its
// registration and its type library's (OspreyViewerTypes.dll beside it).

#include <string>

#include "local_server.h"
#include "viewer_plugin.h"

namespace {

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{osprey::CLSID_clsOspreyViewer, "OspreyViewer.clsOspreyViewer", kOspreyViewerProgId,
                                 "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  r.typelib = &osprey::LIBID_OspreyViewer;
  return r;
}

constexpr const char* kUsage =
    "usage: OspreyViewer -RegServer | -UnregServer | -Embedding\n"
    "  -RegServer    register the class OspreyViewer.clsOspreyViewer (this program as its local server)\n"
    "  -UnregServer  remove that registration\n"
    "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  return osprey::local_server_main<osprey::ClsOspreyViewer>(mode, registration(), "OspreyViewer", kUsage,
                                                            osprey::kViewerTypesFile);
}
