// Read INI File (8) and Write INI File (9): the control's property list
// over IniFileName and IniSectionName. Until the property list is built,
// both answer 20027 "Not Capable".

#include "scan_ctrl.h"

void CZScanCtrl::ReadIni() { ThrowErrorId(ZGERRNOTCAPABLE); }
void CZScanCtrl::WriteIni() { ThrowErrorId(ZGERRNOTCAPABLE); }
