#pragma once
// The scanner database opened for one call and released however it ends:
// opening raises its failure, or gives it as a status.

#include "tilda310.h"
#include "zctl/ocx_base.h"

namespace zscan {

class ScannerDatabase {
 public:
  ScannerDatabase() { CZivraOcx::ThrowIfFailed(TILInitTilda(&handle_)); }
  explicit ScannerDatabase(ZERR* status) { *status = TILInitTilda(&handle_); }
  ~ScannerDatabase() {
    if (handle_ != 0) TILDestroyTilda(handle_);
  }
  ScannerDatabase(const ScannerDatabase&) = delete;
  ScannerDatabase& operator=(const ScannerDatabase&) = delete;
  TILHandle get() const { return handle_; }

 private:
  TILHandle handle_{};
};

}  // namespace zscan
