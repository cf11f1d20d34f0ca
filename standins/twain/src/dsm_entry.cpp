// DSM_Entry: who is calling and where the triplet goes; the manager's test
// exports.

#include <algorithm>
#include <cstring>

#include "manager.h"

namespace twain32 {

// Takes in the DSM_Entry calls and routes each triplet by its caller and destination: from a
// source, to the manager, or to a source. One Manager, made on first use, is shared by all the
// exports here. DSM_Entry and zwin_twain_add_source turn exceptions into failure values, so none
// crosses the C interface.
Manager& TheManager() {
  static Manager manager;
  return manager;
}

Application* Manager::FindApplication(const TW_IDENTITY* origin) {
  // Ids start at 1, so 0 marks an identity that has not been given one.
  if (origin == nullptr || origin->Id == 0) return nullptr;
  auto it = applications_.find(origin->Id);
  return it != applications_.end() ? &it->second : nullptr;
}

TW_UINT16 Manager::Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data) {
  if (origin == nullptr) return Fail(stray_condition_, TWCC_BADVALUE);
  // Applications and sources get their Ids from one counter.
  if (origin->Id != 0 && sessions_.count(origin->Id) != 0) return FromSource(origin, dest, dg, dat, msg);
  if (dest == nullptr) return ManagerTriplet(origin, dg, dat, msg, data);
  return ToSource(origin, dest, dg, dat, msg, data);
}

}  // namespace twain32

TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    TW_MEMREF pData) {
  try {
    return twain32::TheManager().Entry(pOrigin, pDest, DG, DAT, MSG, pData);
  } catch (...) {
    return TWRC_FAILURE;  // out of memory for the manager's own records
  }
}

TW_UINT32 zwin_twain_add_source(LPCSTR path) {
  if (path == nullptr || *path == '\0') return 0;
  try {
    return twain32::TheManager().AddSource(path);
  } catch (...) {
    return 0;
  }
}

UINT zwin_twain_notifications(ZwinTwainNotification* out, UINT capacity) {
  const auto& recorded = twain32::TheManager().notifications;
  if (out != nullptr) {
    // With 5 recorded and a capacity of 3, the oldest 3 are copied and 5 is returned; a null out
    // only asks for the count.
    const size_t n = std::min<size_t>(capacity, recorded.size());
    std::copy_n(recorded.begin(), n, out);
  }
  return static_cast<UINT>(recorded.size());
}

void zwin_twain_clear_notifications(void) { twain32::TheManager().notifications.clear(); }
