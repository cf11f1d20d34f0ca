// Read INI File (8) and Write INI File (9): the control's property list
// over IniFileName and IniSectionName.

#include "object/scan_ctrl.h"

// The file is checked against the disk once for the whole list; a value
// that failed to load leaves its error id, raised once the list is done.
void CZScanCtrl::ReadIni() {
  const std::string file = props.IniFileName;
  const std::string section = props.IniSectionName;
  CZivraPropExchange px(CZivraPropExchange::kReadIni, file.c_str(), section.c_str());
  zwin::ProfileReadBatch batch;
  ExchangeProperties(px);
  if (const LONG tag = px.GetTag(); tag != 0) ThrowErrorId(tag);
}

// The values of the list replace the file once, every other line kept; a
// pass that fails writes nothing.
void CZScanCtrl::WriteIni() {
  const std::string file = props.IniFileName;
  const std::string section = props.IniSectionName;
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, file.c_str(), section.c_str());
  px.HoldWrites();
  ExchangeProperties(px);
  px.CommitWrites();
}
