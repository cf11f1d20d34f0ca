// The instance's start values, the configuration string's parts, and the
// module-wide state: the library instance, the live instances and the spin
// class they share.

#include <algorithm>
#include <cstring>

#include "module/instance.h"
#include "module/module_state.h"
#include "win/ui/resource.h"
#include "zdhelpers.h"

namespace trn {
namespace {

template <size_t N>
void copy_text(char (&field)[N], const char* text, size_t length) {
  const size_t n = std::min(length, N - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

template <size_t N>
void copy_text(char (&field)[N], const char* text) {
  copy_text(field, text, std::strlen(text));
}

// The part of `*cursor` up to the next ";" (or the end), after which the
// cursor stands.
template <size_t N>
void take_part(const char** cursor, char (&field)[N]) {
  const char* end = std::strchr(*cursor, ';');
  const size_t length = end != nullptr ? static_cast<size_t>(end - *cursor) : std::strlen(*cursor);
  copy_text(field, *cursor, length);
  *cursor += length;
  if (**cursor == ';') ++*cursor;
}

ModuleState g_state;

// The library's entry: the instance is kept and the gauge class registered
// once, when the library is loaded; the class goes with the library, whose
// window procedure it names.
struct LibraryEntry {
  LibraryEntry() {
    g_state.instance = zwin_module_of_address(reinterpret_cast<const void*>(&module_instance));
    ZDGaugeClassRegister(g_state.instance);
  }
  ~LibraryEntry() { UnregisterClassA(ZD_GAUGE_CLASS, g_state.instance); }
};
const LibraryEntry g_entry;

}  // namespace

void init_state(TrnInstance& self) {
  self.bDetectedStale = TRUE;
  self.nScanMode = 0x0303;
  self.nCompressMode = 0x0302;
  self.dwCompressPiece = 0x4000;
  self.wPostScan = 20;
  copy_text(self.szMakeToken, "Fujitsu");
  copy_text(self.szModelToken, "3093E");
  self.nWrenSkewRaw = 0x8000;
  self.bWrenAngleUseDegrees = TRUE;
  self.bScannerKnown = FALSE;
  self.lastRotateAngle[0] = 1;
  self.lastRotateAngle[1] = 1;
  self.bRotationChanged = FALSE;
  self.board.number = -1;
  self.board.hostMailbox = -1;
}

void split_config(TrnInstance& self) {
  char config[sizeof self.szConfigStr];
  copy_text(config, self.szConfigStr, strnlen(self.szConfigStr, sizeof self.szConfigStr));
  const char* cursor = config;
  take_part(&cursor, self.board.szName);
  take_part(&cursor, self.szMakeToken);
  take_part(&cursor, self.szModelToken);
}

HINSTANCE module_instance() { return g_state.instance; }

ModuleState& module_state() { return g_state; }

ZERR count_instance() {
  if (g_state.liveInstances == 0) {
    WORD handle = 0;
    if (ZERR status = ZDSpinClassAddRef(&handle, g_state.instance)) return status;
    g_state.spinRegistered = true;
  }
  ++g_state.liveInstances;
  return ZERR_OK;
}

void uncount_instance() {
  if (g_state.liveInstances == 0) return;
  if (--g_state.liveInstances == 0 && g_state.spinRegistered) {
    ZDSpinClassRelease(0);
    g_state.spinRegistered = false;
  }
}

}  // namespace trn
