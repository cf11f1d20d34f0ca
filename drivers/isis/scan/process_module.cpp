// Calls into the module through the process-module frame.

#include "process_module.h"

#include <cstring>

#include "win/seh.h"

namespace zvrscan {

namespace {
// Answered by command() when the module raises an exception.
constexpr ZERR kModuleFault = -1;
}

// One state for the process, made on first use; the calls below take the module handle from it
// each time.
ProcessState& process_state() {
  static ProcessState state;
  return state;
}

ZERR ProcessModule::get(DWORD id, LONG index, LONG* value) {
  return ZPM_CallProcessProc(process_state().module, ZPM_MSG_GET, id, index, reinterpret_cast<DWORD_PTR>(value), 4);
}

// The value itself travels in the pointer-sized argument. Going through DWORD keeps a negative one
// from being sign-extended there: -1 arrives as 0xFFFFFFFF.
ZERR ProcessModule::set(DWORD id, LONG value) {
  return ZPM_CallProcessProc(process_state().module, ZPM_MSG_SET, id, 0,
                             static_cast<DWORD_PTR>(static_cast<DWORD>(value)), 4);
}

// The size passed leaves out the terminating zero, and the text must not be null.
ZERR ProcessModule::setText(DWORD id, const char* text) {
  return ZPM_CallProcessProc(process_state().module, ZPM_MSG_SET, id, 0, reinterpret_cast<DWORD_PTR>(text),
                             static_cast<DWORD>(std::strlen(text)));
}

ZERR ProcessModule::getText(DWORD id, char* text, DWORD size) {
  return ZPM_CallProcessProc(process_state().module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text), size);
}

// An exception becomes a plain status, which also ends the polling in scanPage().
ZERR ProcessModule::command(DWORD number) {
  const ZPMHandle module = process_state().module;
  return zwin::seh_try([&] { return ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, number, 0, 0, 0); },
                       [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }, [] { return kModuleFault; });
}

}  // namespace zvrscan
