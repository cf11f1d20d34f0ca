#pragma once
// What creating and destroying an instance share.

#include <string>
#include <string_view>

#include "frame/header.h"

namespace zpm {

// The default INI section of a module path: its last component with every
// "." made "_", at most 39 characters.
std::string default_section(std::string_view path);

// Destroys an instance, whole or half-built: sends 0x1003 when the entry is
// known, frees the library, releases the attribute store, destroys the
// tables and frees the block. Returns the first failure.
ZERR take_down(FrameHeader* header);

}  // namespace zpm
