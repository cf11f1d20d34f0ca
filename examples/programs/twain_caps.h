#pragma once
// zvtwain's capability commands: the 21 capabilities of the Zivra source by
// name, the answers of the three gets printed, and the containers of
// "NAME=VALUE" settings built.

#include <functional>
#include <string>

#include "twain/protocol.h"

namespace zvtwain {

// Sends DG_CONTROL / DAT_CAPABILITY `msg` to the open source; the answer's
// return code. The condition code of a failure comes from `condition`.
using CapabilitySender = std::function<TW_UINT16(TW_UINT16 msg, TW_CAPABILITY& cap)>;
using ConditionReader = std::function<TW_UINT16()>;

// The standard's name of a condition code.
std::string ConditionName(TW_UINT16 code);

// Prints MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT of every capability;
// frees each answer.
void PrintCapabilities(const CapabilitySender& send, const ConditionReader& condition);

// Sets one capability from "NAME=VALUE" (VALUE a number, or "enum:A,B,..."
// for an enumeration whose current item is the first) and prints the
// answer. False for a setting it cannot read (nothing is sent).
bool SetCapability(const std::string& setting, const CapabilitySender& send, const ConditionReader& condition);

}  // namespace zvtwain
