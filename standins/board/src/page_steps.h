#pragma once
// The page work of the board's processing tasks.

#include <optional>

#include "acbboard/page_stack.h"

namespace acbboard {

// Quarter turns clockwise of a board rotation code: 3 none, 0 a quarter,
// 1 a half, 2 three quarters; nothing for another code.
std::optional<int> rotation_turns(uint16_t code);
// The page turned clockwise by quarter turns (1 to 3).
PageImage rotate_page(const PageImage& page, int quarter_turns);

}  // namespace acbboard
