// The board configuration records: one record by its index, and the model
// code of an engine.

#include <cstring>

#include "ascii_case.h"
#include "binding/acb_binding.h"
#include "acb_models.h"
#include "script_generate.h"
#include "services/statuses.h"
#include "zrq/acb_config.h"

namespace zrq::scripts {

// A non-null record is zeroed before the index check, so it holds no stale data after a negative
// index.
ZERR read_cfg_record(LONG index, AcbCfgRecord* record) {
  if (record == nullptr) return ZERR_BAD_PARAM;
  std::memset(record, 0, sizeof *record);
  if (index < 0) return ZERR_BAD_PARAM;
  AcbCfgValues values{};
  const AcbStatus status = acb::AcbDynGetCFGRecord(static_cast<DWORD>(index), record->szEngine, &values);
  // engine_model compares this name as a C string, so the last byte is forced to NUL.
  record->szEngine[sizeof record->szEngine - 1] = '\0';
  // This status is taken as running past the last record, and engine_model ends its search on it.
  if (status == ACB_ERR_DEVICE_CALL) return ZERR_END_OF_FILE;
  if (status != 0) return ZERR_BAD_VALUE;
  record->ioBase = values.ioBase;
  record->irq = values.irq;
  // Type 8 gives 0x0105 and "TX1200"; type 0 matches the first row, 0x1001. With no match, the
  // engine name, I/O base and interrupt stay filled in.
  const acb::BoardModel* model = acb::model_of_type(values.boardType);
  if (model == nullptr) return kZrqBadEngine;
  record->modelCode = model->modelCode;
  std::strncpy(record->szModel, model->name, sizeof record->szModel - 1);
  return ZERR_OK;
}

ZERR engine_model(const char* name, DWORD* modelCode) {
  constexpr LONG kConfigRecords = 10;
  if (name == nullptr) return ZERR_BAD_POINTER;
  for (LONG index = 0; index < kConfigRecords; ++index) {
    AcbCfgRecord record{};
    const ZERR status = read_cfg_record(index, &record);
    // A record of unknown board type is skipped, so it cannot hide a later match.
    if (status == kZrqBadEngine) continue;
    if (status == ZERR_END_OF_FILE) return kZrqBadEngine;
    if (status != ZERR_OK) return status;
    if (zv::equal_ignore_case(record.szEngine, name)) {
      if (modelCode != nullptr) *modelCode = record.modelCode;
      return ZERR_OK;
    }
  }
  return kZrqBadEngine;
}

}  // namespace zrq::scripts
