#pragma once
// RenderDevice over an SDL_Renderer: every command is one SDL_RenderGeometry call, textures are
// uploaded on first use (and again when their version changes) and dropped when unused for a while.

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "engine/render/RenderDevice.h"

namespace Engine::Sdl {

class SdlRenderDevice : public RenderDevice {
 public:
  explicit SdlRenderDevice(SDL_Renderer* r) : renderer_(r) {}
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
  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Entry> cache_;
  std::vector<SDL_Vertex> verts_;
  uint64_t frame_ = 0;
};

}  // namespace Engine::Sdl
