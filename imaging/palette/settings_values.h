#pragma once
// Reading properties of a settings object that remembers the first failure,
// so a routine can read all it needs and check once.

#include "ipl/settings.h"

namespace imglib {

class SettingsValues {
 public:
  explicit SettingsValues(HIPLSETTINGS settings) : settings_(settings) {}

  // The property (element `index`), or 0 with the failure kept.
  LONG get(DWORD id, LONG index = 0) {
    LONG value = 0;
    const ZERR s = IPLSettingsGet(settings_, id, index, &value, sizeof value);
    if (s != ZERR_OK) {
      if (status_ == ZERR_OK) status_ = s;
      return 0;
    }
    return value;
  }
  void set(DWORD id, LONG value) {
    const ZERR s = IPLSettingsSet(settings_, id, 0, static_cast<DWORD>(value), sizeof value);
    if (s != ZERR_OK && status_ == ZERR_OK) status_ = s;
  }

  ZERR status() const { return status_; }

 private:
  HIPLSETTINGS settings_;
  ZERR status_ = ZERR_OK;
};

}  // namespace imglib
