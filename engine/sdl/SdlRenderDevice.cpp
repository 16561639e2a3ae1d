#include "engine/sdl/SdlRenderDevice.h"


#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Debug.h"
#include "engine/sdl/PngFile.h"

namespace Engine::Sdl {

namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// Engine pixels are R, G, B, A in memory (0xAABBGGRR); swap red and blue for 0xAARRGGBB.
uint32_t ToArgb(uint32_t p) { return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu); }
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* r) : renderer_(r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Opaque pictures in the window's own format are copied row by row, without conversion.
  SDL_Window* window = SDL_RenderGetWindow(r);
  if (window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888) opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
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

const std::vector<uint32_t>* SdlRenderDevice::ReadPixels(const std::shared_ptr<const Texture>& t) {
  Source& src = sources_[t->id];
  src.texture = t;
  src.lastRead = frame_;
  const std::vector<uint32_t>& px = t->Pixels();
  if (!t->hasPixels()) return nullptr;
  if (src.opaque < 0 || src.version != t->version) {
    src.version = t->version;
    src.opaque = std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }) ? 1 : 0;
  }
  return &px;
}

SDL_Texture* SdlRenderDevice::MakeTexture(std::vector<uint32_t> pixels, int w, int h, bool opaque) {
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, opaque ? opaqueFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888),
                        SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return nullptr;
  // Engine pixels are R, G, B, A in memory; ARGB8888 (and XRGB8888) want them as 0xAARRGGBB.
  std::transform(pixels.begin(), pixels.end(), pixels.begin(), ToArgb);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

bool SdlRenderDevice::Steady(const ScaledKey& key) {
  auto [it, fresh] = wanted_.try_emplace(key, frame_);
  it->second = frame_;
  return !fresh || scaled_.count(key) > 0;
}

