// Resolve: the hub's exception resolution plug-in as a local COM server
// (-RegServer, -UnregServer, -Embedding); it does nothing of its own.

#include "auto_resolve_class.h"
#include "local_server.h"

namespace {

IUnknown* make_plugin() {
  zwin::forms::App::Title = "Resolve";
  return static_cast<IOspreyAll*>(new osprey::resolve::AutoResolveClass());
}

}  // namespace

int main(int argc, char** argv) {
  const osprey::PluginServer server{"Resolve", osprey::resolve::CLSID_AutoResolveClass, kOspreyAutoResolveProgId,
                                    &make_plugin};
  return osprey::run_plugin_server(server, argc, argv);
}
