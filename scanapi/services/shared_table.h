#pragma once
// A settings table shared by every object of one kind in the process: built
// with the first use, destroyed with the last. Objects may be opened on
// several threads, so the use count is guarded.

#include <mutex>

#include "zcl/settings.h"

namespace zrq {

class SharedTable {
 public:
  using Builder = ZERR (*)(HANDLE* table);

  // Takes one use into *table; the first one builds the table. The
  // builder's status (no use is taken then).
  ZERR acquire(Builder build, HANDLE* table) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (users_ == 0) {
      if (ZERR status = build(&table_)) return status;
    }
    ++users_;
    *table = table_;
    return ZERR_OK;
  }

  // Gives one use back; with the last, the list blocks of `object` and the
  // table go. A failed destruction keeps the use.
  ZERR release(void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (users_ <= 0) return ZERR_OK;
    if (users_ == 1) {
      ZCLSETTableCleanup(table_, object);
      if (ZERR status = ZCLSETTableDestroy(table_)) return status;
      table_ = 0;
    }
    --users_;
    return ZERR_OK;
  }

  // The table, 0 while nobody uses it.
  HANDLE current() {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_;
  }

 private:
  std::mutex mutex_;
  HANDLE table_ = 0;
  int users_ = 0;
};

}  // namespace zrq
