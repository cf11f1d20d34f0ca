#pragma once
// A process module's settings table against the rows it must have: every
// entry's id, name, type, element size and count, flags, range, capability
// and default after the defaults command, and no entry beyond the rows.
// Each module's suite lists its rows and calls check_settings_table once.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "test_files.h"
#include "zcl/settings.h"
#include "zpm310.h"

namespace modtest {

struct Range {
  LONG minimum, maximum;
};

// One expected entry. Numbers are 4-byte elements unless size says other.
// `range`, `capability` and `value` are checked only when given.
struct ExpectedSetting {
  DWORD id;
  const char* name;
  DWORD type;
  DWORD flags;
  DWORD size = 4;
  DWORD count = 1;
  std::optional<Range> range = {};
  std::optional<DWORD> capability = {};
  std::optional<DWORD> value = {};  // the default of element 0 (numbers)
  const char* text = nullptr;       // the default of element 0 (strings)
};

namespace settings_check {

inline DWORD property(ZCLSETTable table, const void* object, DWORD id, LONG which) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(ZCLSETGet(table, object, id, which, 4, 0, 0xFFFFFFFFu, &value, nullptr), ZERR_OK)
      << std::hex << id << " property " << std::dec << which;
  return value;
}

inline void check_row(ZCLSETTable table, ZPMHandle module, const ExpectedSetting& row) {
  SCOPED_TRACE(row.name);
  // Properties come from the table itself (no read through the module, which
  // may give some ids a meaning of its own); ranges need some object.
  static const std::vector<char> kAnyObject(1 << 16);
  char name[64] = {};
  ASSERT_EQ(ZCLSETGet(table, kAnyObject.data(), row.id, ZCLSET_IDX_NAME, sizeof name, 0, 0xFFFFFFFFu, name, nullptr),
            ZERR_OK);
  EXPECT_STREQ(name, row.name);
  EXPECT_EQ(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_TYPE), row.type);
  EXPECT_EQ(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_ELEMSIZE), row.size);
  EXPECT_EQ(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_COUNT), row.count);
  EXPECT_EQ(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_FLAGS), row.flags);
  if (row.range) {
    EXPECT_EQ(static_cast<LONG>(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_MIN)), row.range->minimum);
    EXPECT_EQ(static_cast<LONG>(property(table, kAnyObject.data(), row.id, ZCLSET_IDX_MAX)), row.range->maximum);
  }
  const auto get = [&](LONG index, void* out, DWORD size) {
    return ZPM_CallProcessProc(module, ZPM_MSG_GET, row.id, index, reinterpret_cast<DWORD_PTR>(out), size);
  };
  if (row.capability) {
    DWORD capability = 0xDEADBEEF;
    EXPECT_EQ(get(ZCLSET_IDX_CAP, &capability, 4), ZERR_OK);
    EXPECT_EQ(capability, *row.capability);
  }
  if (row.value) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(get(0, &value, 4), ZERR_OK);
    EXPECT_EQ(value, *row.value);
  }
  if (row.text != nullptr) {
    std::vector<char> text(row.size + 1);
    EXPECT_EQ(get(0, text.data(), static_cast<DWORD>(text.size())), ZERR_OK);
    EXPECT_STREQ(text.data(), row.text);
  }
}

}  // namespace settings_check

// The module file `file` of the output folder, created as a scheduler creates
// it, holds exactly `rows` in its table (read through its hTable setting).
inline void check_settings_table(const char* file, std::span<const ExpectedSetting> rows) {
  ZPMHandle module = 0;
  ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/" + file).c_str(), nullptr, &module), ZERR_OK);
  struct Destroy {
    ZPMHandle module;
    ~Destroy() { EXPECT_EQ(ZPM_ProcessDestroy(module), ZERR_OK); }
  } destroy{module};
  DWORD table = 0;
  ASSERT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_TABLE, 0, reinterpret_cast<DWORD_PTR>(&table), 4),
            ZERR_OK);
  DWORD count = 0;
  ASSERT_EQ(ZCLSETRecCnt(table, &count), ZERR_OK);
  EXPECT_EQ(count, rows.size());
  std::set<DWORD> ids;
  for (const ExpectedSetting& row : rows) {
    EXPECT_TRUE(ids.insert(row.id).second) << "row listed twice: " << row.name;
    settings_check::check_row(table, module, row);
  }
  // Every id of the table is one of the rows.
  for (DWORD n = 0; n < count; ++n) {
    DWORD id = 0;
    ASSERT_EQ(ZCLSETGet(table, nullptr, n, ZCLSET_IDX_ORDINAL, 4, 0, 0xFFFFFFFFu, &id, nullptr), ZERR_OK);
    EXPECT_EQ(ids.count(id), 1u) << "entry the rows do not list: 0x" << std::hex << id;
  }
}

}  // namespace modtest
