#pragma once
// The source's automation connections to the scanning server's side, held
// while the source is open (TWAIN states 4 to 7), released when it closes;
// each is null while not attached.

#include <memory>

#include "link/automation.h"

namespace zivrads {

using DispatchLink = std::unique_ptr<Automation>;

// The scanning server's object, the callback object of this process and
// the server window's scan control.
struct ServerLinks {
  DispatchLink server;
  DispatchLink callback;
  DispatchLink scan_control;
};

}  // namespace zivrads
