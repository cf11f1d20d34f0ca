#pragma once
// The printer and device-context calls of the print road, made through the
// platform's spooler and window libraries loaded by name on the first of
// them: a process that scans and stores without printing never maps either.
// Callers write os::StartDocA(...) where they would write StartDocA(...).

#include "late_binding.h"
#include "win/spool.h"
#include "win/ui/gdi.h"

namespace zrq::print::os {

inline zv::LateLibrary spooler{"libzwinspool.so"};
inline zv::LateLibrary windows{"libzwinui.so"};

ZV_LATE_CALL(spooler, AbortDoc)
ZV_LATE_CALL(spooler, ClosePrinter)
ZV_LATE_CALL(spooler, DeviceCapabilitiesA)
ZV_LATE_CALL(spooler, DocumentPropertiesA)
ZV_LATE_CALL(spooler, EndDoc)
ZV_LATE_CALL(spooler, EndPage)
ZV_LATE_CALL(spooler, OpenPrinterA)
ZV_LATE_CALL(spooler, ResetDCA)
ZV_LATE_CALL(spooler, StartDocA)
ZV_LATE_CALL(spooler, StartPage)
ZV_LATE_CALL(windows, CreateDCA)
ZV_LATE_CALL(windows, CreateICA)
ZV_LATE_CALL(windows, DeleteDC)
ZV_LATE_CALL(windows, GetDeviceCaps)

}  // namespace zrq::print::os
