#pragma once
// CSourceApp: the source's process object, built by the first DS_Entry call
// and destroyed when the process ends (or the library is unloaded). It holds
// the application that has the source open, the condition code DAT_STATUS
// answers and the data source.

#include <memory>

#include "process/data_source.h"
#include "twain/protocol.h"

class CSourceApp {
 public:
  CSourceApp();
  ~CSourceApp();
  CSourceApp(const CSourceApp&) = delete;
  CSourceApp& operator=(const CSourceApp&) = delete;

  // True when an application has the source open.
  bool IsOpen() const { return application.Id != 0; }
  // True when `origin` is the application that has the source open.
  bool IsApplication(const TW_IDENTITY* origin) const { return origin != nullptr && origin->Id == application.Id; }

  // Fields in their order.
  HMODULE module = 0;
  TW_IDENTITY application{};  // Id 0 while no application has the source open
  TW_SETUPFILEXFER file_setup{};
  TW_UINT16 condition_code = TWCC_SUCCESS;
  TW_UINT16 reserved = 0;  // answered with the condition code as TW_STATUS.Reserved
  std::unique_ptr<CDataSource> source;
};

namespace zivrads {

// The process's CSourceApp, built at the first call.
CSourceApp& TheSourceApp();

// Builds it anew (for the tests only).
void RebuildSourceApp();

}  // namespace zivrads
