// The process object and its one instance.

#include "process/source_app.h"

#include "host/source_host.h"

CSourceApp::CSourceApp()
    // The platform gives a library no attach notification, so the module
    // handle is asked for when the object is built.
    : module(zivrads::host::module_handle()), source(std::make_unique<CDataSource>(module)) {}

CSourceApp::~CSourceApp() = default;

namespace zivrads {

namespace {
// Destroyed at exit, or when the library is unloaded.
std::unique_ptr<CSourceApp>& instance() {
  static std::unique_ptr<CSourceApp> app;
  return app;
}
}  // namespace

CSourceApp& TheSourceApp() {
  std::unique_ptr<CSourceApp>& app = instance();
  if (!app) app = std::make_unique<CSourceApp>();
  return *app;
}

void RebuildSourceApp() { instance() = std::make_unique<CSourceApp>(); }

}  // namespace zivrads
