// ZRQ_ParseAcbCFGRecord: the configuration record of one started board.

#include "script_generate.h"
#include "zcl/exception.h"
#include "zrq/acb_config.h"

ZRQAPI ZERR WINAPI ZRQ_ParseAcbCFGRecord(LONG index, AcbCfgRecord* record) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scripts::read_cfg_record(index, record); });
}
