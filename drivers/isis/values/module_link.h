#pragma once
// What a parameter value reaches the image-source module through: numbered
// settings read and written as 32-bit numbers or texts.

#include "win/types.h"
#include "zerr.h"

namespace zvrscan {

class ModuleLink {
 public:
  virtual ~ModuleLink() = default;
  // A setting read (index 0) or its capability word (index -1) into *value.
  virtual ZERR get(DWORD id, LONG index, LONG* value) = 0;
  virtual ZERR set(DWORD id, LONG value) = 0;
  virtual ZERR setText(DWORD id, const char* text) = 0;
};

}  // namespace zvrscan
