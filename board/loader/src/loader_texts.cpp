// The loader's status texts: class 7 statuses by their low 12 bits, any
// other through the board stack's texts.

#include <array>
#include <cstdio>
#include <string_view>

#include "acb/acb_errors.h"
#include "acb/acbldr32.h"

namespace {

// The position is the status number, so an entry cannot be moved or dropped: 0x70001012 keeps
// 0x012, index 18, the text on the incompatible firmware driver.
constexpr std::array<std::string_view, 30> kTexts{
    "",
    "Acb load library already opened",
    "Cannot open command file",
    "Parameter error in library call",
    "Cannot open display file",
    "Acb load library not opened",
    "Acb load library aborted",
    "Invalid command line",
    "Invalid argument",
    "Zivra board not opened",
    "Specified board type does not match",
    "No detection of memory on Zivra board",
    "Zivra board memory test failure",
    "Zivra onboard diagnostics inoperable",
    "Zivra onboard diagnostics rcvd unexpected interrupt",
    "Zivra onboard diagnostics failed interrupt test",
    "Zivra board OS has not been started",
    "Zivra board OS has not been loaded",
    "ACB firmware driver incompatible with board type",
    "Invalid printer port",
    "Invalid Boot PROM",
    "Bad INI Parameter",
    "Bad INI Path",
    "Bad INI Section",
    "Bad INI Entry",
    "",
    "Unable to locate BPDRIVER.DAT file",
    "Check TX-3080 I/O Module",
    "Wrong TX-3080 I/O Module",
    "Installed Zivra adapter does not support SCSI",
};
static_assert(kTexts.size() == 30);

// One buffer for the whole process: a text copied here holds only until the next call that copies,
// and is cut to 255 characters.
char g_copy[256];

}  // namespace

ZEXPORT LPCSTR WINAPI LoadAcbError(AcbStatus status) {
  if (status == 0) return "success";
  const DWORD number = status & 0xFFF;
  // data() can serve as a C string only because each view covers a whole literal, whose terminator
  // follows it. An empty text or a number past the table falls through to AcbGlobalError.
  if ((status >> 28) == 7 && number < kTexts.size() && !kTexts[number].empty()) return kTexts[number].data();
  std::snprintf(g_copy, sizeof g_copy, "%s", AcbGlobalError(status));
  return g_copy;
}
