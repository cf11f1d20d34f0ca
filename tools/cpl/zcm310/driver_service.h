#pragma once
// The board driver's service: installed with one parameter set per engine,
// registered as an event-log source, started; and the restart of the
// computer when the driver could not start.

#include "engine_record.h"
#include "windows.h"

namespace zcm {

// Removes and re-creates the service "Acb" with the engines' parameters and
// starts it; a failing create or start sets the reboot flag and still gives
// 0. -167, -13 or -149 when a step before fails.
ZERR InstallDriverService(const ZcmEngineRecord* records, DWORD count);
// At library load: reinstalls the service without parameters unless it is
// start pending, running or continue pending.
ZERR CheckDriverService();
// Enables the shutdown privilege and asks for a restart.
void RestartComputer(HWND window);

// The steps, in the order the set-up runs them.
ZERR RemoveDriverService(SC_HANDLE manager);
ZERR DeleteDosDeviceNames();
ZERR WriteEngineParameters(const ZcmEngineRecord* records, DWORD count);
ZERR RegisterEventLogSource();
ZERR CreateDriverService(SC_HANDLE manager, SC_HANDLE* service);
ZERR StartDriverService(SC_HANDLE manager, SC_HANDLE service);

}  // namespace zcm
