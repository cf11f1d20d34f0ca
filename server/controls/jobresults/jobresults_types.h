#pragma once
// The type library ZJobResultColComponent: the control ZJobResultCol and
// the page records ZJobResult and ZJobResults it hands out.

#include "windows.h"

namespace zjobresults {

const zwin::com::LibraryDescription& library();
const zwin::com::TypeDescription& result_type();   // _ZJobResult
const zwin::com::TypeDescription& results_type();  // _ZJobResults

// The run-time errors of the records, as the host sees them.
inline constexpr WORD kOverflow = 6;
inline constexpr WORD kSubscriptOutOfRange = 9;
inline constexpr WORD kTypeMismatch = 13;
inline constexpr WORD kDuplicateKey = 457;

}  // namespace zjobresults
