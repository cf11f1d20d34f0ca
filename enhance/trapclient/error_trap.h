#pragma once
// The operator programs' own copy of the trap table: ErrorTrap, one trap's
// fields, and ErrorTrapList, the traps of one RazoDod ("RazoDod.RazoDod.1")
// in a keyed collection (key: the trap id in decimal, "196570"), read with
// Refresh and written back with Apply.
//
// Errors are raised as TrapError with the number, source, description,
// help file and help context of the automation error: the collection's own
// (5 for a key it does not hold, 9 for a position past its end, 13 for a
// key that is no number, 457 for a key already present), 6 for a threshold
// that does not fit 16 bits, and the server's failing HRESULT as it is.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "osprey/osprey.h"
#include "windows.h"

namespace osprey {

class TrapError : public std::runtime_error {
 public:
  TrapError(LONG number, std::string source, std::string description, std::string help_file = "",
            DWORD help_context = 0);
  LONG Number;
  std::string Source;
  std::string Description;
  std::string HelpFile;
  DWORD HelpContext;
};

// The collection's and the conversions' error numbers.
enum TrapErrorNumber : LONG {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrDuplicateKey = 457,
};

// One trap. The fields mirror the trap server's (Units is the list's own).
struct ErrorTrap {
  std::string ErrorName = "Uninuitialized";
  SHORT Threshold = 25;
  LONG Action = Osprey_TrapAction_Ignore;
  bool HasThreshold = false;
  LONG ErrorID = 0;
  std::string ErrorResolveMsg;
  LONG ActionCapabilities = 0;
  std::string Units;
  LONG CorrectionTab = 0;
  LONG Configurable = 0;
};

// The 15 known traps in the list's order.
inline constexpr LONG kKnownTraps[] = {
    Osprey_SettingID_Trap_BrightnessTooLow,    Osprey_SettingID_Trap_ContrastTooLow,
    Osprey_SettingID_Trap_FoldedCorner,        Osprey_SettingID_Trap_BlankPage,
    Osprey_SettingID_Trap_PaperJam,            Osprey_SettingID_Trap_OutOfPaper,
    Osprey_SettingID_Trap_CoverOpen,           Osprey_SettingID_Trap_NoPower,
    Osprey_SettingID_Trap_ScnCableNotConnected, Osprey_SettingID_Trap_HstCableNotConnected,
    Osprey_SettingID_Trap_Unknown,             Osprey_SettingID_Trap_ModeStop,
    Osprey_SettingID_Trap_CommunicationError,  Osprey_SettingID_Trap_Timeout,
    Osprey_SettingID_Trap_PageNotDetected,
};
static_assert(std::size(kKnownTraps) == 15);

// The one action bit a trap keeps of an action and its capabilities: the
// first of Ignore, Return, Interactive, Intervention, AutoResolve present in
// (action AND capabilities), or in the capabilities when that is 0; the
// action unchanged when neither holds any of them.
LONG ResolveAction(LONG action, LONG capabilities);

class ErrorTrapList {
 public:
  using TrapRef = std::shared_ptr<ErrorTrap>;

  // Creates a RazoDod by its ProgID and fills the list (the 15 known traps,
  // then Refresh); raises what fails.
  ErrorTrapList();
  // The same over a server of the caller's (a reference is taken).
  explicit ErrorTrapList(IOspreySetting* server);
  ~ErrorTrapList();
  ErrorTrapList(const ErrorTrapList&) = delete;
  ErrorTrapList& operator=(const ErrorTrapList&) = delete;

  // A new trap under the key (ErrorID its number); without a key, unkeyed
  // and ErrorID 0. A key already present raises 457 and adds nothing.
  TrapRef Add(const std::string& key);
  // The trap of an id (any variant that converts to a 32-bit integer); an
  // id the list does not hold gives the unknown trap (131094). A value that
  // is no number raises 13.
  TrapRef Item(const VARIANT& key) const;
  TrapRef Item(LONG id) const;
  LONG Count() const { return static_cast<LONG>(items_.size()); }
  // By key for a text, by position (1-based) for a number.
  void Remove(const VARIANT& key);

  void Refresh();
  void Apply();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  struct Entry {
    std::string key;
    TrapRef trap;
  };
  void AddKnownTraps();
  TrapRef Find(const std::string& key) const;
  void RefreshTrap(ErrorTrap& trap);
  void ApplyTrap(ErrorTrap& trap);

  IOspreySetting* server_ = nullptr;
  std::vector<Entry> items_;

 public:
  // Entries in adding order: key (empty when unkeyed) and trap.
  const std::vector<Entry>& entries() const { return items_; }
};

}  // namespace osprey
