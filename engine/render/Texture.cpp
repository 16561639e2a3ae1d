/*
 * Numbers textures from one atomic counter and either zero-fills their pixels at once or leaves
 * them to a painter until Pixels() is called.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(std::string n, int w, int h)
    : name(std::move(n)), width(w), height(h), id(g_nextTextureId++), pixels(static_cast<size_t>(w) * h, 0u) {}

Texture::Texture(std::string n, int w, int h, Painter paint)
    : name(std::move(n)), width(w), height(h), id(g_nextTextureId++), painter_(std::move(paint)) {}

const std::vector<uint32_t>& Texture::Pixels() const {
  if (!hasPixels() && painter_) {
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    painter_(pixels);
  }
  return pixels;
}

void Texture::ReleasePixels() const {
  if (!painter_) return;
  // clear() alone keeps the capacity; shrink_to_fit() asks for the memory back.
  pixels.clear();
  pixels.shrink_to_fit();
}

}  // namespace Engine
