// Resolve: the hub's exception resolution plug-in as a local COM server
// (-RegServer, -UnregServer, -Embedding); it does nothing of its own.
// Its registration includes its type library's (ResolveTypes.dll beside it).

#include <string>

#include "auto_resolve_class.h"
#include "local_server.h"

namespace {

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{osprey::resolve::CLSID_AutoResolveClass, kOspreyAutoResolveProgId,
                                 kOspreyAutoResolveProgId, "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  r.typelib = &osprey::resolve::LIBID_AutoResolveControl;
  return r;
}

constexpr const char* kUsage =
    "usage: Resolve -RegServer | -UnregServer | -Embedding\n"
    "  -RegServer    register the class AutoResolveControl.AutoResolveClass (this program as its local server)\n"
    "  -UnregServer  remove that registration\n"
    "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n";

}  // namespace

int main(int argc, char** argv) {
  zwin::forms::App::Title = "Resolve";
  const std::string mode = argc > 1 ? argv[1] : "";
  return osprey::local_server_main<osprey::resolve::AutoResolveClass>(mode, registration(), "Resolve", kUsage,
                                                                      osprey::resolve::kResolveTypesFile);
}
