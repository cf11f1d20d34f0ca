// The driver's entry: instance creation, then every other message through
// the handler table, under a guard that turns any fault or exception into a
// notice and a failure.

#include <cstdio>

#include "dispatch.h"
#include "instance.h"
#include "names.h"
#include "results.h"
#include "win/seh.h"
#include "win/system.h"

namespace zvrscan {

namespace {

LONG run(Call& call) {
  const Outcome outcome = dispatch(call);
  const WORD number = call.driver != nullptr ? call.driver->errorNumber() : 0;
  const LONG result = outcome.raw ? outcome.value : encode_result(static_cast<SHORT>(outcome.value), number);
  call.soFar = result;
  // The block of an instance that the message ended is gone: nothing to record for it.
  if (result != 0 && resolve_block(call.instance) != nullptr && block_driver(call.block) != nullptr) {
    record_result(result);
  }
  return result;
}

// A fault leaves the message half done, so it never answers success: a
// failure got so far stands, anything else becomes the host processor
// exception's code.
LONG caught(const Call& call) {
  char text[128];
  const DWORD code = call.message & 0xFFFF;
  std::snprintf(text, sizeof text, "Catch in PIXMAIN:%s(0x%x)", message_name(code), static_cast<unsigned>(code));
  MessageBoxA(0, text, "ZvrScan", MB_OK);
  if (call.soFar < 0) return call.soFar;
  const bool driven = resolve_block(call.instance) != nullptr && block_driver(call.block) != nullptr;
  const LONG result = encode_result(isis_code(ZERR_EXCEPTION), driven ? call.driver->errorNumber() : 0);
  if (driven) record_result(result);
  return result;
}

}  // namespace

LONG WINAPI pix_entry(DWORD_PTR instance, DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  if ((message & 0xFFFF) == SCAN_DRV_NDRIVER) return create_instance(reinterpret_cast<PixLink*>(pointer));
  Call call{instance, resolve_block(instance), nullptr, message, value, pointer, {}};
  if (call.block != nullptr) {
    call.driver = block_driver(call.block);
    call.own = own_link(call.block);
  }
  if ((message & 0xFFFF) == SCAN_DRV_EDRIVER) {
    destroy_instance(instance);
    return 0;
  }
  return zwin::seh_try([&] { return run(call); },
                       [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }, [&] { return caught(call); });
}

}  // namespace zvrscan
