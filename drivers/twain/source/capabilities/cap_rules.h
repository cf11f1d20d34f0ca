/*
 * Declares the handlers that carry out single capability operations, together with the helpers
 * they share. Each handler takes one CapCall and returns nothing: an answer is built into the
 * call's container, and a failure leaves as a refusal. The same signature throughout lets handlers
 * be used interchangeably.
 */
#pragma once
// The rules of the capability table, one function per capability and
// operation, and what they share.

#include "capabilities/cap_containers.h"
#include "capabilities/cap_table.h"
#include "triplets/relay_error.h"

namespace zivrads::rules {

// Callers pass their own __LINE__, since used in here it would name this line for every refusal.
// Because the function does not return, code after a failed check needs no else branch.
[[noreturn]] inline void refuse_cap(TW_UINT16 condition, int line) { refuse(condition, kCapSource, line); }

// The application's one-value of `type`; anything else is TWCC_BADVALUE.
TW_ONEVALUE RequireOneValue(const CapCall& call, TW_UINT16 type);

// A constant one-value.
template <TW_UINT16 Type, TW_UINT32 Value>
void Constant(CapCall& call) {
  // Type and value are template arguments, so each instance keeps the plain CapCall& signature of
  // the other rules.
  BuildOneValue(call.cap, Type, Value);
}

// Answers with CAP_SUPPORTEDCAPS's refusal of MSG_RESET.
void BadOperation(CapCall& call);

void DeviceOnline(CapCall& call);
void SupportedCaps(CapCall& call);
void XferMechList(CapCall& call);
void XferMechCurrent(CapCall& call);
void XferMechSet(CapCall& call);
void XferMechReset(CapCall& call);
void XferCountCurrent(CapCall& call);
void XferCountDefault(CapCall& call);
void XferCountSet(CapCall& call);
void XferCountReset(CapCall& call);
void UnitsList(CapCall& call);
void UnitsCurrent(CapCall& call);
void UnitsSet(CapCall& call);
void PhysicalWidth(CapCall& call);
void PhysicalHeight(CapCall& call);
void PixelTypeSet(CapCall& call);
void BitDepthSet(CapCall& call);
void FlavorList(CapCall& call);
void FlavorCurrent(CapCall& call);
void FlavorDefault(CapCall& call);
void FlavorSet(CapCall& call);
void CompressionSet(CapCall& call);
void FeederEnabled(CapCall& call);

void ResolutionList(CapCall& call);
void ResolutionCurrent(CapCall& call);
void ResolutionDefault(CapCall& call);
void ResolutionSet(CapCall& call);
void SizesList(CapCall& call);
void SizesCurrent(CapCall& call);
void SizesDefault(CapCall& call);
void SizesSet(CapCall& call);
void AutoBright(CapCall& call);
// The brightness and contrast handlers run through the same shared functions, so a change to one
// set's behaviour reaches the other.
void BrightnessList(CapCall& call);
void BrightnessCurrent(CapCall& call);
void BrightnessDefault(CapCall& call);
void BrightnessSet(CapCall& call);
void ContrastList(CapCall& call);
void ContrastCurrent(CapCall& call);
void ContrastDefault(CapCall& call);
void ContrastSet(CapCall& call);

}  // namespace zivrads::rules
