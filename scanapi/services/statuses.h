#pragma once
// Statuses of the scanning API beyond zerr.h, with their texts.

#include "zerr.h"

inline constexpr ZERR kZrqAlreadyReserved = -41;   // "Peripheral already reserved"
inline constexpr ZERR kZrqSequencing = -110;       // "Sequencing error"
inline constexpr ZERR kZrqAlreadyOpen = -111;      // "Resource already open"
inline constexpr ZERR kZrqNotReserved = -112;      // "Resource not reserved"
inline constexpr ZERR kZrqBadBarcodeTypes = -251;  // "Incompatible bar code type combination"
inline constexpr ZERR kZrqBadUnit = -32398;
inline constexpr ZERR kZrqBadEngine = -32440;      // "Invalid engine"
