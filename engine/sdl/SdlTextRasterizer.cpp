/*
 * Turns UTF-8 strings into white text textures with SDL_ttf and measures them. Measuring and
 * rendering both pick their font through the same path: the requested face at the requested pixel
 * size, or the fallback face for the whole string when a glyph is missing. Fonts are opened on
 * demand and kept until destruction, while finished textures sit in a bounded cache aged by a use
 * counter. The static helpers only find font files and word the message for when there are none.
 */
#include "engine/sdl/SdlTextRasterizer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Debug.h"

namespace Engine::Sdl {

namespace {
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool Exists(const std::string& p) {
  // The error_code overload keeps a file system error from throwing; such a path just counts as
  // absent.
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The code points of a UTF-8 string (a malformed byte counts as itself).
std::vector<Uint32> CodePoints(const std::string& s) {
  std::vector<Uint32> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length, and the mask below strips them. For C3
    // A9, n is 2, C3 & 1F leaves 3, and 3 << 6 | 29 gives E9 (é).
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    Uint32 cp = n == 1 ? c : c & (0x7F >> n);
    // The size check stops a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}
}  // namespace

SdlTextRasterizer::SdlTextRasterizer(std::string regularFont, std::string boldFont, std::string fallbackFont)
    : regular_(std::move(regularFont)), bold_(std::move(boldFont)), fallback_(std::move(fallbackFont)) {
  if (!TTF_WasInit()) TTF_Init();
}

SdlTextRasterizer::~SdlTextRasterizer() {
  cache_.clear();
  // Failed opens are stored as null, hence the check.
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

bool SdlTextRasterizer::ok() { return Font(24, Face::Regular) != nullptr || Font(24, Face::Bold) != nullptr; }

std::string SdlTextRasterizer::ShippedFont(const std::string& resourcesDir) {
  if (resourcesDir.empty()) return {};
  return (std::filesystem::path(resourcesDir) / "fonts" / "Comfortaa-Bold.ttf").string();
}

std::string SdlTextRasterizer::FindFont(const std::string& resourcesDir, bool bold) {
  std::string shipped = ShippedFont(resourcesDir);
  // Bold prefers the shipped font, regular prefers DejaVu Sans. An empty shipped path is skipped
  // by Exists.
  for (const std::string& p : bold ? std::vector<std::string>{shipped, kDejaVuBold}
                                   : std::vector<std::string>{kDejaVu, shipped, kDejaVuBold})
    if (Exists(p)) return p;
  return {};
}

std::string SdlTextRasterizer::FallbackFont() { return Exists(kDejaVuBold) ? kDejaVuBold : ""; }

std::string SdlTextRasterizer::MissingFontMessage(const std::string& resourcesDir) {
  std::string shipped = ShippedFont(resourcesDir);
  return "Text: no font to draw with, so no text will show: the game's own font " +
         (shipped.empty() ? std::string("(no resource folder given)") : shipped) + " and DejaVu Sans (" + kDejaVu +
         ") are both missing; reinstall the game or install the fonts-dejavu-core package";
}

// Opens each size and face once. A failure is remembered too, so it is logged once and not retried
// on every call; bold without a bold file uses the regular one.
TTF_Font* SdlTextRasterizer::Font(int px, Face face) {
  auto key = std::make_pair(px, face);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = face == Face::Fallback           ? fallback_
                            : face == Face::Bold && !bold_.empty() ? bold_
                                                                   : regular_;
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
  if (!f)
    Debug::LogError("Text: cannot open font {0}: {1}", file, TTF_GetError());
  else
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

TTF_Font* SdlTextRasterizer::FontFor(const std::string& utf8, int px, bool bold) {
  TTF_Font* f = Font(px, bold ? Face::Bold : Face::Regular);
  if (!f || fallback_.empty()) return f;
  // One missing glyph moves the whole string to the fallback, so a line never mixes two fonts.
  // Control characters such as newline are skipped, or they could force the switch.
  for (Uint32 cp : CodePoints(utf8))
    if (cp >= 0x20 && !TTF_GlyphIsProvided32(f, cp)) {
      TTF_Font* other = Font(px, Face::Fallback);
      return other ? other : f;
    }
  return f;
}

// Measures the string as a single line, without wrapping. Empty text has no width but keeps the
// font's line height.
Vector2 SdlTextRasterizer::Measure(const std::string& utf8, int pixelSize, bool bold) {
  TTF_Font* f = FontFor(utf8, pixelSize, bold);
  if (!f) return {0, 0};
  int w = 0, h = 0;
  if (utf8.empty()) return {0, static_cast<float>(TTF_FontHeight(f))};
  TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Returns null for empty text, a missing font or a failed render. Evicting an entry drops only the
// cache's reference, so a texture a caller still holds stays valid.
std::shared_ptr<const Texture> SdlTextRasterizer::Render(const std::string& utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  auto key = std::make_tuple(utf8, style.pixelSize, style.bold, style.wrapWidth, style.align);
  ++uses_;
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUse = uses_;
    return it->second.tex;
  }
  TTF_Font* f = FontFor(utf8, style.pixelSize, style.bold);
  if (!f) return nullptr;
  // White lets a tint multiplied in at draw time come out as its own colour.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  int w = 0, h = 0;
  TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  bool wrapped = style.wrapWidth > 0 && (w > style.wrapWidth || utf8.find('\n') != std::string::npos);
  if (wrapped) {
    // Alignment is state of the shared font, so it is set before each wrapped render.
    TTF_SetFontWrappedAlign(f, style.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : style.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_LEFT);
    s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, static_cast<Uint32>(style.wrapWidth));
  } else {
    s = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  }
  if (!s) return nullptr;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!conv) return nullptr;
  auto tex = std::make_shared<Texture>("text", conv->w, conv->h);
  // Copied row by row because a surface's pitch may be wider than its pixels.
  for (int y = 0; y < conv->h; ++y)
    std::memcpy(tex->pixels.data() + static_cast<size_t>(y) * conv->w,
                static_cast<const Uint8*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(conv->w) * 4);
  SDL_FreeSurface(conv);
  // Keep the cache small: a counting number makes a new string every frame, and the strings of
  // a screen fit in far less. The least recently used half goes when it grows past its budget.
  cacheBytes_ += tex->pixels.size() * 4;
  if (cacheBytes_ > kCacheBudget || cache_.size() >= kCacheEntries) {
    std::vector<uint64_t> ages;
    for (auto& [k, c] : cache_) ages.push_back(c.lastUse);
    std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
    uint64_t cut = ages[ages.size() / 2];
    // With last uses 3, 5, 8 and 9 the cut is 8, so 3 and 5 go. The new texture is inserted
    // afterwards and cannot be evicted here.
    std::erase_if(cache_, [this, cut](const auto& kv) {
      if (kv.second.lastUse >= cut) return false;
      cacheBytes_ -= std::min(cacheBytes_, kv.second.tex->pixels.size() * 4);
      return true;
    });
  }
  cache_[key] = {tex, uses_};
  return tex;
}

}  // namespace Engine::Sdl
