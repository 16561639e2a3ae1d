#pragma once
// The game's icon, made from its own painted art: three of its cubes stacked on a rounded square
// of its navy. The desktop's icons of every size are made from it at build time (korvane-icon).

#include <cstdint>
#include <vector>

namespace Korvane::App {

// `size` x `size` pixels, RGBA8 as textures hold them (0xAABBGGRR), rows from the top.
std::vector<uint32_t> PaintGameIcon(int size);

}  // namespace Korvane::App
