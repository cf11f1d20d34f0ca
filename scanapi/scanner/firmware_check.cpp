// The scanner firmware on the board against the scanner database.

#include "firmware_check.h"

#include <cstring>

#include "tilda310.h"

namespace zrq::scanner {

// Turns the tokens into ids and the ids into loader codes, then compares these with the board's
// codes, make before model. Each lookup needs the previous result, so the first failure ends the
// check.
ZERR check_firmware(HANDLE tilda, const char* makeToken, const char* modelToken, const BYTE* answer) {
  constexpr LONG kTypeWithoutMake = 11;
  LONG make = 0, model = 0, loaderMake = 0, loaderModel = 0;
  if (ZERR status = TIL_GetMakeIdFromName(tilda, makeToken, &make)) return status;
  if (ZERR status = TIL_GetModelIdFromName(tilda, make, modelToken, &model)) return status;
  if (ZERR status = TIL_GetLoaderMakeAndModelId(tilda, make, model, &loaderMake, &loaderModel)) return status;
  WORD reportedMake = 0, reportedModel = 0;
  std::memcpy(&reportedMake, answer, 2);
  std::memcpy(&reportedModel, answer + 14, 2);
  if (reportedMake != loaderMake) {
    LONG type = 0;
    if (ZERR status = TIL_GetTypeIdFromName(tilda, make, modelToken, &type)) return status;
    if (type != kTypeWithoutMake || (reportedMake != 0 && reportedMake != kTypeWithoutMake)) return kWrongMake;
  }
  // With loader make 1 and loader model 5, both 5 and 6 pass; with another make only 5 does.
  const bool modelMatches = reportedModel == loaderModel || (loaderMake == 1 && reportedModel == loaderModel + 1);
  return modelMatches ? ZERR_OK : kWrongModel;
}

}  // namespace zrq::scanner
