#pragma once
// Text through SDL2_ttf: one font file for regular and one for bold weights, opened per pixel size
// on demand; rendered strings are cached (most UI text repeats frame after frame). A string with
// a character its font lacks is drawn whole in the fallback font, so no character shows as a box.

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "engine/render/TextRasterizer.h"

namespace Engine::Sdl {

class SdlTextRasterizer : public TextRasterizer {
 public:
  SdlTextRasterizer(std::string regularFont, std::string boldFont, std::string fallbackFont = {});
  ~SdlTextRasterizer() override;
  SdlTextRasterizer(const SdlTextRasterizer&) = delete;
  SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

  // False when neither font file opens.
  bool ok();

  std::shared_ptr<const Texture> Render(const std::string& utf8, const TextStyle& style) override;
  Vector2 Measure(const std::string& utf8, int pixelSize, bool bold) override;

  // The game's fonts on this machine: for bold texts (titles, buttons, numbers) the rounded
  // display font shipped under resources/fonts/, else DejaVu Sans Bold; for regular texts
  // DejaVu Sans, else the shipped font. Empty when there is neither.
  static std::string FindFont(const std::string& resourcesDir, bool bold);
  // DejaVu Sans Bold, for characters the shipped font has no glyph for; empty without it.
  static std::string FallbackFont();
  // What to tell the player's console when no font could be opened: where the game looked.
  static std::string MissingFontMessage(const std::string& resourcesDir);
  // The shipped display font's file under a resource folder.
  static std::string ShippedFont(const std::string& resourcesDir);

 private:
  enum class Face { Regular, Bold, Fallback };
  TTF_Font* Font(int px, Face face);
  // The font that draws every character of `utf8`: the text's own, else the fallback.
  TTF_Font* FontFor(const std::string& utf8, int px, bool bold);
  std::string regular_, bold_, fallback_;
  std::map<std::pair<int, Face>, TTF_Font*> fonts_;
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
