// The painted art: every sprite comes out the same whether the painter passes over the tiles
// outside a shape or looks at every pixel, so the shortcut changes nothing anyone can see.

#include <gtest/gtest.h>

#include "art/GameArt.h"
#include "engine/render/PixelCanvas.h"

using Engine::PixelCanvas;
using Korvane::App::GameArt;

TEST(GameArtTest, PassingOverEmptyTilesPaintsEverySpriteAlike) {
  const GameArt& a = GameArt::Get();
  std::vector<Engine::SpritePtr> sprites(a.cubes.begin(), a.cubes.end());
  for (const auto& s :
       {a.hiddenCube, a.questionMark, a.tube,     a.tubeBack,     a.cap,         a.glow,       a.outline,
        a.shadow,     a.check,        a.coin,     a.hand,         a.buttonGreen, a.buttonBlue, a.buttonOrange,
        a.buttonRed,  a.buttonGrey,   a.badge,    a.panel,        a.barBack,     a.barFill,    a.background,
        a.iconUndo,   a.iconAddTube,  a.iconPlay, a.iconSettings, a.iconSpinner, a.white})
    sprites.push_back(s);
  for (const auto& sprite : sprites) {
    ASSERT_TRUE(sprite && sprite->texture);
    const Engine::Texture& t = *sprite->texture;
    t.ReleasePixels();
    PixelCanvas::skipEmptyTiles = true;
    std::vector<uint32_t> quick = t.Pixels();
    t.ReleasePixels();
    PixelCanvas::skipEmptyTiles = false;
    std::vector<uint32_t> full = t.Pixels();
    PixelCanvas::skipEmptyTiles = true;
    size_t differ = 0;
    for (size_t i = 0; i < full.size(); ++i) differ += quick[i] != full[i];
    EXPECT_EQ(differ, 0u) << sprite->name;
    bool painted = false;
    for (uint32_t p : full) painted = painted || (p >> 24) != 0;
    EXPECT_TRUE(painted) << sprite->name << " is blank";
  }
}
