#pragma once
// The capability table: the 21 capabilities the source answers, in the
// order CAP_SUPPORTEDCAPS lists them, each with its item type and one rule
// per operation (null: TWCC_CAPUNSUPPORTED).

#include <span>

#include "capabilities/twain_class.h"
#include "link/scan_control.h"

namespace zivrads {

// One operation on one capability.
struct CapCall {
  TWAINClass& state;
  Automation& automation;  // the scan control's connection
  ScanControl control;
  Automation* server;
  TW_CAPABILITY& cap;
  TW_UINT32 value = 0;  // MSG_SET: the container's current value (GetCapValue)
};

using CapRule = void (*)(CapCall& call);

enum CapOperation { kOpGet, kOpGetCurrent, kOpGetDefault, kOpSet, kOpReset, kOperations };

struct CapRow {
  TW_UINT16 code;
  TW_UINT16 item_type;
  CapRule rules[kOperations];
};

// The rows in CAP_SUPPORTEDCAPS order.
std::span<const CapRow> CapabilityTable();
// The row of a code, or null.
const CapRow* FindCapability(TW_UINT16 code);

// Source name of the capability state's refusals.
inline constexpr const char* kCapSource = "TWAINClass";

}  // namespace zivrads
