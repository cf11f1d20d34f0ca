// OspreyViewer: the hub's viewer plug-in as a local COM server. The program
// does nothing of its own: "-Embedding" serves the class until its last
// object goes, "-RegServer" and "-UnregServer" write and remove its
// registration.

#include "local_server.h"
#include "viewer_plugin.h"

namespace {

IUnknown* make_plugin() { return static_cast<IOspreyAll*>(new osprey::ClsOspreyViewer()); }

}  // namespace

int main(int argc, char** argv) {
  const osprey::PluginServer server{"OspreyViewer", osprey::CLSID_clsOspreyViewer, kOspreyViewerProgId, &make_plugin};
  return osprey::run_plugin_server(server, argc, argv);
}
