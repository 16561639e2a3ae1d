#pragma once
// RenderDevice over an SDL_Renderer. Rectangles become blits and everything else
// SDL_RenderGeometry; textures are uploaded on first use (and again when their version changes)
// and dropped when unused for a while. A frame is drawn into an off-screen target, so a frame
// whose commands are the same as the previous one's (a board waiting for a tap) is neither drawn
// nor presented again: the window keeps showing it.
//
// On the software renderer the same picture is drawn from cheaper blits: sprites drawn at
// another size come from a copy resampled once to that size, a steady tint or fade is baked into
// that copy instead of modulating every pixel, opaque pictures are kept in the window's pixel
// format and copied without blending, and the clear is skipped when an opaque picture covers the
// frame. Each picture is held once where it is drawn from: the engine's pixels of a texture that
// can paint itself again are let go once the backend has what it needs.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

  // Shows the frame, unless it is the one already showing (then it does nothing).
  void Present();
  // Puts the last frame drawn back into the window's buffer, to be drawn over, read back or
  // presented again, when this frame did not draw it.
  void ShowAgain();
  // The next frame is drawn and presented even when it is unchanged (after something else drew
  // into the window, or to read it back).
  void ForceRedraw() { haveLast_ = false; }
  // Off: every frame is drawn in full, changed or not.
  bool reuseUnchangedFrames = true;
  // The last EndFrame drew something new (false: the frame was the same as the one showing).
  bool lastFrameChanged() const { return lastChanged_; }
  int framesDrawn() const { return drawn_; }
  int framesReused() const { return reused_; }
  int framesPresented() const { return presented_; }
  // Reads the back buffer into a PNG file; false (with an error line) when that failed.
  bool SaveScreenshot(const std::string& path);
  SDL_Texture* Upload(const std::shared_ptr<const Texture>& t);

  // One SDL call of a drawn frame, with the state it was made in.
  struct Call {
    enum class Kind { Clear, Fill, Copy, Geometry };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 color[4] = {255, 255, 255, 255};  // the draw colour, or the texture's colour and alpha mod
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    int flip = SDL_FLIP_NONE;
    bool ex = false;  // turned or flipped
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  // When set, each frame drawn leaves its SDL calls here: the fewest and cheapest calls that make
  // that picture from the pictures the device holds, for a benchmark to set the frame against.
  std::vector<Call>* recordCalls = nullptr;
  // Makes the recorded calls again, straight into the window, and presents.
  void Replay(const std::vector<Call>& calls);
  size_t cachedTextures() const { return cache_.size(); }
  // Copies resampled or tinted for the software renderer.
  size_t bakedTextures() const { return scaled_.size(); }

 private:
  struct Entry {
    SDL_Texture* tex = nullptr;
    uint32_t version = 0;
    uint64_t lastFrame = 0;
    bool opaque = false;  // every pixel fully opaque: may be copied without blending
    size_t bytes = 0;
  };
  // What we know of a texture's own pixels: when they were last read, and whether they are all
  // opaque (known after the first read).
  struct Source {
    std::weak_ptr<const Texture> texture;
    uint64_t lastRead = 0;
    uint32_t version = 0;
    int opaque = -1;
  };
  // Axis-aligned (or evenly turned) quads of one colour go through SDL_RenderCopyEx, which the
  // software renderer does as blits, far faster than its triangle filler.
  void DrawTriangles(const DrawCommand& cmd, SDL_Texture* tex);
  bool DrawQuadFast(const DrawCommand& cmd, size_t firstVertex);
  // The software renderer scales and modulates slowly on every blit; a copy resampled once to the
  // size it is drawn at (with a steady tint baked in) turns that into a plain blit, and a better
  // looking one: it averages when shrinking.
  struct ScaledKey {
    uint64_t id;
    uint32_t version;
    int sx, sy, sw, sh, w, h;
    uint32_t tint;  // RGBA8 baked into the copy; white for none
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    size_t operator()(const ScaledKey& k) const {
      size_t x = std::hash<uint64_t>()(k.id) ^ (static_cast<size_t>(k.version) << 1);
      for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h}) x = x * 1000003u ^ static_cast<size_t>(v);
      return x * 1000003u ^ k.tint;
    }
  };
  const Entry* Prescaled(const std::shared_ptr<const Texture>& t, const ScaledKey& key);
  const std::vector<uint32_t>* ReadPixels(const std::shared_ptr<const Texture>& t);
  SDL_Texture* MakeTexture(std::vector<uint32_t> rgba, int w, int h, bool opaque);
  bool CoversFrame(const DrawCommand& cmd) const;
  void Sweep();
  using ScaledMap = std::unordered_map<ScaledKey, Entry, ScaledHash>;
  ScaledMap scaled_;
  size_t scaledBytes_ = 0;
  static constexpr size_t kScaledBudget = 6u << 20;
  ScaledMap::iterator DropScaled(ScaledMap::iterator it);
  // Copies wanted in the last frame drawn: a size or tint gets its copy once it held for a frame.
  std::unordered_map<ScaledKey, uint64_t, ScaledHash> wanted_;
  bool Steady(const ScaledKey& key);
  std::unordered_map<uint64_t, Source> sources_;
  bool software_ = false;
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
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
  bool lastChanged_ = false;
  bool presentPending_ = false;
  int drawn_ = 0, reused_ = 0, presented_ = 0;
  std::unordered_map<uint64_t, Entry> cache_;
  std::vector<SDL_Vertex> verts_;
  uint64_t frame_ = 0;
  std::optional<SDL_Rect> clip_;
  void Record(Call call);
};

}  // namespace Engine::Sdl
