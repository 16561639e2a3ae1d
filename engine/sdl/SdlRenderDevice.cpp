#include "engine/sdl/SdlRenderDevice.h"

#include <SDL_image.h>

#include <algorithm>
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
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
  e.version = t.version;
  return e.tex;
}

void SdlRenderDevice::Draw(const DrawCommand& cmd) {
  if (cmd.vertices.empty() || cmd.indices.empty()) return;
  SDL_Texture* tex = cmd.texture ? Upload(*cmd.texture) : nullptr;
  if (cmd.texture && !tex) return;
  verts_.resize(cmd.vertices.size());
  for (size_t i = 0; i < cmd.vertices.size(); ++i) {
    const Vertex& v = cmd.vertices[i];
    verts_[i].position = {v.position.x, v.position.y};
    verts_[i].color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)};
    verts_[i].tex_coord = {v.uv.x, v.uv.y};
  }
  SDL_BlendMode mode = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (tex) SDL_SetTextureBlendMode(tex, mode);
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  if (cmd.clip) {
    SDL_Rect r{static_cast<int>(cmd.clip->x), static_cast<int>(cmd.clip->y), static_cast<int>(cmd.clip->width + 0.5f),
               static_cast<int>(cmd.clip->height + 0.5f)};
    SDL_RenderSetClipRect(renderer_, &r);
  }
  SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()), cmd.indices.data(),
                     static_cast<int>(cmd.indices.size()));
  if (cmd.clip) SDL_RenderSetClipRect(renderer_, nullptr);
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
