// Which server calls the source makes: the tests' or the link's.

#include "link/scan_server.h"

namespace zivrads {

namespace {
ServerCalls* installed = nullptr;
}  // namespace

ServerCalls& Server(CDataSource& source) { return installed != nullptr ? *installed : LinkServerCalls(source); }

void InstallServerCalls(ServerCalls* calls) { installed = calls; }

}  // namespace zivrads
