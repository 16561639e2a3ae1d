#include "engine/sdl/SdlRenderDevice.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Debug.h"

namespace Engine::Sdl {

namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

SdlRenderDevice::~SdlRenderDevice() {
  for (auto& [id, e] : cache_)
    if (e.tex) SDL_DestroyTexture(e.tex);
}

int SdlRenderDevice::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderDevice::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderDevice::BeginFrame(Color clear) {
  ++frame_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderDevice::Upload(const Texture& t) {
  Entry& e = cache_[t.id];
  e.lastFrame = frame_;
  if (e.tex && e.version == t.version) return e.tex;
  if (e.tex && (e.version != t.version)) {
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
  }
  if (t.width <= 0 || t.height <= 0 || t.pixels.size() < static_cast<size_t>(t.width) * t.height) return nullptr;
  e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
  if (!e.tex) {
    Debug::LogError("Render: cannot make texture {0}: {1}", t.name, SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(e.tex, nullptr, t.pixels.data(), t.width * 4);
  e.opaque = std::all_of(t.pixels.begin(), t.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
  e.version = t.version;
  return e.tex;
}

bool SdlRenderDevice::DrawQuadFast(const DrawCommand& cmd, size_t i, SDL_Texture* tex, bool opaque) {
  const Vertex* v = &cmd.vertices[i];
  // Corners come as bottom left, top left, top right, bottom right (as the engine builds quads).
  for (int k = 1; k < 4; ++k)
    if (!(v[k].color == v[0].color)) return false;
  Vector2 right = v[3].position - v[0].position;  // along the bottom edge
  Vector2 up = v[1].position - v[0].position;     // towards the top edge
  float w = right.magnitude(), h = up.magnitude();
  if (w < 0.01f || h < 0.01f) return true;  // nothing to see
  // Right angles only (a turned rectangle is fine, a sheared one is not).
  if (std::fabs(right.x * up.x + right.y * up.y) > 0.01f * w * h) return false;
  if (std::fabs(v[2].position.x - (v[1].position.x + right.x)) > 0.05f ||
      std::fabs(v[2].position.y - (v[1].position.y + right.y)) > 0.05f)
    return false;
  // The texture rectangle must line up with the quad's edges too.
  if (v[0].uv.x != v[1].uv.x || v[2].uv.x != v[3].uv.x || v[1].uv.y != v[2].uv.y || v[0].uv.y != v[3].uv.y) return false;
  // Screen y grows downwards; "up" points to smaller y for an unturned quad.
  float angle = std::atan2(right.y, right.x) * 57.29578f;
  if (up.x * right.y - up.y * right.x < 0) return false;  // mirrored: leave it to the triangles
  Vector2 centre = (v[0].position + v[2].position) * 0.5f;
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  const Color& c = v[0].color;
  int flip = SDL_FLIP_NONE;
  float u0 = v[1].uv.x, u1 = v[2].uv.x, t0 = v[1].uv.y, t1 = v[0].uv.y;  // top-left uv to bottom-right uv
  if (u0 > u1) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
  if (t0 > t1) std::swap(t0, t1), flip |= SDL_FLIP_VERTICAL;
  SDL_BlendMode mode = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (!tex) {
    SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 && !cmd.additive ? SDL_BLENDMODE_NONE : mode);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    if (std::fabs(angle) > 0.01f) return false;
    SDL_RenderFillRectF(renderer_, &dst);
    return true;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(t0 * th)),
               static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((t1 - t0) * th))};
  if (src.w <= 0 || src.h <= 0) return true;
  SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(tex, Byte(c.a));
  SDL_SetTextureBlendMode(tex, opaque && c.a >= 1 && !cmd.additive ? SDL_BLENDMODE_NONE : mode);
  SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
  return true;
}

void SdlRenderDevice::Draw(const DrawCommand& cmd) {
  if (cmd.vertices.empty() || cmd.indices.empty()) return;
  SDL_Texture* tex = cmd.texture ? Upload(*cmd.texture) : nullptr;
  if (cmd.texture && !tex) return;
  bool opaque = cmd.texture && cache_[cmd.texture->id].opaque;
  if (cmd.clip) {
    SDL_Rect r{static_cast<int>(cmd.clip->x), static_cast<int>(cmd.clip->y), static_cast<int>(cmd.clip->width + 0.5f),
               static_cast<int>(cmd.clip->height + 0.5f)};
    SDL_RenderSetClipRect(renderer_, &r);
  }
  // Quads first: when every quad of the command takes the fast way, no triangles are needed.
  bool quads = cmd.vertices.size() % 4 == 0 && cmd.indices.size() == cmd.vertices.size() / 4 * 6;
  for (size_t q = 0; quads && q < cmd.vertices.size() / 4; ++q) {
    const int* ix = &cmd.indices[q * 6];
    int b = static_cast<int>(q * 4);
    quads = ix[0] == b && ix[1] == b + 1 && ix[2] == b + 2 && ix[3] == b && ix[4] == b + 2 && ix[5] == b + 3;
  }
  bool drawn = false;
  if (quads) {
    // Try each quad; stop at the first that needs triangles (nothing of it is drawn yet then).
    size_t n = cmd.vertices.size() / 4, done = 0;
    while (done < n && DrawQuadFast(cmd, done * 4, tex, opaque)) ++done;
    if (done == n) drawn = true;
    else if (done > 0) {
      DrawCommand rest;
      rest.texture = cmd.texture;
      rest.additive = cmd.additive;
      rest.vertices.assign(cmd.vertices.begin() + static_cast<std::ptrdiff_t>(done * 4), cmd.vertices.end());
      for (size_t q = 0; q < n - done; ++q)
        for (int k : {0, 1, 2, 0, 2, 3}) rest.indices.push_back(static_cast<int>(q * 4) + k);
      DrawTriangles(rest, tex);
      drawn = true;
    }
  }
  if (!drawn) DrawTriangles(cmd, tex);
  if (cmd.clip) SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderDevice::DrawTriangles(const DrawCommand& cmd, SDL_Texture* tex) {
  verts_.resize(cmd.vertices.size());
  for (size_t i = 0; i < cmd.vertices.size(); ++i) {
    const Vertex& v = cmd.vertices[i];
    verts_[i].position = {v.position.x, v.position.y};
    verts_[i].color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
    verts_[i].tex_coord = {v.uv.x, v.uv.y};
  }
  SDL_BlendMode mode = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (tex) {
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()), cmd.indices.data(),
                     static_cast<int>(cmd.indices.size()));
}

void SdlRenderDevice::EndFrame() {
  // Drop textures nobody drew for ten seconds; they are re-uploaded if they come back.
  if (frame_ % 120 == 0)
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (frame_ - it->second.lastFrame > 600) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
}

void SdlRenderDevice::Present() { SDL_RenderPresent(renderer_); }

bool SdlRenderDevice::SaveScreenshot(const std::string& path) {
  int w = width(), h = height();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) {
    Debug::LogError("Screenshot: {0}", SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0;
  if (ok) {
    // The frame is opaque; make the file so too, whatever the read-back alpha says.
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ok = IMG_SavePNG(s, path.c_str()) == 0;
  }
  if (!ok) Debug::LogError("Screenshot: cannot write {0}: {1}", path, SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace Engine::Sdl
