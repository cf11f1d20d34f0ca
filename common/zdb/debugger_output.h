#pragma once
// Text to the debugger (the Mono route).

#include <span>
#include <string_view>

namespace zdb {

// The most characters one OutputDebugStringA call carries.
inline constexpr size_t kMaxDebuggerPiece = 98;

// Sends the pieces, one after the other, to the debugger in calls of at most
// kMaxDebuggerPiece characters, every line feed preceded by a carriage
// return (the pair is never split between calls).
void to_debugger(std::span<const std::string_view> pieces);

}  // namespace zdb
