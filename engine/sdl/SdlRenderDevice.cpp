#include "engine/sdl/SdlRenderDevice.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Debug.h"

namespace Engine::Sdl {

namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// Engine pixels are R, G, B, A in memory (0xAABBGGRR); swap red and blue for 0xAARRGGBB.
uint32_t ToArgb(uint32_t p) { return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu); }
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* r) : renderer_(r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

namespace {
// FNV-1a over raw bytes: frames are compared by a fingerprint of everything that shapes them.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
template <class T>
uint64_t MixValue(uint64_t h, const T& v) {
  return Mix(h, &v, sizeof(v));
}
}  // namespace

SdlRenderDevice::~SdlRenderDevice() {
  if (target_) SDL_DestroyTexture(target_);
  for (auto& [id, e] : cache_)
    if (e.tex) SDL_DestroyTexture(e.tex);
  for (auto& [k, e] : scaled_)
    if (e.tex) SDL_DestroyTexture(e.tex);
}

SDL_Texture* SdlRenderDevice::Prescaled(const Texture& t, SDL_Rect src, int w, int h) {
  ScaledKey key{t.id, t.version, src.x, src.y, src.w, src.h, w, h};
  Entry& e = scaled_[key];
  e.lastFrame = frame_;
  if (e.tex) return e.tex;
  if (src.x < 0 || src.y < 0 || src.x + src.w > t.width || src.y + src.h > t.height) return nullptr;
  const std::vector<uint32_t>& px = t.Pixels();
  if (!t.hasPixels()) return nullptr;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  float fx = static_cast<float>(src.w) / static_cast<float>(w), fy = static_cast<float>(src.h) / static_cast<float>(h);
  int nx = std::clamp(static_cast<int>(std::ceil(fx)), 1, 4), ny = std::clamp(static_cast<int>(std::ceil(fy)), 1, 4);
  auto texel = [&](int x, int y) {
    x = std::clamp(x, src.x, src.x + src.w - 1);
    y = std::clamp(y, src.y, src.y + src.h - 1);
    return px[static_cast<size_t>(y) * t.width + x];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Bilinear taps spread over the source footprint, averaged with premultiplied alpha.
      float acc[4] = {0, 0, 0, 0};
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          float sx = src.x + (static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / nx) * fx - 0.5f;
          float sy = src.y + (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / ny) * fy - 0.5f;
          int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
          float ax = sx - static_cast<float>(x0), ay = sy - static_cast<float>(y0);
          const uint32_t p[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
          const float wt[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
          for (int k = 0; k < 4; ++k) {
            float a = static_cast<float>(p[k] >> 24) / 255.0f * wt[k];
            acc[0] += static_cast<float>(p[k] & 0xFF) * a;
            acc[1] += static_cast<float>((p[k] >> 8) & 0xFF) * a;
            acc[2] += static_cast<float>((p[k] >> 16) & 0xFF) * a;
            acc[3] += a;
          }
        }
      float taps = static_cast<float>(nx * ny);
      uint32_t r = 0, g = 0, b = 0, a = 0;
      if (acc[3] > 1e-6f) {
        r = static_cast<uint32_t>(std::min(255.0f, acc[0] / acc[3] + 0.5f));
        g = static_cast<uint32_t>(std::min(255.0f, acc[1] / acc[3] + 0.5f));
        b = static_cast<uint32_t>(std::min(255.0f, acc[2] / acc[3] + 0.5f));
        a = static_cast<uint32_t>(std::min(255.0f, acc[3] / taps * 255.0f + 0.5f));
      }
      out[static_cast<size_t>(y) * w + x] = r | (g << 8) | (b << 16) | (a << 24);
    }
  e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!e.tex) return nullptr;
  std::vector<uint32_t> argb(out.size());
  std::transform(out.begin(), out.end(), argb.begin(), ToArgb);
  SDL_UpdateTexture(e.tex, nullptr, argb.data(), w * 4);
  e.opaque = std::all_of(out.begin(), out.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
  return e.tex;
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
  clear_ = clear;
  pending_.clear();
  hash_ = MixValue(14695981039346656037ull, clear);
}

bool SdlRenderDevice::EnsureTarget() {
  if (targetFailed_) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (target_ && w == targetW_ && h == targetH_) return true;
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  haveLast_ = false;
  if (!target_) {
    targetFailed_ = true;  // draw straight to the screen from now on
    return false;
  }
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  targetW_ = w;
  targetH_ = h;
  return true;
}

SDL_Texture* SdlRenderDevice::Upload(const Texture& t) {
  Entry& e = cache_[t.id];
  e.lastFrame = frame_;
  if (e.tex && e.version == t.version) return e.tex;
  if (e.tex && (e.version != t.version)) {
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
  }
  const std::vector<uint32_t>& px = t.Pixels();
  if (t.width <= 0 || t.height <= 0 || !t.hasPixels()) return nullptr;
  // ARGB is what the window surface uses, so the software blitters take their fast paths.
  e.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
  if (!e.tex) {
    Debug::LogError("Render: cannot make texture {0}: {1}", t.name, SDL_GetError());
    return nullptr;
  }
  std::vector<uint32_t> argb(px.size());
  std::transform(px.begin(), px.end(), argb.begin(), ToArgb);
  SDL_UpdateTexture(e.tex, nullptr, argb.data(), t.width * 4);
  e.opaque = std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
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
  int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
  bool turned = std::fabs(angle) > 0.01f;
  if (software_ && !turned && cmd.texture && iw > 0 && ih > 0 && (iw != src.w || ih != src.h) && iw <= 2048 && ih <= 2048) {
    if (SDL_Texture* pre = Prescaled(*cmd.texture, src, iw, ih)) {
      tex = pre;
      opaque = scaled_[ScaledKey{cmd.texture->id, cmd.texture->version, src.x, src.y, src.w, src.h, iw, ih}].opaque;
      src = {0, 0, iw, ih};
      // Whole pixels, so the blit is a straight copy.
      dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(iw), static_cast<float>(ih)};
    }
  }
  SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(tex, Byte(c.a));
  SDL_SetTextureBlendMode(tex, opaque && c.a >= 1 && !cmd.additive ? SDL_BLENDMODE_NONE : mode);
  if (turned || flip != SDL_FLIP_NONE)
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
  else
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
  return true;
}

void SdlRenderDevice::Draw(const DrawCommand& cmd) {
  if (cmd.vertices.empty() || cmd.indices.empty()) return;
  uint64_t h = hash_;
  h = MixValue(h, cmd.texture ? cmd.texture->id : 0);
  h = MixValue(h, cmd.texture ? cmd.texture->version : 0);
  h = MixValue(h, cmd.additive);
  if (cmd.clip) h = MixValue(h, *cmd.clip);
  h = Mix(h, cmd.vertices.data(), cmd.vertices.size() * sizeof(Vertex));
  h = Mix(h, cmd.indices.data(), cmd.indices.size() * sizeof(int));
  hash_ = h;
  pending_.push_back(cmd);
}

void SdlRenderDevice::DrawNow(const DrawCommand& cmd) {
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
  bool useTarget = EnsureTarget();
  bool same = useTarget && reuseUnchangedFrames && haveLast_ && hash_ == lastHash_;
  if (same) {
    ++reused_;
    // Keep the textures of a frame shown again from counting as unused.
    for (const DrawCommand& cmd : pending_)
      if (cmd.texture)
        if (auto it = cache_.find(cmd.texture->id); it != cache_.end()) it->second.lastFrame = frame_;
    for (auto& [k, e] : scaled_)
      if (frame_ - e.lastFrame <= 1) e.lastFrame = frame_;
  } else {
    ++drawn_;
    if (useTarget) SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(clear_.r), Byte(clear_.g), Byte(clear_.b), 255);
    SDL_RenderClear(renderer_);
    for (const DrawCommand& cmd : pending_) DrawNow(cmd);
    if (useTarget) SDL_SetRenderTarget(renderer_, nullptr);
    lastHash_ = hash_;
    haveLast_ = useTarget;
  }
  if (useTarget) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  }
  pending_.clear();
  // Drop textures nobody drew for ten seconds; they are re-uploaded if they come back.
  if (frame_ % 120 == 0) {
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (frame_ - it->second.lastFrame > 600) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
    // Sizes come and go with animations; keep only the recent ones.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
      if (frame_ - it->second.lastFrame > 120) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = scaled_.erase(it);
      } else {
        ++it;
      }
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
