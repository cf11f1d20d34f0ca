#pragma once
// A settings table and a plain object block for the settings tests. Fields
// sit at odd offsets on purpose: the table must not assume alignment.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "zcl310.h"

namespace ztest {

// One ZCLSETAdd call with readable defaults: a signed 4-byte value at
// offset kValue without range, capability, name or group.
struct EntryDef {
  DWORD id = 0x10;
  DWORD flags = ZCLSET_F_NORANGE;
  DWORD group = 0;
  LONG minimum = 0;
  LONG maximum = 0;
  DWORD bitMask = 0;
  DWORD secondInit = 0;
  DWORD capability = 0;
  DWORD_PTR defaultValue = 0;
  const char* name = nullptr;
  DWORD type = ZCLSET_INT;
  DWORD elementSize = 4;
  DWORD valueOffset = 17;
  DWORD capOffset = 0;
  DWORD secondOffset = 0;
  DWORD totalSize = 4;
  LONG initialMinimum = 0;
  LONG initialMaximum = 0;
};

// Offsets of the object's fields.
constexpr DWORD kValue = 17;   // the value (up to 64 bytes)
constexpr DWORD kCap = 83;     // capability word
constexpr DWORD kSecond = 91;  // second capability word
constexpr DWORD kMin = 99;     // minimum field
constexpr DWORD kMax = 107;    // maximum field
constexpr DWORD kOther = 121;  // a second value

inline DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

class ZclSettings : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZCLSETTableCreate(&table_), 0);
    object_.fill(0);
  }
  void TearDown() override { EXPECT_EQ(ZCLSETTableDestroy(table_), 0); }

  ZERR add(const EntryDef& d) {
    return ZCLSETAdd(table_, d.id, d.flags, d.group, d.minimum, d.maximum, d.bitMask, d.secondInit,
                     d.capability, d.defaultValue, d.name, d.type, d.elementSize, d.valueOffset,
                     d.capOffset, d.secondOffset, d.totalSize, d.initialMinimum, d.initialMaximum);
  }

  // Starts again with an empty table, for a table of cases that each need
  // their own entries.
  void renew_table() {
    EXPECT_EQ(ZCLSETTableDestroy(table_), 0);
    ASSERT_EQ(ZCLSETTableCreate(&table_), 0);
  }

  // Writes element 0 of id as a 4-byte number, every group allowed.
  ZERR set(DWORD id, DWORD_PTR value, DWORD size = 4, LONG index = 0) {
    return ZCLSETSet(table_, object_.data(), id, index, size, 0, 0xFFFFFFFFu, value, nullptr);
  }
  ZERR get(DWORD id, void* out, DWORD size = 4, LONG index = 0) {
    return ZCLSETGet(table_, object_.data(), id, index, size, 0, 0xFFFFFFFFu, out, nullptr);
  }

  template <class T>
  T field(DWORD offset) const {
    T value;
    std::memcpy(&value, object_.data() + offset, sizeof(T));
    return value;
  }
  template <class T>
  void put(DWORD offset, T value) {
    std::memcpy(object_.data() + offset, &value, sizeof(T));
  }

  ZCLSETTable table_ = 0;
  std::array<BYTE, 256> object_{};
};

}  // namespace ztest