const SdlRenderDevice::Entry* SdlRenderDevice::Prescaled(const std::shared_ptr<const Texture>& t,
                                                         const ScaledKey& key) {
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.lastFrame = frame_;
    return it->second.tex ? &it->second : nullptr;
  }
  const Texture& tx = *t;
  int w = key.w, h = key.h;
  SDL_Rect src{key.sx, key.sy, key.sw, key.sh};
  if (src.x < 0 || src.y < 0 || src.x + src.w > tx.width || src.y + src.h > tx.height) return nullptr;
  const std::vector<uint32_t>* pixels = ReadPixels(t);
  if (!pixels) return nullptr;
  const std::vector<uint32_t>& px = *pixels;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  float fx = static_cast<float>(src.w) / static_cast<float>(w), fy = static_cast<float>(src.h) / static_cast<float>(h);
  int nx = std::clamp(static_cast<int>(std::ceil(fx)), 1, 4), ny = std::clamp(static_cast<int>(std::ceil(fy)), 1, 4);
  // Where each output column and row takes its taps from: the left (top) texel and the weight
  // of the next one, for every tap.
  struct Tap {
    int i0, i1;
    float a;
  };
  auto taps = [](int n, int taps, float f, int origin, int size) {
    std::vector<Tap> out(static_cast<size_t>(n) * taps);
    for (int x = 0; x < n; ++x)
      for (int i = 0; i < taps; ++i) {
        float s = origin + (static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / taps) * f - 0.5f;
        int x0 = static_cast<int>(std::floor(s));
        float a = s - static_cast<float>(x0);
        out[static_cast<size_t>(x) * taps + i] = {std::clamp(x0, origin, origin + size - 1),
                                                  std::clamp(x0 + 1, origin, origin + size - 1), a};
      }
    return out;
  };
  std::vector<Tap> tx_ = taps(w, nx, fx, src.x, src.w), ty_ = taps(h, ny, fy, src.y, src.h);
  const float tint[4] = {
      static_cast<float>(key.tint & 0xFF) / 255.0f, static_cast<float>((key.tint >> 8) & 0xFF) / 255.0f,
      static_cast<float>((key.tint >> 16) & 0xFF) / 255.0f, static_cast<float>(key.tint >> 24) / 255.0f};
  const float taps2 = static_cast<float>(nx * ny);
  const int tw = tx.width;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Bilinear taps spread over the source footprint, averaged with premultiplied alpha.
      float acc[4] = {0, 0, 0, 0};
      for (int j = 0; j < ny; ++j) {
        const Tap& ry = ty_[static_cast<size_t>(y) * ny + j];
        const uint32_t* row0 = &px[static_cast<size_t>(ry.i0) * tw];
        const uint32_t* row1 = &px[static_cast<size_t>(ry.i1) * tw];
        for (int i = 0; i < nx; ++i) {
          const Tap& rx = tx_[static_cast<size_t>(x) * nx + i];
          const uint32_t p[4] = {row0[rx.i0], row0[rx.i1], row1[rx.i0], row1[rx.i1]};
          const float wt[4] = {(1 - rx.a) * (1 - ry.a), rx.a * (1 - ry.a), (1 - rx.a) * ry.a, rx.a * ry.a};
          for (int k = 0; k < 4; ++k) {
            float a = static_cast<float>(p[k] >> 24) * wt[k];
            acc[0] += static_cast<float>(p[k] & 0xFF) * a;
            acc[1] += static_cast<float>((p[k] >> 8) & 0xFF) * a;
            acc[2] += static_cast<float>((p[k] >> 16) & 0xFF) * a;
            acc[3] += a;
          }
        }
      }
      uint32_t r = 0, g = 0, b = 0, a = 0;
      if (acc[3] > 1e-6f) {
        float inv = 1.0f / acc[3];
        r = static_cast<uint32_t>(std::min(255.0f, acc[0] * inv * tint[0] + 0.5f));
        g = static_cast<uint32_t>(std::min(255.0f, acc[1] * inv * tint[1] + 0.5f));
        b = static_cast<uint32_t>(std::min(255.0f, acc[2] * inv * tint[2] + 0.5f));
        a = static_cast<uint32_t>(std::min(255.0f, acc[3] / taps2 * tint[3] + 0.5f));
      }
      out[static_cast<size_t>(y) * w + x] = r | (g << 8) | (b << 16) | (a << 24);
    }
  // Within a budget: the copies drawn longest ago make room.
  scaledBytes_ += out.size() * 4;
  while (scaledBytes_ > kScaledBudget && !scaled_.empty()) {
    auto oldest = std::min_element(scaled_.begin(), scaled_.end(), [](const auto& a, const auto& b) {
      return a.second.lastFrame < b.second.lastFrame;
    });
    DropScaled(oldest);
  }
  Entry& e = scaled_[key];
  e.lastFrame = frame_;
  e.bytes = out.size() * 4;
  e.opaque = std::all_of(out.begin(), out.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
  e.tex = MakeTexture(std::move(out), w, h, e.opaque);
  return e.tex ? &e : nullptr;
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
  // The frame is opaque: in the window's format it is copied to the window without conversion.
  target_ = SDL_CreateTexture(renderer_, opaqueFormat_, SDL_TEXTUREACCESS_TARGET, w, h);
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

SDL_Texture* SdlRenderDevice::Upload(const std::shared_ptr<const Texture>& texture) {
  const Texture& t = *texture;
  Entry& e = cache_[t.id];
  e.lastFrame = frame_;
  if (e.tex && e.version == t.version) return e.tex;
  if (e.tex) {
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
  }
  if (t.width <= 0 || t.height <= 0 || !ReadPixels(texture)) return nullptr;
  const std::vector<uint32_t>& px = t.pixels;
  e.opaque = std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
  e.tex = MakeTexture(px, t.width, t.height, e.opaque);

  if (!e.tex) {
    Debug::LogError("Render: cannot make texture {0}: {1}", t.name, SDL_GetError());
    return nullptr;
  }
  e.version = t.version;
  return e.tex;
}

bool SdlRenderDevice::DrawQuadFast(const DrawCommand& cmd, size_t i) {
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
  if (v[0].uv.x != v[1].uv.x || v[2].uv.x != v[3].uv.x || v[1].uv.y != v[2].uv.y || v[0].uv.y != v[3].uv.y)
    return false;
  // Screen y grows downwards; "up" points to smaller y for an unturned quad.
  float angle = std::atan2(right.y, right.x) * 57.29578f;
  if (up.x * right.y - up.y * right.x < 0) return false;  // mirrored: leave it to the triangles
  Vector2 centre = (v[0].position + v[2].position) * 0.5f;
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  bool turned = std::fabs(angle) > 0.01f;
  if (!turned) {
    // Edges on whole pixels, each rounded once: quads that share an edge (the pieces of a
    // sliced picture, scaled) then meet without a seam or an overlap.
    float l = std::round(dst.x), t = std::round(dst.y);
    dst = {l, t, std::round(dst.x + dst.w) - l, std::round(dst.y + dst.h) - t};
    if (dst.w < 1 || dst.h < 1) return true;
  }
  const Color& c = v[0].color;
  int flip = SDL_FLIP_NONE;
  float u0 = v[1].uv.x, u1 = v[2].uv.x, t0 = v[1].uv.y, t1 = v[0].uv.y;  // top-left uv to bottom-right uv
  if (u0 > u1) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
  if (t0 > t1) std::swap(t0, t1), flip |= SDL_FLIP_VERTICAL;
  SDL_BlendMode mode = cmd.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (!cmd.texture) {
    if (turned) return false;
    SDL_SetRenderDrawBlendMode(renderer_, c.a >= 1 && !cmd.additive ? SDL_BLENDMODE_NONE : mode);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRectF(renderer_, &dst);
    if (recordCalls) {
      Call call;
      call.kind = Call::Kind::Fill;
      call.blend = c.a >= 1 && !cmd.additive ? SDL_BLENDMODE_NONE : mode;
      call.color[0] = Byte(c.r), call.color[1] = Byte(c.g), call.color[2] = Byte(c.b), call.color[3] = Byte(c.a);
      call.dst = dst;
      Record(std::move(call));
    }
    return true;
  }
  const Texture& t = *cmd.texture;
  SDL_Rect src{static_cast<int>(std::lround(u0 * t.width)), static_cast<int>(std::lround(t0 * t.height)),
               static_cast<int>(std::lround((u1 - u0) * t.width)), static_cast<int>(std::lround((t1 - t0) * t.height))};
  if (src.w <= 0 || src.h <= 0) return true;
  Uint8 mod[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  uint32_t tint = mod[0] | (mod[1] << 8) | (mod[2] << 16) | (static_cast<uint32_t>(mod[3]) << 24);
  SDL_Texture* tex = nullptr;
  bool opaque = false;
  int iw = static_cast<int>(std::lround(turned ? w : dst.w)), ih = static_cast<int>(std::lround(turned ? h : dst.h));
  if (software_ && !turned && iw > 0 && ih > 0 && iw <= 2048 && ih <= 2048) {
    ScaledKey key{t.id, t.version, src.x, src.y, src.w, src.h, iw, ih, 0xFFFFFFFFu};
    // A size or tint that held since the last frame drawn gets its own copy; one that changes
    // every frame (a scale or fade animation) is drawn by SDL as it comes.
    if (tint != 0xFFFFFFFFu) {
      ScaledKey tinted = key;
      tinted.tint = tint;
      if (Steady(tinted)) key.tint = tint;
    }
    if ((iw != src.w || ih != src.h || key.tint != 0xFFFFFFFFu) && Steady(key)) {
      if (const Entry* pre = Prescaled(cmd.texture, key)) {
        tex = pre->tex;
        opaque = pre->opaque;
        if (key.tint != 0xFFFFFFFFu) mod[0] = mod[1] = mod[2] = mod[3] = 255;
        src = {0, 0, iw, ih};
        // Whole pixels (they are already), so the blit is a straight copy.
        dst = {dst.x, dst.y, static_cast<float>(iw), static_cast<float>(ih)};
      }
    }
  }
  if (!tex) {
    tex = Upload(cmd.texture);
    if (!tex) return true;
    opaque = cache_[t.id].opaque;
  }
  SDL_SetTextureColorMod(tex, mod[0], mod[1], mod[2]);
  SDL_SetTextureAlphaMod(tex, mod[3]);
  SDL_BlendMode blend = opaque && mod[3] == 255 && !cmd.additive ? SDL_BLENDMODE_NONE : mode;
  SDL_SetTextureBlendMode(tex, blend);
  if (turned || flip != SDL_FLIP_NONE)
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
  else
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
  if (recordCalls) {
    Call call;
    call.texture = tex;
    call.blend = blend;
    std::copy(mod, mod + 4, call.color);
    call.src = src;
    call.dst = dst;
    call.angle = angle;
    call.flip = flip;
    call.ex = turned || flip != SDL_FLIP_NONE;
    Record(std::move(call));
  }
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
  if (cmd.clip) {
    SDL_Rect r{static_cast<int>(cmd.clip->x), static_cast<int>(cmd.clip->y), static_cast<int>(cmd.clip->width + 0.5f),
               static_cast<int>(cmd.clip->height + 0.5f)};
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
  }
  // Quads first: when every quad of the command takes the fast way, no triangles are needed.
  bool quads = cmd.vertices.size() % 4 == 0 && cmd.indices.size() == cmd.vertices.size() / 4 * 6;
  for (size_t q = 0; quads && q < cmd.vertices.size() / 4; ++q) {
    const int* ix = &cmd.indices[q * 6];
    int b = static_cast<int>(q * 4);
    quads = ix[0] == b && ix[1] == b + 1 && ix[2] == b + 2 && ix[3] == b && ix[4] == b + 2 && ix[5] == b + 3;
  }
  size_t n = quads ? cmd.vertices.size() / 4 : 0, done = 0;
  // Try each quad; stop at the first that needs triangles (nothing of it is drawn yet then).
  while (done < n && DrawQuadFast(cmd, done * 4)) ++done;
  if (!quads || done < n) {
    SDL_Texture* tex = cmd.texture ? Upload(cmd.texture) : nullptr;
    if (!cmd.texture || tex) {
      if (done == 0) {
        DrawTriangles(cmd, tex);
      } else {
        DrawCommand rest;
        rest.texture = cmd.texture;
        rest.additive = cmd.additive;
        rest.vertices.assign(cmd.vertices.begin() + static_cast<std::ptrdiff_t>(done * 4), cmd.vertices.end());
        for (size_t q = 0; q < n - done; ++q)
          for (int k : {0, 1, 2, 0, 2, 3}) rest.indices.push_back(static_cast<int>(q * 4) + k);
        DrawTriangles(rest, tex);
      }
    }
  }
  if (cmd.clip) SDL_RenderSetClipRect(renderer_, nullptr);
  clip_.reset();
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
  if (recordCalls) {
    Call call;
    call.kind = Call::Kind::Geometry;
    call.texture = tex;
    call.blend = mode;
    call.vertices = verts_;
    call.indices = cmd.indices;
    Record(std::move(call));
  }
}

void SdlRenderDevice::Record(Call call) {
  call.clip = clip_;
  recordCalls->push_back(std::move(call));
}

void SdlRenderDevice::Replay(const std::vector<Call>& calls) {
  SDL_SetRenderTarget(renderer_, nullptr);
  for (const Call& c : calls) {
    if (c.clip) SDL_RenderSetClipRect(renderer_, &*c.clip);
    switch (c.kind) {
      case Call::Kind::Clear:
        SDL_SetRenderDrawColor(renderer_, c.color[0], c.color[1], c.color[2], 255);
        SDL_RenderClear(renderer_);
        break;
      case Call::Kind::Fill:
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_SetRenderDrawColor(renderer_, c.color[0], c.color[1], c.color[2], c.color[3]);
        SDL_RenderFillRectF(renderer_, &c.dst);
        break;
      case Call::Kind::Copy:
        SDL_SetTextureColorMod(c.texture, c.color[0], c.color[1], c.color[2]);
        SDL_SetTextureAlphaMod(c.texture, c.color[3]);
        SDL_SetTextureBlendMode(c.texture, c.blend);
        if (c.ex)
          SDL_RenderCopyExF(renderer_, c.texture, &c.src, &c.dst, c.angle, nullptr, static_cast<SDL_RendererFlip>(c.flip));
        else
          SDL_RenderCopyF(renderer_, c.texture, &c.src, &c.dst);
        break;
      case Call::Kind::Geometry:
        if (c.texture) {
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_SetTextureColorMod(c.texture, 255, 255, 255);
          SDL_SetTextureAlphaMod(c.texture, 255);
        }
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_RenderGeometry(renderer_, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                           c.indices.data(), static_cast<int>(c.indices.size()));
        break;
    }
    if (c.clip) SDL_RenderSetClipRect(renderer_, nullptr);
  }
  SDL_RenderPresent(renderer_);
}

SdlRenderDevice::ScaledMap::iterator SdlRenderDevice::DropScaled(ScaledMap::iterator it) {
  if (it->second.tex) SDL_DestroyTexture(it->second.tex);
  scaledBytes_ -= std::min(scaledBytes_, it->second.bytes);
  return scaled_.erase(it);
}

bool SdlRenderDevice::CoversFrame(const DrawCommand& cmd) const {
  // One opaque, untinted, unclipped, unturned picture over the whole frame hides the clear.
  if (!cmd.texture || cmd.additive || cmd.clip || cmd.vertices.size() != 4) return false;
  auto src = sources_.find(cmd.texture->id);
  auto up = cache_.find(cmd.texture->id);
  bool opaque = (src != sources_.end() && src->second.opaque == 1 && src->second.version == cmd.texture->version) ||
                (up != cache_.end() && up->second.opaque && up->second.version == cmd.texture->version);
  if (!opaque) return false;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vertex& v : cmd.vertices) {
    if (v.color.a < 1) return false;
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  // An axis-aligned rectangle: its corners sit on the bounding box.
  for (const Vertex& v : cmd.vertices)
    if ((std::fabs(v.position.x - x0) > 0.01f && std::fabs(v.position.x - x1) > 0.01f) ||
        (std::fabs(v.position.y - y0) > 0.01f && std::fabs(v.position.y - y1) > 0.01f))
      return false;
  return x0 <= 0.5f && y0 <= 0.5f && x1 >= static_cast<float>(targetW_) - 0.5f &&
         y1 >= static_cast<float>(targetH_) - 0.5f;
}

void SdlRenderDevice::EndFrame() {
  bool useTarget = EnsureTarget();
  bool same = useTarget && reuseUnchangedFrames && haveLast_ && hash_ == lastHash_;
  lastChanged_ = !same;
  if (same) {
    // The window shows this frame already: nothing to draw, nothing to present.
    ++reused_;
    // What the shown frame was drawn from stays in use; what it was not drawn from ages.
    for (auto& [k, e] : cache_)
      if (frame_ - e.lastFrame <= 1) e.lastFrame = frame_;
    for (auto& [k, e] : scaled_)
      if (frame_ - e.lastFrame <= 1) e.lastFrame = frame_;
  } else {
    ++drawn_;
    if (recordCalls) recordCalls->clear();
    if (useTarget) SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (pending_.empty() || !CoversFrame(pending_.front())) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, Byte(clear_.r), Byte(clear_.g), Byte(clear_.b), 255);
      SDL_RenderClear(renderer_);
      if (recordCalls) {
        Call call;
        call.kind = Call::Kind::Clear;
        call.color[0] = Byte(clear_.r), call.color[1] = Byte(clear_.g), call.color[2] = Byte(clear_.b);
        Record(std::move(call));
      }
    }
    for (const DrawCommand& cmd : pending_) DrawNow(cmd);
    if (useTarget) {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }
    lastHash_ = hash_;
    haveLast_ = useTarget;
    presentPending_ = true;
    // Sizes and tints not asked for in this frame are no longer steady.
    std::erase_if(wanted_, [this](const auto& kv) { return kv.second != frame_; });
  }
  pending_.clear();
  if (frame_ % 120 == 0) Sweep();
}

