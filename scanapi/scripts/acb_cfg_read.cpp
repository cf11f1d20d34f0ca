// ZRQ_ParseAcbCFGRecord: the configuration record of one started board.

#include <cstring>

#include "binding/acb_binding.h"
#include "acb_models.h"
#include "services/statuses.h"
#include "zcl/exception.h"
#include "zrq/acb_config.h"

namespace {

ZERR parse(LONG index, AcbCfgRecord* record) {
  if (record == nullptr) return ZERR_BAD_PARAM;
  std::memset(record, 0, sizeof *record);
  if (index < 0) return ZERR_BAD_PARAM;
  AcbCfgValues values{};
  const AcbStatus status = zrq::acb::AcbDynGetCFGRecord(static_cast<DWORD>(index), record->szEngine, &values);
  record->szEngine[sizeof record->szEngine - 1] = '\0';
  if (status == ACB_ERR_DEVICE_CALL) return ZERR_END_OF_FILE;
  if (status != 0) return ZERR_BAD_VALUE;
  record->ioBase = values.ioBase;
  record->irq = values.irq;
  const zrq::acb::BoardModel* model = zrq::acb::model_of_type(values.boardType);
  if (model == nullptr) return kZrqBadEngine;
  record->modelCode = model->modelCode;
  std::strncpy(record->szModel, model->name, sizeof record->szModel - 1);
  return ZERR_OK;
}

}  // namespace

ZRQAPI ZERR WINAPI ZRQ_ParseAcbCFGRecord(LONG index, AcbCfgRecord* record) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return parse(index, record); });
}
