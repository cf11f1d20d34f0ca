// The model names of board type codes.

#include "engine_record.h"

namespace zcm {

const char* model_name(WORD code) {
  for (const BoardModel& model : kModels)
    if (model.code == code) return model.name;
  return "";
}

}  // namespace zcm
