// The table of exception code names.

#include "status/exception_names.h"

#include <algorithm>
#include <iterator>

#include "win/seh.h"

namespace {

// Maps an exception code to a printable name by binary search in a constant table. Compile-time
// checks guard the row count and the order that the search depends on. The result is a string
// literal, so callers never free it, and the lookup allocates nothing.
struct CodeName {
  DWORD code;
  const char* name;
};

// Ascending by code.
constexpr CodeName kCodeNames[] = {
    {EXCEPTION_GUARD_PAGE, "GUARD_PAGE"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "SINGLE_STEP"},
    {EXCEPTION_ACCESS_VIOLATION, "ACCESS_VIOLATION"},
    {EXCEPTION_IN_PAGE_ERROR, "IN_PAGE_ERROR"},
    {EXCEPTION_INVALID_HANDLE, "INVALID_HANDLE"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_INVALID_DISPOSITION, "INVALID_DISPOSITION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "STACK_OVERFLOW"},
};
// A new row needs this number raised as well.
static_assert(std::size(kCodeNames) == 22, "one row per named code");
// Codes compare as unsigned numbers. Equal neighbours would pass this test, and the search would
// then find only the first.
static_assert(std::is_sorted(std::begin(kCodeNames), std::end(kCodeNames),
                             [](const CodeName& a, const CodeName& b) { return a.code < b.code; }),
              "rows ascending by code");

}  // namespace

namespace zcl {

const char* exception_name(DWORD code) {
  const auto* end = std::end(kCodeNames);
  const auto* it = std::lower_bound(std::begin(kCodeNames), end, code,
                                    [](const CodeName& row, DWORD key) { return row.code < key; });
  // The search stops at the first row not below code, so a code between two rows lands on the
  // higher one and fails the equality test. A code above the last row gives end, which must be
  // ruled out before it is read.
  return it != end && it->code == code ? it->name : "Unknown Exception";
}

}  // namespace zcl
