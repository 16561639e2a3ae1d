#include "engine/render/Texture.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(std::string n, int w, int h)
    : name(std::move(n)), width(w), height(h), id(g_nextTextureId++), pixels(static_cast<size_t>(w) * h, 0u) {}

}  // namespace Engine
