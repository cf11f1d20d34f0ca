#pragma once
// The page a successful command 1 of the scripted board makes: a white
// bitonal page in an in-memory descriptor.

#include "win/types.h"
#include "zerr.h"

namespace scripted {

struct PageShape {
  UINT width = 0;  // 0: the board makes no page
  UINT height = 0;
  UINT dpi = 300;
};

// A new descriptor (the in-memory filter's, id 14) holding the page.
ZERR make_page(const PageShape& shape, DWORD* descriptor);

}  // namespace scripted
