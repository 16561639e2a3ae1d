/*
 * Makes a texture's pixels on demand: Pixels calls Paint when the buffer is not full size, and
 * Paint tries the shared asset cache before it runs the painter. PaintAhead fills that cache ahead
 * of time from a list of weak references guarded by a mutex, working in its own buffer. The
 * counters are atomic because Paint may run on more than one thread.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/AssetCache.h"

namespace Engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
std::atomic<int> g_painted{0}, g_readBack{0};

// The pictures made with a painter, for painting ahead.
struct Painted {
  std::mutex mutex;
  std::vector<std::weak_ptr<const Texture>> textures;
};
Painted& ThePainted() {
  static Painted p;
  return p;
}

std::string KeyOf(const std::string& name, int w, int h) {
  return "texture/" + name + "/" + std::to_string(w) + "x" + std::to_string(h);
}
}  // namespace

Texture::Texture(std::string n, int w, int h)
    : name(std::move(n)), width(w), height(h), id(g_nextTextureId++), pixels(static_cast<size_t>(w) * h, 0u) {}

Texture::Texture(std::string n, int w, int h, Painter paint)
    : name(std::move(n)), width(w), height(h), id(g_nextTextureId++), painter_(std::move(paint)) {
  AssetCache::Shared().Claim(CacheKey());
}

std::string Texture::CacheKey() const { return KeyOf(name, width, height); }

void Texture::Paint(std::vector<uint32_t>& out) const {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  AssetCache& cache = AssetCache::Shared();
  const std::string key = CacheKey();
  // An entry of the wrong length counts as a miss; the assign below then clears whatever the read
  // left in out.
  if (cache.Read(key, out) && out.size() == n) {
    ++g_readBack;
    return;
  }
  out.assign(n, 0u);
  painter_(out);
  ++g_painted;
  cache.Add(key, out);
}

const std::vector<uint32_t>& Texture::Pixels() const {
  if (!hasPixels() && painter_) Paint(pixels);
  return pixels;
}

void Texture::ReleasePixels() const {
  if (!painter_) return;
  pixels.clear();
  // clear alone keeps the capacity; this asks for the memory itself back.
  pixels.shrink_to_fit();
}

int Texture::PaintedSoFar() { return g_painted; }
int Texture::ReadFromCacheSoFar() { return g_readBack; }

void Texture::TrackPainted(const std::shared_ptr<const Texture>& t) {
  if (!t || !t->painter_) return;
  Painted& p = ThePainted();
  std::lock_guard<std::mutex> lock(p.mutex);
  // Expired entries go on each add, so the list does not grow with dead textures.
  std::erase_if(p.textures, [](const std::weak_ptr<const Texture>& w) { return w.expired(); });
  p.textures.push_back(t);
}

int Texture::PaintAhead(const std::atomic<bool>& stop) {
  AssetCache& cache = AssetCache::Shared();
  if (!cache.isOpen()) return 0;
  std::vector<std::weak_ptr<const Texture>> list;
  {
    Painted& p = ThePainted();
    std::lock_guard<std::mutex> lock(p.mutex);
    // Copied so that the lock is not held during painting, which would block TrackPainted.
    list = p.textures;
  }
  // Saved every few megabytes, so the copies waiting for the file stay small.
  constexpr size_t kSaveEvery = 2u << 20;
  int painted = 0;
  std::vector<uint32_t> px;
  for (const auto& weak : list) {
    if (stop.load(std::memory_order_relaxed)) break;
    // Holds the texture alive while it is painted.
    auto t = weak.lock();
    if (!t || cache.Has(t->CacheKey())) continue;
    // Painted into our own buffer: the texture's pixels belong to the thread that draws.
    t->Paint(px);
    if (!cache.Has(t->CacheKey())) continue;  // a picture the cache does not take
    ++painted;
    if (cache.unsavedBytes() > kSaveEvery) cache.Save();
  }
  cache.Save();
  return painted;
}

}  // namespace Engine
