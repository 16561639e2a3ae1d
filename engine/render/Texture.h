#pragma once
// Pixels that sprites cut regions from. Made by our own art code or loaded from PNG; the
// render backend uploads them on first use and keys its copy by `id`.
//
// A texture may come with a painter that makes its pixels: then they are painted only when first
// needed, and a backend that keeps its own copy may let ours go (ReleasePixels), to be painted
// again should it ever need them back. So each picture is held once, where it is drawn from.
// Painted pixels are kept in the shared asset cache (AssetCache), under the texture's name and
// size, so the next start (or the next time they are let go and needed again) reads them
// instead of painting; a name and size that two pictures share is never cached.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Texture {
 public:
  // Fills `pixels` (width * height of them, laid out as below).
  using Painter = std::function<void(std::vector<uint32_t>& pixels)>;

  Texture(std::string name, int width, int height);
  // Painted by `paint` when its pixels are first needed.
  Texture(std::string name, int width, int height, Painter paint);

  const std::string name;
  const int width;
  const int height;
  const uint64_t id;  // unique per texture in this process
  // RGBA8, row-major from the top, 0xAABBGGRR in memory order R,G,B,A. Empty while a painted
  // texture is not painted (or was let go); read them through Pixels() where that can be.
  mutable std::vector<uint32_t> pixels;
  uint32_t version = 0;  // bump after changing pixels so backends re-upload

  // The pixels, painted first when they are not there.
  const std::vector<uint32_t>& Pixels() const;
  bool hasPixels() const { return pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height); }
  // How to make the pixels again, for a texture made with them.
  void SetPainter(Painter paint) { painter_ = std::move(paint); }
  bool canRepaint() const { return static_cast<bool>(painter_); }
  // Lets the pixels go when they can be painted again; nothing otherwise.
  void ReleasePixels() const;

  // Where the asset cache keeps the pixels of a painted texture.
  std::string CacheKey() const;
  // Keeps `t` in the list of pictures PaintAhead goes through (PaintLater does).
  static void TrackPainted(const std::shared_ptr<const Texture>& t);
  // Paints every tracked picture the asset cache does not have yet, on the calling thread, into
  // the cache (saving it as it goes), and stops early when `stop` is set. For a background
  // thread once the game is up: pictures are then read, not painted, when first shown.
  // Returns how many it painted.
  static int PaintAhead(const std::atomic<bool>& stop);
  // Pictures painted and pictures read from the asset cache in this run, so far.
  static int PaintedSoFar();
  static int ReadFromCacheSoFar();

 private:
  void Paint(std::vector<uint32_t>& out) const;
  Painter painter_;
};

}  // namespace Engine
