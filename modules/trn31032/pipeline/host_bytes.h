#pragma once
// Fields of records and blocks as the host keeps them (host byte order).

#include <cstddef>
#include <cstring>

#include "win/types.h"

namespace trn {

inline DWORD get32(const BYTE* p, size_t at) {
  DWORD v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}
inline WORD get16(const BYTE* p, size_t at) {
  WORD v = 0;
  std::memcpy(&v, p + at, 2);
  return v;
}
inline void put32(BYTE* p, size_t at, DWORD v) { std::memcpy(p + at, &v, 4); }
inline void put16(BYTE* p, size_t at, WORD v) { std::memcpy(p + at, &v, 2); }

}  // namespace trn
