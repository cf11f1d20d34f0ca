// The processor's port space: devices claim ranges; the rest reads as all
// ones and drops writes.

#include <map>
#include <mutex>

#include "win/kernel/hal.h"
#include "win/kernel/host.h"

namespace zwin::kernel {
namespace {

// Routes port reads and writes to the handlers that claimed their ranges. claim_ports enters a
// range under its first port, the READ_PORT and WRITE_PORT functions go through read_port and
// write_port, and `find` picks the handler. The claims are shared under one mutex.
struct Claim {
  uint16_t count;
  PortHandler handler;
};

struct Ports {
  std::mutex mutex;
  std::map<uint16_t, Claim> claims;  // first port -> claim
};

Ports& ports() {
  static auto* p = new Ports;
  return *p;
}

bool find(uint16_t port, PortHandler& handler) {
  Ports& p = ports();
  std::lock_guard<std::mutex> lock(p.mutex);
  // Steps back to the nearest claim starting at or below the port. With 8 ports claimed from
  // 0x300, 0x307 is 7 past the start and matches, while 0x308 is 8 past and doesn't.
  auto it = p.claims.upper_bound(port);
  if (it == p.claims.begin()) return false;
  --it;
  if (port - it->first >= it->second.count) return false;
  // Copied so that the handler runs after the lock is released and may itself claim or release
  // ports; a call under way can therefore outlast release_ports.
  handler = it->second.handler;
  return true;
}

uint32_t read_port(const volatile void* address, int width) {
  // The pointer is only a number here and is never followed; its low 16 bits are the port.
  auto port = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
  PortHandler handler;
  if (!find(port, handler) || !handler.read) return width == 1 ? 0xFFu : 0xFFFFu;
  return handler.read(port, width);
}

void write_port(const volatile void* address, uint32_t value, int width) {
  auto port = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
  PortHandler handler;
  if (find(port, handler) && handler.write) handler.write(port, value, width);
}

}  // namespace

void claim_ports(uint16_t first, uint16_t count, PortHandler handler) {
  Ports& p = ports();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.claims[first] = Claim{count, std::move(handler)};
}

void release_ports(uint16_t first) {
  Ports& p = ports();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.claims.erase(first);
}

}  // namespace zwin::kernel

extern "C" {

UCHAR READ_PORT_UCHAR(PUCHAR port) { return static_cast<UCHAR>(zwin::kernel::read_port(port, 1)); }
USHORT READ_PORT_USHORT(PUSHORT port) { return static_cast<USHORT>(zwin::kernel::read_port(port, 2)); }
void WRITE_PORT_UCHAR(PUCHAR port, UCHAR value) { zwin::kernel::write_port(port, value, 1); }
void WRITE_PORT_USHORT(PUSHORT port, USHORT value) { zwin::kernel::write_port(port, value, 2); }

}  // extern "C"
