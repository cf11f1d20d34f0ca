// The chain in memory: running it on the current image, passing commands on,
// taking modules out and putting them in, and destroying it.

#include <algorithm>

#include "scheduler.h"

namespace sched {
namespace {

ZERR set_image(ZPMHandle module, DWORD image) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, image, sizeof image);
}

ZERR get_image(ZPMHandle module, DWORD* image) {
  return ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(image),
                             sizeof *image);
}

}  // namespace

// Each module gets the image the one before it left, and may replace it.
// The board module makes the page's image itself, so it is given none. The
// first module that fails stops the run; the image it left is still read
// back, so the caller finds it in the scheduler's hID.
ZERR run_chain(Instance& self) {
  if (!self.bEnable) return ZERR_OK;
  for (DWORD i = 0; i < self.uProcessCount; ++i) {
    const ZPMHandle module = self.hProcess[i];
    if (module == 0) continue;
    if (module != self.slots[kSource]) {
      if (ZERR status = set_image(module, self.hID)) return status;
      self.hID = 0;
    }
    const ZERR run = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0);
    const ZERR read = get_image(module, &self.hID);
    if (run != ZERR_OK) return run;
    if (read != ZERR_OK) return read;
  }
  return ZERR_OK;
}

ZERR pass_on(Instance& self, DWORD command) {
  for (DWORD i = 0; i < self.uProcessCount; ++i) {
    if (self.hProcess[i] == 0) continue;
    if (ZERR status = ZPM_CallProcessProc(self.hProcess[i], ZPM_MSG_COMMAND, command, 0, 0, 0)) return status;
  }
  return ZERR_OK;
}

ZERR destroy_chain(Instance& self) {
  ZERR result = ZERR_OK;
  for (DWORD i = 0; i < self.uProcessCount && i < kMaxChain; ++i) {
    if (self.hProcess[i] == 0) continue;
    result = ZPM_ProcessDestroy(self.hProcess[i]);
    self.hProcess[i] = 0;
  }
  self.uProcessCount = 0;
  std::fill(std::begin(self.slots), std::end(self.slots), ZPMHandle{0});
  return result;
}

// The caller owns the module taken out; the kind slots are not touched.
ZERR take_out(Instance& self, LONG index, DWORD_PTR value) {
  const DWORD place = static_cast<DWORD>(index);
  if (place >= self.uProcessCount) return ZERR_BAD_PARAM;
  if (value == 0) return ZERR_BAD_POINTER;
  *reinterpret_cast<ZPMHandle*>(value) = self.hProcess[place];
  std::copy(self.hProcess + place + 1, self.hProcess + self.uProcessCount, self.hProcess + place);
  self.hProcess[--self.uProcessCount] = 0;
  return ZERR_OK;
}

ZERR put_in(Instance& self, LONG index, DWORD_PTR value) {
  const auto module = static_cast<ZPMHandle>(value);
  const DWORD place = static_cast<DWORD>(index);
  if (module == 0) return ZERR_BAD_PARAM;
  if (self.uProcessCount >= kMaxChain) return -33;  // "Not capable of handling request."
  if (place > self.uProcessCount) return ZERR_BAD_PARAM;
  std::copy_backward(self.hProcess + place, self.hProcess + self.uProcessCount,
                     self.hProcess + self.uProcessCount + 1);
  self.hProcess[place] = module;
  ++self.uProcessCount;
  return ZERR_OK;
}

}  // namespace sched
