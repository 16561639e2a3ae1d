/*
 * Turns a world into a flat list of draw commands in device pixels and plays it to a device.
 * Collect settles the view first, because the sprite pass takes its scale and centre from it;
 * sprites and light glows are then appended and sorted, and UI graphics follow without joining
 * that sort. The finished list is hashed together with what can take taps, and the hash goes to
 * the world, which uses it to tell a changed frame from a repeated one.
 */
#include "engine/render/FrameRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/Light.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/SortingOffset.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGraphicList.h"

namespace Engine {

namespace {
// A soft round spot, bright in the middle and fading to nothing at the rim, for light glows.
std::shared_ptr<const Texture> GlowTexture() {
  static std::shared_ptr<const Texture> glow =
      PixelCanvas::PaintLater("light-glow", 64, 64, [](PixelCanvas& canvas) {
        constexpr int kSize = 64;
        const Vector2 c{kSize / 2.0f, kSize / 2.0f};
        canvas.Fill([c](Vector2 p) { return PixelCanvas::Circle(p, c, kSize / 2.0f); },
                    [c](Vector2 p, float) {
                      float t = Mathf::Clamp01(Vector2::Distance(p, c) / (kSize / 2.0f));
                      // Squaring makes the glow fall off fast: halfway to the rim t is 0.5 and
                      // alpha 0.25.
                      return Color{1, 1, 1, (1 - t) * (1 - t)};
                    });
      });
  return glow;
}
}  // namespace

void FrameRenderer::CollectSprites(World& world, std::vector<DrawCommand>& out) {
  float w = static_cast<float>(world.screenWidth), h = static_cast<float>(world.screenHeight);
  Rect vp = view_.viewport.width > 0 && view_.viewport.height > 0 ? view_.viewport : Rect{0, 0, w, h};
  // Pixels per world unit: a viewport 960 pixels high with size 5 shows 10 units, so 96. The 0.01
  // floor keeps a zero or negative size from dividing by zero or turning the picture over.
  float ppu = vp.height / (2.0f * std::max(0.01f, view_.orthographicSize));
  // Device pixels have their origin at the top left.
  Vector2 centre{vp.x + vp.width / 2, h - (vp.y + vp.height / 2)};
  auto toDevice = [&](Vector3 p) {
    return Vector2{(p.x - view_.position.x) * ppu + centre.x, centre.y - (p.y - view_.position.y) * ppu};
  };
  size_t first = out.size();
  world.ForEachObjectOfType<SpriteRenderer>([&](SpriteRenderer& renderer) {
    SpriteRenderer* sr = &renderer;
    if (!sr->enabled) return;
    Color c = sr->color;
    bool additive = false;
    if (sr->material) {
      c = c * sr->material->color;
      additive = sr->material->additive;
    }
    if (c.a <= 0.001f) return;
    const Sprite* sp = sr->sprite.get();
    Vector2 size = sr->drawSize();
    Vector2 pivot = sp ? sp->pivot : Vector2{0.5f, 0.5f};
    Transform& t = sr->transform();
    DrawCommand cmd;
    cmd.layer = 0;
    cmd.sortingOrder = sr->sortingOrder + SortingOffset::Of(sr->transform());
    cmd.additive = additive;
    cmd.source = sr;
    Rect uv{0, 0, 1, 1};
    if (sp && sp->texture) {
      cmd.texture = sp->texture;
      float tw = static_cast<float>(sp->texture->width), th = static_cast<float>(sp->texture->height);
      uv = {sp->rect.x / tw, sp->rect.y / th, sp->rect.width / tw, sp->rect.height / th};
    }
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    // Flipping swaps texture coordinates and leaves the corners alone, so the picture mirrors
    // inside the same box even when the pivot is off centre.
    if (sr->flipX) std::swap(u0, u1);
    if (sr->flipY) std::swap(v0, v1);
    // The pivot sits at local zero: a width of 2 with pivot 0.25 runs from -0.5 to 1.5.
    float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
    const Vector3 local[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    // The bottom corners take v1 because v grows downwards in the texture while local y grows
    // upwards.
    const Vector2 uvs[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    cmd.vertices.reserve(4);
    for (int i = 0; i < 4; ++i) cmd.vertices.push_back({toDevice(t.TransformPoint(local[i])), c, uvs[i]});
    cmd.indices = {0, 1, 2, 0, 2, 3};
    out.push_back(std::move(cmd));
  });
  // Point lights: an additive glow of `range` across, brighter with intensity.
  world.ForEachObjectOfType<Light>([&](Light& l) {
    Light* light = &l;
    if (!light->enabled || light->type != LightType::Point) return;
    // The default intensity of 1 gives half strength and 2 gives full; higher values change
    // nothing.
    float strength = Mathf::Clamp01(light->intensity * 0.5f);
    float half = std::max(0.0f, light->range) / 2;
    if (strength <= 0.001f || half <= 0) return;
    Vector3 p = light->transform().position();
    Color c = light->color.WithAlpha(light->color.a * strength);
    DrawCommand cmd;
    cmd.layer = 0;
    cmd.sortingOrder = light->sortingOrder + SortingOffset::Of(light->transform());
    cmd.additive = true;
    cmd.source = light;
    cmd.texture = GlowTexture();
    const Vector3 corners[4] = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
    const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    // The offsets are added in world space, so the light's rotation and scale don't alter its
    // glow.
    for (int i = 0; i < 4; ++i) cmd.vertices.push_back({toDevice(p + corners[i]), c, uvs[i]});
    cmd.indices = {0, 1, 2, 0, 2, 3};
    out.push_back(std::move(cmd));
  });
  // The sort must be stable: lights were appended after the sprites, so at an equal order a glow
  // still lands over them. It starts at `first` to leave earlier commands in place.
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const DrawCommand& a, const DrawCommand& b) { return a.sortingOrder < b.sortingOrder; });
}

namespace {
// A quick fingerprint of what a frame shows and of what a tap could hit in it: equal
// fingerprints, the same picture.
struct Fingerprint {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  void Add(uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  }
  void AddBytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      Add(v);
    }
    // Leftover bytes are zero-padded and mixed with their count, so two zero bytes and three don't
    // hash alike. 20 bytes make two full words and a tail of 4.
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    Add(tail ^ n);
  }
  // Hashes raw bytes, so it suits types without padding, which may differ between equal values and
  // report a change that isn't there.
  template <class T>
  void AddValue(const T& v) {
    AddBytes(&v, sizeof(v));
  }
};
}  // namespace

