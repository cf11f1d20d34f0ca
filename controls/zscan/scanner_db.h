#pragma once
// The scanner database opened for one call and released however it ends.

#include "tilda310.h"
#include "zctl/ocx_base.h"

namespace zscan {

class ScannerDatabase {
 public:
  ScannerDatabase() { CZivraOcx::ThrowIfFailed(TILInitTilda(&handle_)); }
  ~ScannerDatabase() { TILDestroyTilda(handle_); }
  ScannerDatabase(const ScannerDatabase&) = delete;
  ScannerDatabase& operator=(const ScannerDatabase&) = delete;
  TILHandle get() const { return handle_; }

 private:
  TILHandle handle_{};
};

}  // namespace zscan
