#pragma once
// The buttons of each message-box type, in the order a box shows them: the
// scripted answer (MessageBoxA) and the box a person answers on a display
// read the same table.

#include <array>

#include "win/system.h"

namespace zwin {

struct MessageBoxButtons {
  std::array<int, 3> ids;
  int count;
};

// Indexed by the button bits of the type (type & MB_TYPEMASK).
inline constexpr std::array<MessageBoxButtons, 7> kMessageBoxButtons{{
    {{IDOK, 0, 0}, 1},
    {{IDOK, IDCANCEL, 0}, 2},
    {{IDABORT, IDRETRY, IDIGNORE}, 3},
    {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO, 0}, 2},
    {{IDRETRY, IDCANCEL, 0}, 2},
    {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 3},
}};

}  // namespace zwin
