#pragma once
// The image-source module of the process and the flags that go with it:
// one module, one session and one chosen source for every instance of the
// driver in a process.

#include "module_link.h"
#include "zpm310.h"

namespace zvrscan {

struct ProcessState {
  ZPMHandle module = 0;
  bool sessionOpen = false;   // the module took command 56, not yet 52
  bool sourceChosen = false;  // a source was chosen or bound
};
ProcessState& process_state();

// Commands the driver sends.
namespace command {
constexpr DWORD kScanPage = 1;
constexpr DWORD kStop = 2;
constexpr DWORD kStartJob = 11;
constexpr DWORD kEndJob = 12;
constexpr DWORD kCloseSession = 52;
constexpr DWORD kTakeSettings = 53;
constexpr DWORD kOpenSession = 56;
}  // namespace command

// The process's module reached through the frame.
class ProcessModule : public ModuleLink {
 public:
  ZERR get(DWORD id, LONG index, LONG* value) override;
  ZERR set(DWORD id, LONG value) override;
  ZERR setText(DWORD id, const char* text) override;
  // A text setting into a buffer of `size` bytes.
  ZERR getText(DWORD id, char* text, DWORD size);
  // Command `number`; a fault or exception inside the module counts as -1.
  ZERR command(DWORD number);
};

}  // namespace zvrscan
