// The job's actions: Reset Engine (3), the starts (4, 5), the stops (6, 13),
// Open Dialog (7), and Unreserve's pass that ends a running job. Until the
// job machine fills them, the actions answer 20027 "Not Capable" and no job
// can be running when the device is unreserved.

#include "scan_ctrl.h"

void CZScanCtrl::ResetEngine() { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::StartDevice() { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::StartDeviceAsync() { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::StopDevice(BOOL) { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::OpenDialog() { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::AbortRunningJob() { AbortRequested = TRUE; }
