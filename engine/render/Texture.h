#pragma once
// Pixels that sprites cut regions from. Made by our own art code or loaded from PNG; the
// render backend uploads them on first use and keys its copy by `id`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Texture {
 public:
  Texture(std::string name, int width, int height);
  const std::string name;
  const int width;
  const int height;
  const uint64_t id;                 // unique per texture in this process
  std::vector<uint32_t> pixels;      // RGBA8, row-major from the top, 0xAABBGGRR in memory order R,G,B,A
  uint32_t version = 0;              // bump after changing pixels so backends re-upload
};

}  // namespace Engine
