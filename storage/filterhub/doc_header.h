#pragma once
// The dispatcher's header of a document descriptor.

#include <cstdint>

#include "stgfilter.h"

namespace filterhub {

struct alignas(16) DocHeader {
  static constexpr uint32_t kSignature = 0x646F6364;  // "dcod"
  uint32_t signature;
  uint32_t process_id;
  HGLOBAL own;            // 16
  uint32_t private_size;
  DOCPROC proc;
  DWORD doc_module;       // 5
  DWORD page_module;      // 6
  DWORD open;             // 14
  DWORD created;          // 13
  DWORD user1;            // 50
  DWORD user2;            // 51
};

}  // namespace filterhub
