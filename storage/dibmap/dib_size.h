#pragma once
// The size of a packed device-independent bitmap by its own header.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dibmap {

// The bytes the packed DIB at `dib` spans, read from its header within the
// `available` bytes there; nullopt when the header is cut or lies (the DIB
// then reaches beyond `available`, or names no usable layout).
std::optional<uint64_t> packed_dib_size(const uint8_t* dib, size_t available);

}  // namespace dibmap