void SdlRenderDevice::Sweep() {
  // Drop textures nobody drew for five seconds; they are re-uploaded if they come back.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (frame_ - it->second.lastFrame > 300) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  // Sizes and tints come and go; keep only the recent ones.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (frame_ - it->second.lastFrame > 120)
      it = DropScaled(it);
    else
      ++it;
  }
  // Our copy of a picture that can paint itself again goes once nothing has read it for a while:
  // what is drawn from it now lives on the renderer.
  for (auto it = sources_.begin(); it != sources_.end();) {
    auto t = it->second.texture.lock();
    if (!t) {
      it = sources_.erase(it);
      continue;
    }
    if (frame_ - it->second.lastRead > 120 && t->canRepaint() && t->hasPixels()) t->ReleasePixels();
    ++it;
  }
}

void SdlRenderDevice::ShowAgain() {
  if (presentPending_ || !target_ || !haveLast_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  presentPending_ = true;
}

void SdlRenderDevice::Present() {
  if (!presentPending_) return;
  presentPending_ = false;
  ++presented_;
  SDL_RenderPresent(renderer_);
}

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
    std::string why;
    ok = WritePng(path, px, w, h, s->pitch, why);
    if (!ok) Debug::LogError("Screenshot: cannot write {0}: {1}", path, why);
  } else {
    Debug::LogError("Screenshot: cannot read the frame: {0}", SDL_GetError());
  }
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace Engine::Sdl
