#pragma once
// What the engine hands a render backend each frame: textured quads (or any triangles) in
// screen pixels, already sorted back to front. The SDL backend draws them with
// SDL_RenderGeometry; NullRenderDevice records them for tests.

#include <cstdint>
#include <optional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

struct Vertex {
  Vector2 position;  // screen pixels, origin top left (the backends' convention)
  Color color;
  Vector2 uv;        // 0..1 over the texture
};

struct DrawCommand {
  std::shared_ptr<const Texture> texture;  // none: untextured colour
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  bool additive = false;
  int layer = 0;           // 0 world, 1 UI: world draws under the UI
  int sortingOrder = 0;
  const void* source = nullptr;  // the component that asked for it, for tests and dumps
  std::optional<Rect> clip;      // screen pixels, origin top left
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual void BeginFrame(Color clear) = 0;
  virtual void Draw(const DrawCommand& cmd) = 0;
  virtual void EndFrame() = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Keeps the last frame's commands, in the order they were drawn.
class NullRenderDevice : public RenderDevice {
 public:
  NullRenderDevice(int w = 540, int h = 960) : w_(w), h_(h) {}
  void BeginFrame(Color clear) override {
    lastClear = clear;
    frame.clear();
  }
  void Draw(const DrawCommand& cmd) override { frame.push_back(cmd); }
  void EndFrame() override { ++framesPresented; }
  int width() const override { return w_; }
  int height() const override { return h_; }

  std::vector<DrawCommand> frame;
  Color lastClear;
  int framesPresented = 0;

 private:
  int w_, h_;
};

}  // namespace Engine
