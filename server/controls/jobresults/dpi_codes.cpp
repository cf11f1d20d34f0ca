/*
 * Turns a resolution code into dots per inch by searching a fixed table for an exact match: 32
 * gives 300, while two bits together, such as 33, give 0.
 */
#include "dpi_codes.h"

#include <iterator>

namespace zjobresults {
namespace {

struct DpiCode {
  LONG code;
  SHORT dpi;
};
constexpr DpiCode kDpiCodes[] = {{1, 75},   {2, 100},   {4, 150},   {8, 200},    {16, 240},   {32, 300},
                                 {64, 400}, {128, 600}, {512, 180}, {1024, 360}, {2048, 720}};
static_assert(std::size(kDpiCodes) == 11);

}  // namespace

SHORT dots_per_inch(LONG code) {
  for (const DpiCode& entry : kDpiCodes) {
    if (entry.code == code) return entry.dpi;
  }
  return 0;
}

}  // namespace zjobresults