void FrameRenderer::Collect(World& world, std::vector<DrawCommand>& out, TextRasterizer* text) {
  out.clear();
  // Starting from the defaults keeps the last frame's view from leaking in when a provider sets
  // only some fields or there is no camera.
  view_ = WorldView{};
  if (viewProvider) {
    viewProvider(world, view_);
  } else if (Camera* cam = Camera::main()) {
    Vector3 p = cam->transform().position();
    view_.position = {p.x, p.y};
    view_.orthographicSize = cam->orthographicSize;
    view_.background = cam->backgroundColor;
    view_.viewport = cam->pixelRect();
  }
  CollectSprites(world, out);
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(world, items);
  float h = static_cast<float>(world.screenHeight);
  for (auto& item : items) {
    UiDrawContext ctx;
    ctx.scaleFactor = item.canvas->scaleFactor();
    Rect column = item.canvas->screenRect();
    // Canvas y goes up and device y down, hence the negative scale: with scale 2, a column at (0,
    // 0) and a 960-pixel screen, canvas point (10, 20) lands at (20, 920).
    ctx.canvasToDevice = Affine2{ctx.scaleFactor, 0, 0, -ctx.scaleFactor, column.x, h - column.y};
    ctx.alpha = item.alpha;
    ctx.sortingOrder = item.canvas->sortingOrder;
    ctx.clip = item.clip;
    ctx.text = text;
    if (ctx.alpha <= 0.001f) continue;
    item.graphic->Populate(out, ctx);
  }
  Fingerprint fp;
  fp.AddValue(view_.background);
  for (const DrawCommand& cmd : out) {
    // The id and version stand in for the texture's pixels, which are not read here; pixels
    // changed under the same version would go unnoticed.
    fp.Add(cmd.texture ? cmd.texture->id : 0);
    fp.Add(cmd.texture ? cmd.texture->version : 0);
    fp.Add(cmd.additive);
    if (cmd.clip) fp.AddValue(*cmd.clip);
    fp.AddBytes(cmd.vertices.data(), cmd.vertices.size() * sizeof(Vertex));
    fp.AddBytes(cmd.indices.data(), cmd.indices.size() * sizeof(int));
  }
  // What takes taps changes with no pixel changing too (a clear panel laid over the screen).
  for (const auto& item : items) {
    fp.Add(reinterpret_cast<uintptr_t>(item.graphic));
    fp.Add(static_cast<uint64_t>(item.blocksRaycasts) << 1 | static_cast<uint64_t>(item.graphic->raycastTarget));
    fp.AddValue(item.alpha);
    if (item.clip) fp.AddValue(*item.clip);
  }
  world.NoteFrameDrawn(fp.h);
}

void FrameRenderer::Render(World& world, RenderDevice& device, TextRasterizer* text) {
  // Collect must come before BeginFrame, since it sets the background read there.
  Collect(world, frame_, text);
  device.BeginFrame(view_.background);
  for (const DrawCommand& cmd : frame_) device.Draw(cmd);
  device.EndFrame();
}

}  // namespace Engine
