#pragma once
// Text through SDL2_ttf: one font file for regular and one for bold weights, opened per pixel size
// on demand; rendered strings are cached (most UI text repeats frame after frame).

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "engine/render/TextRasterizer.h"

namespace Engine::Sdl {

class SdlTextRasterizer : public TextRasterizer {
 public:
  SdlTextRasterizer(std::string regularFont, std::string boldFont);
  ~SdlTextRasterizer() override;
  SdlTextRasterizer(const SdlTextRasterizer&) = delete;
  SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

  // False when neither font file opens.
  bool ok();

  std::shared_ptr<const Texture> Render(const std::string& utf8, const TextStyle& style) override;
  Vector2 Measure(const std::string& utf8, int pixelSize, bool bold) override;

  // Fonts found on this machine: the shipped one first, then the DejaVu fonts.
  static std::string FindFont(const std::string& resourcesDir, bool bold);

 private:
  TTF_Font* Font(int px, bool bold);
  std::string regular_, bold_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  struct Cached {
    std::shared_ptr<const Texture> tex;
    uint64_t lastUse;
  };
  std::map<std::tuple<std::string, int, bool, int, int>, Cached> cache_;
  size_t cacheBytes_ = 0;
  static constexpr size_t kCacheBudget = 1u << 20;
  static constexpr size_t kCacheEntries = 160;
  uint64_t uses_ = 0;
};

}  // namespace Engine::Sdl
