#pragma once
// The board models: the board type the access library reports, the model
// code the system keeps, and the model name of the configuration file.

#include <cstddef>
#include <iterator>

#include "win/types.h"

namespace zrq::acb {

struct BoardModel {
  WORD boardType;
  DWORD modelCode;
  const char* name;
};

// Searched front to back: a board type of 0 always gives the first row.
inline constexpr BoardModel kBoardModels[] = {
    {0, 0x1001, "TX450"},   {0, 0x1002, "TX460"},   {0, 0x1303, "TX470"},  {0, 0x1204, "TX480"},
    {8, 0x0105, "TX1200"},  {9, 0x0206, "TX1600"},  {4, 0x0007, "TX2000"}, {5, 0x0008, "TX2050"},
    {1, 0x0309, "TX3000"},  {7, 0x030A, "TX3010"},  {3, 0x030B, "TX3060"}, {6, 0x030C, "TX3080"},
    {2, 0x200D, "TX6000"},  {10, 0x200E, "TX6020"}, {11, 0x0111, "TX3100"}, {12, 0x0110, "TX3200"},
    {0, 0x910F, "ISIS"},
};
static_assert(std::size(kBoardModels) == 17);

// Model codes with this bit are boards without I/O base and interrupt.
inline constexpr DWORD kModelWithoutIo = 0x1000;

inline const BoardModel* model_of_type(DWORD boardType) {
  for (const BoardModel& model : kBoardModels) {
    if (model.boardType == (boardType & 0xFFFFu)) return &model;
  }
  return nullptr;
}

inline const BoardModel* model_of_code(DWORD modelCode) {
  for (const BoardModel& model : kBoardModels) {
    if (model.modelCode == modelCode) return &model;
  }
  return nullptr;
}

}  // namespace zrq::acb
