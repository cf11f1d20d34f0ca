#pragma once
// The traps: how each scan exception the board reports is handled. Eight
// field maps keyed by trap id (0x20000 | the error's low word), filled with
// the built-in traps, the trap profile loaded over them, and each trap's
// action and threshold written to the board's check for it.

#include <array>

#include "config_names.h"
#include "osprey/osprey.h"
#include "settings_map.h"
#include "zvr_scan.h"

namespace osprey {

struct TrapRow {
  eOsprey_SettingID id;
  const char* name;
  const char* resolve;  // null: none
  LONG action;
  LONG capabilities;
  LONG threshold;
  LONG hasThreshold;
  LONG configurable;
  LONG tab;
  DWORD enable;  // the board's check switch, 0 none
  DWORD limit;   // the board's check limit, 0 none
};

inline constexpr size_t kTrapRows = 16;
extern const std::array<TrapRow, kTrapRows> kTrapTable;

// The trap id of a scan error, and the error of a trap id (-1 for an id
// outside the trap group).
constexpr DWORD trap_id(ZERR error) { return 0x20000u | (static_cast<DWORD>(error) & 0xFFFFu); }
constexpr ZERR trap_error(DWORD id) {
  return ((id >> 16) & 0xFF) == 2 ? static_cast<ZERR>(static_cast<int16_t>(id & 0xFFFF)) : -1;
}

// The profile key of a trap id (ZSettingName): "Trap-..." or -25.
ZERR trap_key(DWORD id, const char** key);

inline constexpr const char* kDefaultTraps = "Default traps";

}  // namespace osprey

class ZOspreyTrapImpl : public ZvrScan {
 public:
  static constexpr size_t kFields = 8;  // fields 1 to 8
  ZOspreyTrapImpl();
  // The actions, then (when that succeeded) the thresholds.
  ZERR ApplyAll(DWORD id) override;
  ZERR RefreshAll(DWORD id) override;

  ZSettingsMap& Field(LONG field) { return fields[static_cast<size_t>(field - 1)]; }

  DWORD reserved[2] = {0, 0};
  std::array<ZSettingsMap, kFields> fields;
  ZConfigNameFinder finder;
};

class ZOspreyTrapMap {
 public:
  // Fills the built-in traps, loads the trap profile over them, writes them
  // to the board (unless offline) and saves the profile back.
  ZERR Build(ZPMHandle zpm, bool offline);

  // Fields 1, 2, 5, 6, 7 and 8 as a long; other fields -158. A failed read
  // of another trap than Trap_Unknown reads Trap_Unknown's field instead.
  ZERR GetField(DWORD trap, LONG index, LONG field, LONG* out);
  // The action (1) or threshold (2), written to the board at once; other
  // fields -158.
  ZERR SetField(DWORD trap, LONG index, LONG field, LONG value);
  // The name (3) or resolve message (4); other fields -158. No fallback.
  ZERR GetText(DWORD trap, LONG index, LONG field, char* buffer, LONG size);

  ZERR ApplyAll(DWORD id) { return impl_.ApplyAll(id); }
  ZERR RefreshAll(DWORD id) { return impl_.RefreshAll(id); }
  // Loads (defaults restored first) or saves the trap profile.
  ZERR Serialize(bool read);
  // The profile read again and every trap written to the board.
  ZERR Reload();

  ZvrScan& Impl() { return impl_; }
  ZSettingsMap& Field(LONG field) { return impl_.Field(field); }

 private:
  ZERR add(const osprey::TrapRow& row);

  ZOspreyTrapImpl impl_;
};
