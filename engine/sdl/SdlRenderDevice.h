#pragma once
// RenderDevice over an SDL_Renderer. Rectangles become blits and everything else
// SDL_RenderGeometry; textures are uploaded on first use (and again when their version changes)
// and dropped when unused for a while. A frame is drawn into an off-screen target, so a frame
// whose commands are the same as the previous one's (a board waiting for a tap) is shown again
// without drawing it again.

#include <SDL.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/render/RenderDevice.h"

namespace Engine::Sdl {

class SdlRenderDevice : public RenderDevice {
 public:
  explicit SdlRenderDevice(SDL_Renderer* r);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  void BeginFrame(Color clear) override;
  void Draw(const DrawCommand& cmd) override;
  void EndFrame() override;
  int width() const override;
  int height() const override;

  // Shows the back buffer.
  void Present();
  // Off: every frame is drawn in full, changed or not.
  bool reuseUnchangedFrames = true;
  int framesDrawn() const { return drawn_; }
  int framesReused() const { return reused_; }
  // Reads the back buffer into a PNG file; false (with an error line) when that failed.
  bool SaveScreenshot(const std::string& path);
  SDL_Texture* Upload(const Texture& t);
  size_t cachedTextures() const { return cache_.size(); }

 private:
  struct Entry {
    SDL_Texture* tex = nullptr;
    uint32_t version = 0;
    uint64_t lastFrame = 0;
    bool opaque = false;  // every pixel fully opaque: may be copied without blending
  };
  // Axis-aligned (or evenly turned) quads of one colour go through SDL_RenderCopyEx, which the
  // software renderer does as blits, far faster than its triangle filler.
  void DrawTriangles(const DrawCommand& cmd, SDL_Texture* tex);
  bool DrawQuadFast(const DrawCommand& cmd, size_t firstVertex, SDL_Texture* tex, bool opaque);
  // The software renderer scales slowly on every blit; a copy resampled once to the size it is
  // drawn at turns that into a plain blit (and a better-looking one: it averages when shrinking).
  SDL_Texture* Prescaled(const Texture& t, SDL_Rect src, int w, int h);
  struct ScaledKey {
    uint64_t id;
    uint32_t version;
    int sx, sy, sw, sh, w, h;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    size_t operator()(const ScaledKey& k) const {
      size_t x = std::hash<uint64_t>()(k.id) ^ (static_cast<size_t>(k.version) << 1);
      for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h}) x = x * 1000003u ^ static_cast<size_t>(v);
      return x;
    }
  };
  std::unordered_map<ScaledKey, Entry, ScaledHash> scaled_;
  bool software_ = false;
  void DrawNow(const DrawCommand& cmd);
  bool EnsureTarget();
  SDL_Renderer* renderer_;
  SDL_Texture* target_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  bool targetFailed_ = false;
  Color clear_;
  std::vector<DrawCommand> pending_;
  uint64_t hash_ = 0, lastHash_ = 0;
  bool haveLast_ = false;
  int drawn_ = 0, reused_ = 0;
  std::unordered_map<uint64_t, Entry> cache_;
  std::vector<SDL_Vertex> verts_;
  uint64_t frame_ = 0;
};

}  // namespace Engine::Sdl
