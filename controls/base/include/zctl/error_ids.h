#pragma once
// The error ids of the controls (eStandardErrorCodes, eCustomErrorCodes),
// made from the one list in error_list.inc.

#include <cstddef>
#include <iterator>

// ZGERRVB... (3 to 600) and ZGERR... (20000 to 20475): the error numbers
// the controls raise, 0x800A0000 | id as the scode.
enum eStandardErrorCodes : int {
#define ZCTL_VB_ERROR(id, name, text) ZGERRVB##name = id,
#define ZCTL_ERROR(id, name, text)
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

enum eCustomErrorCodes : int {
#define ZCTL_VB_ERROR(id, name, text)
#define ZCTL_ERROR(id, name, text) ZGERR##name = id,
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

namespace zctl {

struct ErrorEntry {
  int id;
  const char* name;  // the constant's name with its prefix
  const char* text;  // the string-table text
};

inline constexpr ErrorEntry kStandardErrors[] = {
#define ZCTL_VB_ERROR(id, name, text) {id, "ZGERRVB" #name, text},
#define ZCTL_ERROR(id, name, text)
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

inline constexpr ErrorEntry kCustomErrors[] = {
#define ZCTL_VB_ERROR(id, name, text)
#define ZCTL_ERROR(id, name, text) {id, "ZGERR" #name, text},
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

template <size_t N>
constexpr bool ascending(const ErrorEntry (&rows)[N]) {
  for (size_t i = 1; i < N; ++i) {
    if (rows[i - 1].id >= rows[i].id) return false;
  }
  return true;
}

static_assert(std::size(kStandardErrors) == 130 && ascending(kStandardErrors));
static_assert(std::size(kCustomErrors) == 318 && ascending(kCustomErrors));
static_assert(kStandardErrors[0].id == 3 && kStandardErrors[129].id == 600);
static_assert(kCustomErrors[0].id == 20000 && kCustomErrors[317].id == 20475);

}  // namespace zctl
