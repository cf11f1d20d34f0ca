#pragma once
// Settings tables of process modules written as data: one row per setting,
// added to a ZCLSETTable in order. The frame, the schedulers and every
// module build their tables this way.

#include <span>

#include "zcl/settings.h"

namespace zpm {

struct SettingRow {
  DWORD id;
  DWORD flags;               // ZCLSETFlags
  DWORD type;                // ZCLSETType
  DWORD elementSize;         // bytes per element (text and block sizes)
  DWORD count;               // elements
  DWORD valueOffset;         // of element 0 in the object
  DWORD capOffset = 0;       // of the capability word in the object; 0 none
  DWORD capability = 0;      // fixed capability, or what defaults write there
  DWORD defaultValue = 0;    // numbers
  const char* defaultText = nullptr;  // strings
  const char* name = nullptr;         // also the INI key
  LONG minimum = 0;           // with ZCLSET_F_MINFIELD / MAXFIELD: the offsets
  LONG maximum = 0;           // of the limit words in the object
  DWORD group = 0;            // group mask of the entry
  LONG initialMinimum = 0;    // what defaults write into limit words in the
  LONG initialMaximum = 0;    // object (ZCLSET_F_MINFIELD / MAXFIELD only)
};

// Adds the rows in order; the first failure of ZCLSETAdd is returned. Names
// and default texts must outlive the table.
inline ZERR add_rows(ZCLSETTable table, std::span<const SettingRow> rows) {
  for (const SettingRow& r : rows) {
    DWORD_PTR defaultValue = r.defaultText != nullptr ? reinterpret_cast<DWORD_PTR>(r.defaultText) : r.defaultValue;
    const bool limitsInObject = (r.flags & (ZCLSET_F_MINFIELD | ZCLSET_F_MAXFIELD)) != 0;
    ZERR status = ZCLSETAdd(table, r.id, r.flags, r.group, r.minimum, r.maximum, 0, 0, r.capability, defaultValue,
                            r.name, r.type, r.elementSize, r.valueOffset, r.capOffset, 0, r.elementSize * r.count,
                            limitsInObject ? r.initialMinimum : r.minimum,
                            limitsInObject ? r.initialMaximum : r.maximum);
    if (status != ZERR_OK) return status;
  }
  return ZERR_OK;
}

// Flag sets the modules' tables share (ZCLSETFlags).
namespace flags {
constexpr DWORD kReadOnly = ZCLSET_F_READONLY | ZCLSET_F_NORANGE;                         // 0x11: texts, versions
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;  // 0x1C: hID
constexpr DWORD kType = kReadOnly | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;                 // 0xB1: dwZPMType
constexpr DWORD kTable = kNotInIni | ZCLSET_F_READONLY | ZCLSET_F_NOINIT;                // 0x5D: hTable
constexpr DWORD kResult = kNotInIni | ZCLSET_F_READONLY;                                 // 0x1D: times, results
constexpr DWORD kFlagSet = ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;       // 0xB0: choices
}  // namespace flags

// Include and exclude masks for the settings functions under which every
// entry passes the group test (all of its group bits are excluded from it).
constexpr DWORD kGroupInclude = 0;
constexpr DWORD kGroupExclude = 0xFFFFFFFFu;

}  // namespace zpm
