/*
 * Turns UTF-8 strings into white textures and measures them without drawing. Render and Measure
 * both get their font from Font, which keeps opened handles until the destructor closes them.
 * Render looks for a finished picture first, and otherwise has SDL_ttf draw a surface, copies it
 * into a Texture and stores that under the text and style, dropping older pictures when the store
 * grows too large.
 */
#include "engine/sdl/SdlTextRasterizer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Debug.h"

namespace Engine::Sdl {

SdlTextRasterizer::SdlTextRasterizer(std::string regularFont, std::string boldFont)
    : regular_(std::move(regularFont)), bold_(std::move(boldFont)) {
  if (!TTF_WasInit()) TTF_Init();
}

SdlTextRasterizer::~SdlTextRasterizer() {
  cache_.clear();
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Tries the regular face at size 24 and the bold one only if that fails. A font opened here stays
// in fonts_ for later use.
bool SdlTextRasterizer::ok() { return Font(24, false) != nullptr || Font(24, true) != nullptr; }

std::string SdlTextRasterizer::FindFont(const std::string& resourcesDir, bool bold) {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (!resourcesDir.empty())
    candidates.push_back(fs::path(resourcesDir) / "fonts" / (bold ? "GameFont-Bold.ttf" : "GameFont.ttf"));
  candidates.push_back(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // The error_code overload makes an unreadable path count as absent instead of throwing. If no
  // candidate exists the result is an empty string, which Font treats as no font.
  std::error_code ec;
  for (auto& p : candidates)
    if (fs::exists(p, ec)) return p.string();
  return {};
}

TTF_Font* SdlTextRasterizer::Font(int px, bool bold) {
  auto key = std::make_pair(px, bold);
  // A failed open is stored as null and returned from here too, so it is logged once per size and
  // weight rather than on each call.
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Without a bold file, bold text falls back to the regular one.
  const std::string& file = bold && !bold_.empty() ? bold_ : regular_;
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
  if (!f)
    Debug::LogError("Text: cannot open font {0}: {1}", file, TTF_GetError());
  else
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

Vector2 SdlTextRasterizer::Measure(const std::string& utf8, int pixelSize, bool bold) {
  TTF_Font* f = Font(pixelSize, bold);
  if (!f) return {0, 0};
  int w = 0, h = 0;
  // Empty text has no width but keeps the height of a line.
  if (utf8.empty()) return {0, static_cast<float>(TTF_FontHeight(f))};
  TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::shared_ptr<const Texture> SdlTextRasterizer::Render(const std::string& utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  // The key must hold each style field read below; one left out would return a picture made for
  // another style.
  auto key = std::make_tuple(utf8, style.pixelSize, style.bold, style.wrapWidth, style.align);
  ++uses_;
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUse = uses_;
    return it->second.tex;
  }
  TTF_Font* f = Font(style.pixelSize, style.bold);
  if (!f) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  int w = 0, h = 0;
  TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  // Wrapping needs a positive width. With wrapWidth 200, text 260 wide wraps, while text 150 wide
  // does so only if it contains a newline.
  bool wrapped = style.wrapWidth > 0 && (w > style.wrapWidth || utf8.find('\n') != std::string::npos);
  if (wrapped) {
    // The alignment is stored in the font handle, which other strings share, so it is set again
    // before each wrapped render.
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
  // Copied row by row because a surface row may be padded: pitch can exceed the 4 bytes per pixel
  // that the texture's rows take.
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
    // Erasing drops only the cache's reference; a caller still holding the texture keeps it alive.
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
